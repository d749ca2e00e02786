/*
 * Connects three script functions to the event pass: one as the filter asked about each message,
 * two as handlers in the chains before and after it. Each slot keeps a reference beside the
 * closure installed in the event camera, so both must change together, which the setters see to.
 * Standard exceptions from a script call are logged here and do not travel into the pass.
 */
#include "platform/uikit/UIEventScriptHooks.h"

#include <exception>
#include <string>

#include <lua.hpp>

#include "platform/host/SceneObject.h"
#include "platform/lua/AnyObject.h"
#include "platform/lua/Log.h"
#include "platform/lua/Protected.h"
#include "platform/lua/Value.h"
#include "platform/uikit/UIEventCamera.h"

namespace uikit {

namespace {

struct Slots {
    luab::Ref filter, pre, post;
};

Slots& S() {
    static Slots* slots = new Slots;  // outlives every host; refs die with their VM
    return *slots;
}

bool Callable(const luab::Ref& fn) {
    return fn.IsFunction() && fn.GetState() != nullptr;
}

// Asked about every message of every pass, so it calls straight on the
// stack: no argument or result lists, one boolean read back.
bool AskFilter(const luab::Ref& fn, host::SceneObject* go, const std::string& name) {
    int base = 0;
    lua_State* L = nullptr;
    try {
        L = fn.BeginCall(2, base);
        if (!L) return true;
        // An absent or destroyed object reaches the script as an empty AnyObject, not as a pointer
        // to something gone.
        auto object = go && !go->IsDestroyed() ? go->shared_from_this() : nullptr;
        luab::AnyObject(std::move(object)).Push(L);
        lua_pushlstring(L, name.data(), name.size());
        // The call takes 2 arguments and leaves 1 result; base + 1 is the stack index of the
        // message handler.
        if (lua_pcall(L, 2, 1, base + 1) != 0) luab::ThrowProtectedCallError(L);
        const bool pass = lua_toboolean(L, -1) != 0;
        lua_settop(L, base);
        return pass;
    } catch (const std::exception& error) {
        // Drops whatever the failed call left on the stack. L is still null if BeginCall itself
        // threw, and then there is nothing to restore.
        if (L) lua_settop(L, base);
        luab::Log().warn("Failed to ask the UI event filter about '{}': {}.", name, error.what());
        return true;
    }
}

void RunPassHandler(const luab::Ref& fn, const char* which) {
    if (!Callable(fn)) return;
    try {
        fn.Call();
    } catch (const std::exception& error) {
        luab::Log().warn("Failed to run the UI {} handler: {}.", which, error.what());
    }
}

void SetChainSlot(UIHandlerList<>& chain, luab::Ref& slot, luab::Ref fn, const char* which) {
    // The old function is also the key its handler was added under, so the removal must come
    // before the slot is overwritten.
    if (slot.IsPresent()) chain.Remove(slot);
    slot = fn.IsFunction() ? std::move(fn) : luab::Ref{};
    if (slot.IsPresent()) chain.Add([fn = slot, which] { RunPassHandler(fn, which); }, slot);
}

}  // namespace

void UIEventScriptHooks::SetFilter(luab::Ref fn) {
    auto& s = S();
    s.filter = fn.IsFunction() ? std::move(fn) : luab::Ref{};
    if (!s.filter.IsPresent()) {
        UIEventCamera::canNotifyEvent() = nullptr;
        return;
    }
    UIEventCamera::canNotifyEvent() = [fn = s.filter](host::SceneObject* go, const std::string& name) {
        return AskFilter(fn, go, name);
    };
}

void UIEventScriptHooks::SetPre(luab::Ref fn) {
    SetChainSlot(UIEventCamera::preEventProcessed(), S().pre, std::move(fn), "pre-event");
}

void UIEventScriptHooks::SetPost(luab::Ref fn) {
    SetChainSlot(UIEventCamera::postEventProcessed(), S().post, std::move(fn), "post-event");
}

const luab::Ref& UIEventScriptHooks::Filter() {
    return S().filter;
}
const luab::Ref& UIEventScriptHooks::Pre() {
    return S().pre;
}
const luab::Ref& UIEventScriptHooks::Post() {
    return S().post;
}

void UIEventScriptHooks::Clear() {
    SetFilter({});
    SetPre({});
    SetPost({});
}

}  // namespace uikit
