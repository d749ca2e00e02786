/*
 * Keeps a mask window under its owner by way of the scripts' window manager. Creation opens the
 * mask and looks up its button, enabling hooks the click and sets the depth, disabling unhooks it,
 * and destruction closes the mask. A click closes the owner through the same manager.
 */
#include "ui/UIMask.h"

#include "framework/LMDebuger.h"
#include "platform/uikit/UIEventListener.h"
#include "platform/uikit/UIPanel.h"
#include "ui/UIPanelBase.h"
#include "ui/WindowLua.h"

namespace FrameWork {

// The owner is held weakly because it holds this component strongly; a strong link back would form
// a cycle.
void UIMask::OnCreate() {
    if (auto* object = Object()) mOwnerPanel = object->GetComponent<UIPanelBase>();
    luab::Value answer = WindowLua::CallManager("OpenWndByName", {luab::Value(MaskViewName)});
    mMaskPanel = answer.IsObject() ? answer.As<UIPanelBase>() : nullptr;
    if (mMaskPanel && mMaskPanel->Object())
        if (auto* button = mMaskPanel->Object()->FindChild(CloseButtonName))
            mButton = button->weak_from_this();
    // Without a mask window to close by, the window shows unmasked.
    if (!mMaskPanel)
        LMDebuger::LogWarning(
            "UIMask: the window \"Mask\" could not be opened; the window shows without a mask.");
    else if (mButton.expired())
        LMDebuger::LogWarning(
            "UIMask: the window \"Mask\" has no \"Btn_Close\"; the window shows without a mask.");
}

void UIMask::OnEnable() {
    auto button = mButton.lock();
    auto owner = mOwnerPanel.lock();
    if (!button || !mMaskPanel || !owner) return;
    uikit::UIEventListener::Get(*button)->onClick.Set([this](host::SceneObject*) { CloseOwner(); });
    auto maskRoot = mMaskPanel->GetComponent<uikit::UIPanel>();
    auto ownerRoot = owner->GetComponent<uikit::UIPanel>();
    // Set again on every enable, so the mask follows an owner that has moved: owner at 200, mask
    // at 199.
    if (maskRoot && ownerRoot) maskRoot->SetDepth(ownerRoot->Depth() - 1);
}

void UIMask::OnDisable() {
    if (auto button = mButton.lock(); button && !button->IsDestroyed())
        if (auto listener = button->GetComponent<uikit::UIEventListener>()) listener->onClick.Clear();
}

// Unhooks first, while the button is still known, because the click handler captures this
// component.
void UIMask::OnDestroy() {
    OnDisable();
    mButton.reset();
    if (auto mask = std::move(mMaskPanel)) WindowLua::CallManager("CloseWnd", {luab::Value::Object(mask)});
}

void UIMask::CloseOwner() {
    if (auto owner = mOwnerPanel.lock()) WindowLua::CallManager("CloseWnd", {luab::Value::Object(owner)});
}

}  // namespace FrameWork
