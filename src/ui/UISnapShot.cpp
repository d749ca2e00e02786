/*
 * Remembers per id whether a window was active and, on restore, asks the scripts' window manager
 * for the change that brings that state back.
 */
#include "ui/UISnapShot.h"

#include "ui/UIPanelBase.h"
#include "ui/WindowLua.h"

namespace FrameWork {

void UIActiveSnapShot::SnapShot(int id) {
    auto ui = mUI.lock();
    mStateMap[id] = ui && ui->IsActiveAndEnabled();
}

// False means the window is gone or was told to close for lack of a record. Recorded active but
// now inactive erases the record, then shows the window; matching states leave the record in
// place.
bool UIActiveSnapShot::Restore(int id) {
    auto ui = mUI.lock();
    if (!ui) return false;
    const luab::Value window = luab::Value::Object(ui);
    auto it = mStateMap.find(id);
    if (it == mStateMap.end()) {
        WindowLua::CallManager("InternalCloseWnd", {window});
        return false;
    }
    const bool wasActive = it->second;
    const bool active = ui->IsActiveAndEnabled();
    if (active && !wasActive) {
        mStateMap.erase(it);
        WindowLua::CallManager("InternalHideWnd", {window});
    } else if (!active && wasActive) {
        mStateMap.erase(it);
        WindowLua::CallManager("InternalShowWnd", {window});
    }
    return true;
}

}  // namespace FrameWork
