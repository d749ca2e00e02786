#include "ui/LuaComponent.h"

#include <lua.hpp>

#include "platform/lua/Protected.h"
#include "platform/lua/Value.h"

namespace FrameWork {

void LuaComponent::LuaCall(const luab::Ref& target, const luab::Ref& func) {
    // Every frame notice of every such object comes through here: push the
    // references from their registry slots, no converted values.
    int base = 0;
    lua_State* L = func.BeginCall(1, base);
    if (!L) {
        // Set once but gone: the bridge says why (a closed VM, a release).
        if (func.Generation() != 0) func.Call();
        return;
    }
    const int args = target.Push(L) ? 1 : (lua_pop(L, 1), 0);
    if (lua_pcall(L, args, 0, base + 1) != 0) {
        try {
            luab::ThrowProtectedCallError(L);
        } catch (...) {
            lua_settop(L, base);
            throw;
        }
    }
    lua_settop(L, base);
}

void LuaComponent::Notify(luab::Ref& func) {
    if (func.Generation() == 0) return;
    const bool gone = !func.IsPresent();
    LuaCall(target, func);
    // Logged once: the dead references go with their VM.
    if (gone) {
        func = {};
        if (!target.IsPresent()) target = {};
    }
}

void LuaComponent::OnCreate() {
    Notify(AwakeFun);
}

void LuaComponent::OnStart() {
    Notify(StartFun);
}

void LuaComponent::OnUpdate() {
    Notify(UpdateFun);
}

void LuaComponent::OnEnable() {
    Notify(OnEnableFun);
}

void LuaComponent::OnDisable() {
    Notify(OnDisableFun);
}

void LuaComponent::OnDestroy() {
    Notify(OnDestroyFun);
}

void LuaComponent::OnLateUpdate() {
    Notify(LateUpdateFun);
}

void LuaComponent::OnWillRenderObject(host::Camera& /*camera*/) {
    Notify(onWillRenderFun);
}

}  // namespace FrameWork
