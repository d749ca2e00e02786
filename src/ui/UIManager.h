#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/BaseManager.h"
#include "platform/lua/Ref.h"
#include "platform/lua/Value.h"
#include "ui/UIInfo.h"

namespace host {
class Camera;
class RenderTexture;
class Texture;
class Transform;
}  // namespace host

namespace FrameWork {

class CaputureToRenderTextureBase;
class Table;
class UIBase;
class UIPanelBase;

// What LoadUIResAsy hands its caller: done once the template arrived (or
// did not); `ui` is then the inactive instance's window component or none.
class UIResWaiter : public host::Waiter {
public:
    bool KeepWaiting() override { return !done; }
    std::shared_ptr<UIBase> ui;
    bool done = false;
};

// A native window manager over the window table, with the same names and
// the same open and close order as the scripts' window manager. Nothing in
// the game creates it and the scripts never see it; a native host that
// wants its own window manager adds it to an object.
class UIManager : public BaseManager {
public:
    using WindowPtr = std::shared_ptr<UIPanelBase>;
    using CameraPtr = std::shared_ptr<host::Camera>;

    static constexpr const char* ConfigMissing = "UImanage uiConfig nil";

    // The last manager made and not yet gone; none before.
    static inline UIManager* instance = nullptr;
    // The scene camera of the scene manager, which lives above this folder;
    // the application installs the getter.
    static inline std::function<CameraPtr()> SceneCameraGetter;

    UIManager();
    ~UIManager() override;

    // The rows of a window table by ID, in table order. A missing column,
    // or an "ID" cell that is not an integer, throws std::runtime_error
    // naming the column.
    static std::vector<UIInfo> ReadUIInfos(const Table& table);

    const UIInfo* GetUIInfo(int id) const;
    // The toolkit's UI root, the parent of every window; none without one.
    host::Transform* UIRoot();

    // Base reset, window table loaded again (raises ConfigMissing when it is
    // missing), label parameters reloaded.
    void Reset() override;
    void Exit() override { CloseAll(); }
    void OnUpdate() override;

    // The template's instance, inactive, under `parent`, with its ResPath;
    // none for an unknown template or one without a window component.
    std::shared_ptr<UIBase> LoadUIRes(const std::string& path, host::Transform* parent);
    std::shared_ptr<UIResWaiter> LoadUIResAsy(const std::string& path, host::Transform* parent);

    // A loaded (not shown) window; none, logged, for an unknown id or view
    // name, a missing template or a template that is no window.
    WindowPtr LoadWnd(const std::string& name);
    WindowPtr LoadWnd(int id, const luab::Value& param);
    host::Routine LoadWndAsy(int id, luab::Value param, std::function<void(WindowPtr)> callback);
    WindowPtr OpenWnd(const std::string& name, const luab::Value& param);
    WindowPtr OpenWnd(int id, const luab::Value& param);
    // callBack(target, window), or callBack(window) without a target, once
    // the window is shown; nothing when it could not be loaded.
    void OpenWndAsy(int id, luab::Value param, luab::Ref callBack, luab::Ref target);
    void ShowWnd(const WindowPtr& window);
    void HideWnd(const WindowPtr& window);
    void CloseWnd(const WindowPtr& window);
    void CloseWnd(int id);
    void CloseWnd(const std::string& viewName);
    void CloseAll();
    void HideAllWnd();
    void CloseAllWndImmediately();
    void CloseAllWndExceptSnapshot();
    bool ExistWnd(int id) const { return IsWndOpen(id); }
    bool IsWndOpen(int id) const;
    std::vector<WindowPtr> GetWnds(int id) const;
    bool IsWndActive(int id) const;
    bool IsWndActive(const WindowPtr& window) const;
    const std::vector<WindowPtr>& GetActiveWnds() const { return mActiveWndList; }
    void SnapShot(int id);
    void RestoreSnapShot(int id);
    void RegisterEscWnd(const WindowPtr& window);
    void UnregisterEscWnd(const WindowPtr& window);
    void EnableEsc(bool enable) { mEnableEsc = enable; }

    // Captures by id. Each answers through `callback` with the texture; a
    // capture without a camera does nothing.
    void CaputureFrameToRenderTexture(int id, std::shared_ptr<BaseCommonCallFun> callback, float darkness,
                                      int mode);
    void CaputureFrameToRenderTextureNoBlur(int id, std::shared_ptr<BaseCommonCallFun> callback, int mode);
    void CancleCaputurFrameToRenderTexture(int id);
    // Ignored when the id already holds a capture.
    void BlurTextureToRenderTexture(int id, std::shared_ptr<host::Texture> texture,
                                    std::shared_ptr<BaseCommonCallFun> callback, float darkness);
    bool ContainerCaputexture(int id) const { return mRenderTextureMap.count(id) != 0; }
    void ReleaseRenderTexture(int id);
    std::shared_ptr<host::RenderTexture> GetRenderTexture(int id) const;
    // The camera a capture in that mode draws from: the deepest active and
    // enabled one of RTCamera (else the scene camera) and, in mode 0, the UI
    // cameras; none when there is none.
    CameraPtr CaptureCamera(int mode) const;

    host::Transform* mUIRoot = nullptr;
    std::vector<WindowPtr> mWndList;
    std::vector<WindowPtr> mActiveWndList;
    std::map<int, std::shared_ptr<CaputureToRenderTextureBase>> mRenderTextureMap;
    int mRenderTextureMapCount = 0;
    std::vector<WindowPtr> mGoBackHandlerWnds;
    CameraPtr RTCamera;
    std::map<int, UIInfo> mUIInfoMap;
    bool mEnableEsc = true;

protected:
    // One incremental step of the Lua collector, before every open and close.
    virtual void LuaGCStep();

private:
    // Windows the hide-other rule and the bulk operations leave alone.
    static bool IsExempt(const UIPanelBase& window);
    void ApplyHideOther(const UIPanelBase& window);
    WindowPtr ToWindow(const std::shared_ptr<UIBase>& ui, const std::string& what);
    void Forget(const WindowPtr& window);
    void EscapeKey();
    void Capture(int id, std::shared_ptr<CaputureToRenderTextureBase> capture);
    host::Routine OpenWndAsyRoutine(int id, luab::Value param, luab::Ref callBack, luab::Ref target);
    // Window-table order of the IDs, for the lookups by view name.
    std::vector<int> mUIInfoOrder;
};

}  // namespace FrameWork
