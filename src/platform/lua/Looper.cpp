/*
 * Keeps references to three functions of the base script and calls them with the host's frame
 * times. Bind must follow the base script's run; until then, and after ReleaseRefs, the frame
 * notices do nothing.
 */
#include "platform/lua/Looper.h"

#include "platform/host/Host.h"
#include "platform/lua/Log.h"
#include "platform/lua/State.h"

namespace luab {

void Looper::Bind(State& state) {
    // Dropped first, so a failed bind leaves the looper unbound rather than tied to an earlier
    // state.
    ReleaseRefs();
    Ref base = state.BaseTable();
    if (!base) {
        Log().warn("Failed to bind the looper: the state has not run its base script.");
        return;
    }
    lua_State* L = state.L();
    auto field = [&](const char* name) {
        base.Push(L);
        lua_getfield(L, -1, name);
        Ref out = Ref::FromStack(L, -1);
        // Pops the field and the base table, keeping the stack level across the three lookups.
        lua_pop(L, 2);
        return out;
    };
    m_update = field("update");
    m_lateUpdate = field("late_update");
    m_fixedUpdate = field("fixed_update");
    m_link = state.Link();
}

void Looper::ReleaseRefs() {
    m_update.Release();
    m_lateUpdate.Release();
    m_fixedUpdate.Release();
    m_link.reset();
}

void Looper::Raise(const Ref& function, double a, double b) {
    if (!function.IsPresent()) return;
    try {
        function.Call({a, b});
    } catch (const ScriptError&) {
        // Already reported through the state's error hook; the frame goes on.
    }
}

void Looper::OnUpdate() {
    // Queued releases are carried out here only, before the script's update runs.
    if (m_link) m_link->DrainReleases();
    const auto& time = host::Host::Current().Time();
    Raise(m_update, time.deltaTime, time.unscaledDeltaTime);
}

void Looper::OnLateUpdate() {
    const auto& time = host::Host::Current().Time();
    Raise(m_lateUpdate, time.deltaTime, time.unscaledDeltaTime);
}

void Looper::OnFixedUpdate() {
    // A fixed step has one time value, so the second argument is 0.
    Raise(m_fixedUpdate, host::Host::Current().Time().fixedDeltaTime, 0);
}

}  // namespace luab
