#include "ui/UIHelper.h"

#include <lua.hpp>

#include "platform/host/Host.h"
#include "platform/lua/StackDelegate.h"
#include "platform/lua/State.h"
#include "platform/lua/Value.h"
#include "script/LuaManager.h"

namespace FrameWork {

namespace {

void Record(const std::string& what, const std::string& detail) {
    if (auto* hostPtr = host::Host::CurrentOrNull()) hostPtr->Records().Add("ui", what, detail);
}

// A native action as a Lua function of the running VM, so the window's
// time-out timer can call it; nil when there is none.
luab::Value ActionValue(lua_State* L, const std::function<void()>& action) {
    if (!action || !L) return {};
    luab::Stack<std::function<void()>>::Push(L, action);
    luab::Ref ref = luab::Ref::FromStack(L, -1);
    lua_pop(L, 1);
    return luab::Value(ref);
}

}  // namespace

void UIHelper::QuitGame() {
    host::Host::Current().RequestQuit();
}

int UIHelper::CircleViewCount(const std::string& tag) {
    auto it = s_circleTags.find(tag);
    return it == s_circleTags.end() ? 0 : it->second;
}

void UIHelper::ResetCircleView() {
    s_circleTags.clear();
    s_circleInstance = {};
    s_circleObject.reset();
    s_circleOpen = false;
    s_circleShown = false;
}

void UIHelper::SetCircleVisible(bool visible) {
    if (auto object = s_circleObject.lock(); object && !object->IsDestroyed()) object->SetActive(visible);
    if (visible != s_circleShown) Record(LoadingCircleViewName, visible ? "shown" : "hidden");
    s_circleShown = visible;
}

void UIHelper::ShowHideCircleView(bool isShow, const std::string& tag, bool hasTimeOut,
                                  std::function<void()> onTimeOutAction, float timeout) {
    Record("ShowHideCircleView", std::string(isShow ? "show:" : "hide:") + tag);
    auto* lua = LuaManager::Instance();
    if (!lua || !lua->IsLuaVMComplete()) return;

    // A window kept from a VM that has since closed can no longer be asked
    // anything: close it and start counting afresh.
    if (s_circleOpen && !s_circleInstance.IsPresent()) {
        if (auto object = s_circleObject.lock(); object && !object->IsDestroyed())
            host::Host::Current().Destroy(object.get());
        s_circleTags.clear();
        s_circleInstance = {};
        s_circleObject.reset();
        s_circleOpen = false;
        s_circleShown = false;
    }

    if (isShow) {
        if (!s_circleOpen) {
            auto results = lua->CallFunction("uiManager.OpenWndByName", {luab::Value(LoadingCircleViewName)});
            if (results && !results->empty()) {
                const luab::Value& window = results->front();
                if (window.IsRef()) {
                    s_circleInstance = window.AsRef();
                } else if (window.IsObject()) {
                    if (auto object = window.As<host::SceneObject>())
                        s_circleObject = object;
                    else if (auto component = window.As<host::Component>())
                        s_circleObject = component->ObjectPtr();
                }
                s_circleOpen = s_circleInstance.IsPresent() || !s_circleObject.expired();
            }
        }
        ++s_circleTags[tag];
        if (hasTimeOut && s_circleInstance.IsPresent()) {
            lua_State* L = lua->GetState() ? lua->GetState()->L() : nullptr;
            s_circleInstance.CallMethod(
                "AddTimeOutTimer", {luab::Value(tag), ActionValue(L, onTimeOutAction), luab::Value(timeout)});
        }
    } else if (auto it = s_circleTags.find(tag); it != s_circleTags.end()) {
        if (--it->second <= 0) s_circleTags.erase(it);
        if (s_circleInstance.IsPresent())
            s_circleInstance.CallMethod("RemoveTimeOutTimer", {luab::Value(tag)});
        if (hasTimeOut && onTimeOutAction) onTimeOutAction();
    }
    SetCircleVisible(!s_circleTags.empty());
}

}  // namespace FrameWork
