/*
 * Runs a window's Lua handlers for toolkit events and lets go of them again. A call passes through
 * Begin, which readies the function on the stack, then the Pusher, which adds the arguments, then
 * Finish, which makes the call and brings the stack back to `base`. Once Begin has succeeded
 * Finish has to follow, or the stack stays raised.
 */
#include "ui/LuaEventCallback.h"

#include <lua.hpp>

#include "framework/LMDebuger.h"
#include "platform/host/SceneObject.h"
#include "platform/lua/Log.h"
#include "platform/lua/Protected.h"
#include "platform/lua/Function.h"

namespace FrameWork {

void LuaEventCallback::Detach() {
    // `detach` is emptied before it runs, so a second or nested Detach does not unhook again.
    if (auto undo = std::exchange(detach, nullptr)) undo();
    func.Release();
    target.Release();
}

// The toolkit may still share these callbacks, so clearing the map alone would leave their
// functions callable.
void DropRecord(LuaCallbackMap& callbacks) {
    for (auto& [function, callback] : callbacks) {
        callback->func.Release();
        callback->target.Release();
    }
    callbacks.clear();
}

void DropRecord(luab::Ref& function) {
    function.Release();
}

void LuaEventCallback::Pusher::Push(const luab::Value& value) {
    value.Push(L);
}

void LuaEventCallback::Pusher::Push(const luab::Ref& ref) {
    ref.Push(L);
}

// A missing or destroyed object becomes nil rather than nothing, as Call fixes the argument count
// before it pushes.
void LuaEventCallback::Pusher::Push(host::SceneObject* object) {
    if (object && !object->IsDestroyed())
        luab::PushValue(L, object->shared_from_this());
    else
        lua_pushnil(L);
}

void LuaEventCallback::Pusher::Push(const glm::vec2& vector) {
    luab::PushValue(L, vector);
}

void LuaEventCallback::Pusher::Push(const std::string& text) {
    lua_pushlstring(L, text.data(), text.size());
}

void LuaEventCallback::Pusher::Push(bool flag) {
    lua_pushboolean(L, flag ? 1 : 0);
}

void LuaEventCallback::Pusher::Push(double number) {
    lua_pushnumber(L, number);
}

void LuaEventCallback::Pusher::Push(int number) {
    lua_pushinteger(L, number);
}

bool LuaEventCallback::Begin(int count, Pusher& pusher, int& base) const {
    pusher.L = func.BeginCall(count, base);
    if (!pusher.L) {
        luab::Log().warn("Failed to call a Lua callback: its function is released or its VM closed.");
        return false;
    }
    return true;
}

void LuaEventCallback::Finish(Pusher& pusher, int base, int count) const {
    lua_State* L = pusher.L;
    // `base + 1` is the slot of the message handler; the function and its `count` arguments lie
    // above it and are consumed by the call.
    if (lua_pcall(L, count, 0, base + 1) == 0) {
        lua_settop(L, base);
        return;
    }
    try {
        luab::ThrowProtectedCallError(L);
    } catch (const luab::ScriptError& error) {
        LMDebuger::LogErrorFormat("UIBase.{0}: a Lua handler raised: {1}\n{2}", operation, error.Message(),
                                  error.Traceback());
    }
    lua_settop(L, base);
}

}  // namespace FrameWork
