#pragma once
#include <map>
#include <memory>
#include <vector>

#include "ui/GlobalConstant.h"
#include "ui/UIBase.h"
#include "ui/UILayer.h"

namespace uikit {
class UIPanel;
}

namespace FrameWork {

class UIMask;
class UISnapShot;

// The component of a window: a UIBase that owns toolkit panels, takes its
// place in a depth band (UILayer), may sit on a modal mask, may answer the
// escape key and keeps visibility snapshots for the scripts' window manager.
//
// Template fields (besides UIBase's): "UIStyle", "UIShowType", "LifeCycle",
// "Layer" (the numbers of their enumerations).
class UIPanelBase : public UIBase {
public:
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;

    void Create(int id, const std::string& viewName, const std::string& luaClass,
                const luab::Value& param) override;
    host::Routine CreateAsy(int id, std::string viewName, std::string luaClass, luab::Value param) override;
    void RegisterSnapShot() override;
    luab::Value ScriptValue() override;
    void Show() override;
    void Hide() override;

    // Finds the window's panels (its own first, inactive ones included)
    // and its bottom and top ones.
    void InitDepthInfo();
    // Moves every panel so the bottom one lands on `depth`.
    void AdjustLayerTo(int depth);
    bool IsWndActive() const;

    // "<class>.OnClickEsc"(instance); a class without it is an error.
    void OnClickEsc();
    std::shared_ptr<host::SceneObject> GetMaskButton() const;

    void SnapShot(int id);
    bool RestoreSnapShot(int id);
    int SnapShotCount() const;

    void AddHidedWnd(const std::shared_ptr<UIPanelBase>& wnd);
    void RemoveHidedWnd(const std::shared_ptr<UIPanelBase>& wnd);
    const std::map<int, std::shared_ptr<UIPanelBase>>& GetHidedWndsByMe() const { return mHidedWndsByMe; }
    void ClearHidedWnd() { mHidedWndsByMe.clear(); }
    void SetHiderWnd(std::shared_ptr<UIPanelBase> wnd) { mHiderWnd = std::move(wnd); }
    std::shared_ptr<UIPanelBase> GetHiderWnd() const { return mHiderWnd.lock(); }

    bool EnableEscHandler() const { return mEnableEscHandler; }
    // Tells the scripts' window manager on every assignment.
    void SetEnableEscHandler(bool enable);

    const std::shared_ptr<uikit::UIPanel>& SelfPanel() const { return mSelfPanel; }
    const std::shared_ptr<uikit::UIPanel>& BottomPanel() const { return mBottomPanel; }
    const std::shared_ptr<uikit::UIPanel>& TopPanel() const { return mTopPanel; }
    const std::vector<std::shared_ptr<uikit::UIPanel>>& ChildPanels() const { return mChildPanels; }
    int MaxDepth() const;
    int MinDepth() const;
    int DepthRange() const { return mDepthRange; }

    GlobalConstant::UIStyle UIStyle = GlobalConstant::UIStyle::NORMAL;
    GlobalConstant::UIShowType UIShowType = GlobalConstant::UIShowType::NONE;
    GlobalConstant::LifeCycle LifeCycle = GlobalConstant::LifeCycle::Normal;
    UILayer::Layer Layer = UILayer::Layer::NormalLayer;

private:
    std::shared_ptr<UIMask> mMask;
    std::shared_ptr<UISnapShot> mSnapShot;
    std::map<int, std::shared_ptr<UIPanelBase>> mHidedWndsByMe;
    std::weak_ptr<UIPanelBase> mHiderWnd;
    std::vector<std::shared_ptr<uikit::UIPanel>> mChildPanels;
    bool mEnableEscHandler = false;
    std::shared_ptr<uikit::UIPanel> mSelfPanel;
    std::shared_ptr<uikit::UIPanel> mBottomPanel;
    std::shared_ptr<uikit::UIPanel> mTopPanel;
    int mDepthRange = 0;
};

}  // namespace FrameWork
