#include "ui/UIHelper.h"

#include <lua.hpp>

#include "framework/LMDebuger.h"
#include "platform/host/Host.h"
#include "platform/lua/ScriptError.h"
#include "platform/lua/StackDelegate.h"
#include "platform/lua/State.h"
#include "platform/lua/Value.h"
#include "script/LuaManager.h"
#include "ui/UIPanelBase.h"
#include "ui/WindowLua.h"

namespace FrameWork {

namespace {

void Record(const std::string& what, const std::string& detail) {
    if (auto* hostPtr = host::Host::CurrentOrNull()) hostPtr->Records().Add("ui", what, detail);
}

// A native action as a Lua function of the running VM, so the window's
// time-out timer can call it; nil when there is none.
luab::Value ActionValue(const std::function<void()>& action) {
    luab::State* state = WindowLua::State();
    if (!action || !state) return {};
    lua_State* L = state->L();
    luab::Stack<std::function<void()>>::Push(L, action);
    luab::Ref ref = luab::Ref::FromStack(L, -1);
    lua_pop(L, 1);
    return luab::Value(ref);
}

// "uiManager"."function"(nil, args...); a script error there is logged and
// answers nil, so the scene switch and the web view that ask for the circle
// go on without it.
luab::Value AskWindowManager(const std::string& function, std::vector<luab::Value> args) {
    try {
        return WindowLua::CallManager(function, std::move(args));
    } catch (const luab::ScriptError& e) {
        LMDebuger::LogError("Failed to call 'uiManager." + function +
                            "' for the loading circle: " + e.Message() + ".");
        return {};
    }
}

// The Lua host's start flag; a VM lent without a Lua host (a tool, a test)
// counts as started while it is open.
bool LuaVMStarted() {
    if (auto* lua = LuaManager::Instance()) return lua->IsLuaVMComplete();
    return WindowLua::State() != nullptr;
}

}  // namespace

void UIHelper::QuitGame() {
    host::Host::Current().RequestQuit();
}

int UIHelper::CircleViewCount(const std::string& tag) {
    auto it = CircleViewTagList.find(tag);
    return it == CircleViewTagList.end() ? 0 : it->second;
}

void UIHelper::ResetCircleView() {
    CircleViewTagList.clear();
    m_LoadingCircleView.reset();
    s_circleHeld = false;
    s_circleShown = false;
}

void UIHelper::SetCircleVisible(bool visible) {
    auto window = m_LoadingCircleView.lock();
    if (window && !window->IsDestroyed()) {
        // The window's own show and hide tell the window manager; asking again
        // for the state it is in would repeat that.
        if (visible != window->IsWndActive()) visible ? window->Show() : window->Hide();
    }
    if (visible != s_circleShown) Record(LoadingCircleViewName, visible ? "shown" : "hidden");
    s_circleShown = visible;
}

void UIHelper::ForceHideCircleView() {
    if (!s_circleHeld) return;
    CircleViewTagList.clear();
    SetCircleVisible(false);
}

void UIHelper::ShowHideCircleView(bool isShow, const std::string& tag, bool hasTimeOut,
                                  std::function<void()> onTimeOutAction, float timeout) {
    Record("ShowHideCircleView", std::string(isShow ? "show:" : "hide:") + tag);
    if (!LuaVMStarted()) return;

    // A window left from a VM that has since closed can no longer be asked
    // anything: let the window manager close it and count afresh.
    if (s_circleHeld) {
        auto window = m_LoadingCircleView.lock();
        if (!window || window->IsDestroyed() || !window->LuaInstance.IsPresent()) {
            CircleViewTagList.clear();
            AskWindowManager("CloseWnd", {window ? luab::Value::Object(window) : luab::Value()});
            m_LoadingCircleView.reset();
            s_circleHeld = false;
            s_circleShown = false;
        }
    }

    if (!s_circleHeld && isShow) {
        luab::Value answer = AskWindowManager("OpenWndByName", {luab::Value(LoadingCircleViewName)});
        std::shared_ptr<UIPanelBase> window = answer.IsObject() ? answer.As<UIPanelBase>() : nullptr;
        if (window) {
            m_LoadingCircleView = window;
            s_circleHeld = true;
        }
    }
    // A failed open or an unbound window has no instance to time out on;
    // the tag still counts.
    auto window = s_circleHeld ? m_LoadingCircleView.lock() : nullptr;
    luab::Ref instance = window ? window->LuaInstance : luab::Ref{};

    if (isShow) {
        ++CircleViewTagList[tag];
        if (hasTimeOut && instance.IsPresent())
            instance.CallMethod("AddTimeOutTimer",
                                {luab::Value(tag), ActionValue(onTimeOutAction), luab::Value(timeout)});
    } else if (auto it = CircleViewTagList.find(tag); it != CircleViewTagList.end()) {
        if (it->second <= 1)
            CircleViewTagList.erase(it);
        else
            --it->second;
        if (instance.IsPresent()) instance.CallMethod("RemoveTimeOutTimer", {luab::Value(tag)});
        if (hasTimeOut && onTimeOutAction) onTimeOutAction();
    }
    SetCircleVisible(!CircleViewTagList.empty());
}

}  // namespace FrameWork
