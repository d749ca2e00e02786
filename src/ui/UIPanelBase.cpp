/*
 * Adds depth, mask, escape and snapshot handling to the base window. Creation ends by attaching a
 * snapshot record, and showing or hiding switches the mask along with the window. Depth work has
 * an order: InitDepthInfo gathers the panels and picks the bottom and top ones, and AdjustLayerTo
 * then shifts them together. Escape registration and mask closing go through the scripts' window
 * manager.
 */
#include "ui/UIPanelBase.h"

#include <stdexcept>

#include "framework/LMDebuger.h"
#include "platform/host/JsonFields.h"
#include "platform/uikit/UIPanel.h"
#include "ui/UIMask.h"
#include "ui/UISnapShot.h"
#include "ui/WindowLua.h"

namespace FrameWork {

void UIPanelBase::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    UIBase::ReadFields(fields, context);
    UIStyle = host::IntegerField(fields, "UIStyle", UIStyle);
    UIShowType = host::IntegerField(fields, "UIShowType", UIShowType);
    LifeCycle = host::IntegerField(fields, "LifeCycle", LifeCycle);
    if (fields.contains("Layer")) {
        const auto layer = host::IntegerField<int32_t>(fields["Layer"], "Layer");
        // Checked before the cast, so a number outside the enumeration throws instead of being
        // stored; without the field, Layer keeps its value.
        if (!UILayer::IsLayer(layer))
            throw std::invalid_argument("Failed to read 'Layer': " + std::to_string(layer) +
                                        " is no UILayer.Layer.");
        Layer = static_cast<UILayer::Layer>(layer);
    }
}

void UIPanelBase::Create(int id, const std::string& viewName, const std::string& luaClass,
                         const luab::Value& param) {
    UIBase::Create(id, viewName, luaClass, param);
    RegisterSnapShot();
}

host::Routine UIPanelBase::CreateAsy(int id, std::string viewName, std::string luaClass, luab::Value param) {
    co_await UIBase::CreateAsy(id, std::move(viewName), std::move(luaClass), std::move(param));
    RegisterSnapShot();
}

// The record refers to the window weakly, since the window owns it. Calling this again replaces
// the record and drops the states it held. The window must already be owned by a shared_ptr, or
// shared_from_this throws.
void UIPanelBase::RegisterSnapShot() {
    mSnapShot = std::make_shared<UIActiveSnapShot>(std::static_pointer_cast<UIPanelBase>(shared_from_this()));
}

luab::Value UIPanelBase::ScriptValue() {
    return luab::Value::Object(std::static_pointer_cast<UIPanelBase>(shared_from_this()));
}

void UIPanelBase::Show() {
    UIBase::Show();
    if (UIShowType != GlobalConstant::UIShowType::MASK) return;
    auto* object = Object();
    if (!object || object->IsDestroyed()) return;
    // Made on the first masked show and reused afterwards; later shows only enable it again.
    if (!mMask) mMask = object->AddComponent<UIMask>();
    mMask->SetEnabled(true);
}

void UIPanelBase::Hide() {
    if (UIShowType == GlobalConstant::UIShowType::MASK && mMask && !mMask->IsDestroyed())
        mMask->SetEnabled(false);
    UIBase::Hide();
}

// Must run before AdjustLayerTo has anything to move. With panels at 10, 12 and 15, none is below
// 0, so the bottom stays the first panel at 10; the top becomes 15 and the range 5.
void UIPanelBase::InitDepthInfo() {
    mSelfPanel = GetComponent<uikit::UIPanel>();
    mChildPanels.clear();
    if (auto* object = Object()) object->GetComponentsInChildren<uikit::UIPanel>(mChildPanels, true);
    if (mChildPanels.empty()) return;
    mBottomPanel = mTopPanel = mChildPanels.front();
    // Both bounds start at 0, not at the first panel's depth.
    int minDepth = 0;
    int maxDepth = 0;
    for (const auto& panel : mChildPanels) {
        if (panel->Depth() < minDepth) {
            minDepth = panel->Depth();
            mBottomPanel = panel;
        }
        if (panel->Depth() > maxDepth) {
            maxDepth = panel->Depth();
            mTopPanel = panel;
        }
    }
    mDepthRange = mTopPanel->Depth() - mBottomPanel->Depth();
}

void UIPanelBase::AdjustLayerTo(int depth) {
    if (!mBottomPanel) return;
    // Taken once before the loop, because the bottom panel is itself moved there. Bottom 10, top
    // 15 and a target of 200 give a delta of 190, so the top lands on 205 and the spacing is kept.
    const int delta = depth - mBottomPanel->Depth();
    for (const auto& panel : mChildPanels) panel->SetDepth(panel->Depth() + delta);
}

int UIPanelBase::MaxDepth() const {
    return mTopPanel ? mTopPanel->Depth() : 0;
}

int UIPanelBase::MinDepth() const {
    return mBottomPanel ? mBottomPanel->Depth() : 0;
}

bool UIPanelBase::IsWndActive() const {
    return Object() && Object()->ActiveSelf();
}

void UIPanelBase::OnClickEsc() {
    luab::Ref handler = WindowLua::ClassFunction(mLuaClassName + ".OnClickEsc");
    if (!handler.IsFunction())
        throw std::runtime_error("UIPanelBase.OnClickEsc: the Lua class '" + mLuaClassName +
                                 "' has no OnClickEsc.");
    handler.Call({luab::Value(LuaInstance)});
}

std::shared_ptr<host::SceneObject> UIPanelBase::GetMaskButton() const {
    return mMask ? mMask->Button() : nullptr;
}

void UIPanelBase::SnapShot(int id) {
    if (mSnapShot) mSnapShot->SnapShot(id);
}

bool UIPanelBase::RestoreSnapShot(int id) {
    // True without a record, the same answer as for a window that was restored.
    return mSnapShot ? mSnapShot->Restore(id) : true;
}

int UIPanelBase::SnapShotCount() const {
    return mSnapShot ? mSnapShot->Count() : 0;
}

void UIPanelBase::AddHidedWnd(const std::shared_ptr<UIPanelBase>& wnd) {
    // Keyed by instance ID, so adding the same window twice keeps the first entry. The map keeps
    // hidden windows alive, while the link back to the hider is weak.
    if (wnd) mHidedWndsByMe.try_emplace(wnd->GetInstanceID(), wnd);
}

void UIPanelBase::RemoveHidedWnd(const std::shared_ptr<UIPanelBase>& wnd) {
    if (!wnd) {
        LMDebuger::LogError("Attempt to remove NULL wnd!!");
        return;
    }
    mHidedWndsByMe.erase(wnd->GetInstanceID());
}

void UIPanelBase::SetEnableEscHandler(bool enable) {
    mEnableEscHandler = enable;
    WindowLua::CallManager(enable ? "RegisterEscWnd" : "UnregisterEscWnd", {ScriptValue()});
}

}  // namespace FrameWork
