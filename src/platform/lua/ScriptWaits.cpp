/*
 * Runs Lua coroutines as routines of a host component. RoutineResume takes the first step at once;
 * if the coroutine yields, the yielded values become a Request and Drive is started on the
 * component to await it, step the coroutine again and repeat until it ends. The Binding shared by
 * these functions lives in a userdata in the Lua registry and maps each waiting coroutine to its
 * host handle. Bind has to run before scripts can start routines.
 */
#include "platform/lua/ScriptWaits.h"

#include <lua.hpp>

#include <new>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/host/Component.h"
#include "platform/host/Routine.h"
#include "platform/lua/Log.h"
#include "platform/lua/Ref.h"
#include "platform/lua/ScriptError.h"
#include "platform/lua/StackObject.h"
#include "platform/lua/State.h"

namespace luab {

namespace {

const char kBindingKey[] = "luab.waits";

// The defaults describe a one-frame wait, which is what a plain yield or an unknown kind ends up
// with.
struct Request {
    enum class Kind { NextFrame, Seconds, FixedStep, EndOfFrame, Waiter } kind = Kind::NextFrame;
    double seconds = 0;
    std::shared_ptr<host::Waiter> waiter;
};

// What one state's waits are bound to, and the routines scripts started.
class Binding : public std::enable_shared_from_this<Binding> {
public:
    explicit Binding(State& state) : m_link(state.Link()) {}

    // Weak, so the binding does not prolong the component's life; RoutineResume checks it on every
    // start.
    std::weak_ptr<host::Component> owner;
    std::unordered_map<Ref, host::RoutineHandle> routines;

    // Resumes the coroutine with `nargs` values on its stack; answers what it
    // waits for next, or nothing when it ended (an error is reported).
    std::optional<Request> Step(const Ref& co, int nargs) {
        lua_State* L = m_link->L;
        if (!L) return std::nullopt;
        co.Push(L);
        lua_State* thread = lua_tothread(L, -1);
        // The thread pointer stays valid after the pop because the registry slot behind `co` still
        // anchors the coroutine.
        lua_pop(L, 1);
        const int status = lua_resume(thread, nargs);
        if (status == LUA_YIELD) return ReadRequest(L, thread);
        if (status != 0) {
            const char* message = lua_tostring(thread, -1);
            // A failed coroutine keeps its call stack, so the traceback can still be read from
            // `thread`; the resulting text is pushed on L. It is copied into the ScriptError
            // before the pop below lets Lua collect it.
            luaL_traceback(L, thread, message ? message : "(error object is not a string)", 0);
            ScriptError error = ScriptError::FromHandlerText(lua_tostring(L, -1));
            lua_pop(L, 1);
            lua_settop(thread, 0);
            if (State* state = m_link->owner) state->ReportError(error);
        }
        // Reached on a normal end and on an error alike. After a first step that never yielded
        // there is no entry yet, and erasing does nothing.
        Forget(co);
        return std::nullopt;
    }

    void Forget(const Ref& co) { routines.erase(co); }

private:
    std::optional<Request> ReadRequest(lua_State* L, lua_State* thread) {
        Request request;
        // A wait yields the marker at 1, the kind at 2 and its argument, if it has one, at 3. For
        // marker, "seconds", 0.5 the request becomes Seconds with 0.5; a yield without the marker
        // skips all this.
        if (lua_gettop(thread) >= 2 && IsWaitMarker(L, thread)) {
            const std::string kind = lua_tostring(thread, 2) ? lua_tostring(thread, 2) : "";
            if (kind == "seconds") {
                request.kind = Request::Kind::Seconds;
                request.seconds = lua_tonumber(thread, 3);
            } else if (kind == "fixed") {
                request.kind = Request::Kind::FixedStep;
            } else if (kind == "endofframe") {
                request.kind = Request::Kind::EndOfFrame;
            } else if (kind == "waiter") {
                request.kind = Request::Kind::Waiter;
                try {
                    request.waiter = ObjectStack<host::Waiter>::Get(thread, 3, true, false);
                } catch (const std::exception& e) {
                    Log().warn("Failed to wait in a routine: {}.", e.what());
                }
                // A waiter that is not (or no longer) there has nothing to wait for.
                if (!request.waiter) request.kind = Request::Kind::NextFrame;
            }
        }
        // Has to come after the reads above; it empties the coroutine's stack for the next resume.
        lua_settop(thread, 0);
        return request;
    }

    bool IsWaitMarker(lua_State* L, lua_State* thread) {
        State* state = m_link->owner;
        if (!state) return false;
        Ref base = state->BaseTable();
        if (!base) return false;
        base.Push(L);
        lua_getfield(L, -1, "wait_marker");
        // lua_xmove pops from the coroutine, so a copy is moved and index 1 stays in place. L then
        // holds the base table, its marker and the copy, which the pop of 3 removes.
        lua_pushvalue(thread, 1);
        lua_xmove(thread, L, 1);
        const bool marker = lua_rawequal(L, -1, -2) != 0;
        lua_pop(L, 3);
        return marker;
    }

    std::shared_ptr<StateLink> m_link;
};

// The parameters are taken by value because they must live in the coroutine frame across each
// suspension. The copy of `co` keeps the Lua coroutine referenced while it waits.
host::Routine Drive(std::weak_ptr<Binding> weak, Ref co, Request request) {
    while (true) {
        switch (request.kind) {
            case Request::Kind::Seconds:
                co_await host::WaitSeconds{request.seconds};
                break;
            case Request::Kind::FixedStep:
                co_await host::WaitFixedStep{};
                break;
            case Request::Kind::EndOfFrame:
                co_await host::WaitEndOfFrame{};
                break;
            case Request::Kind::Waiter:
                co_await std::move(request.waiter);
                break;
            case Request::Kind::NextFrame:
                co_await host::WaitNextFrame{};
                break;
        }
        // Locked only for the step and let go at the end of the pass, so a parked routine does not
        // keep the binding alive. A collected binding or a closed VM ends the routine here.
        auto binding = weak.lock();
        if (!binding || !co.IsPresent()) co_return;
        auto next = binding->Step(co, 0);
        if (!next) co_return;
        request = std::move(*next);
    }
}

Binding* BindingOf(lua_State* L) {
    return static_cast<Binding*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// Lua frees the userdata's memory but runs no C++ destructor, so the shared_ptr is destroyed by
// hand.
int Collect(lua_State* L) {
    static_cast<std::shared_ptr<Binding>*>(lua_touserdata(L, 1))->~shared_ptr();
    return 0;
}

// native.RoutineResume(co, ...): the first step of a routine a script starts.
int RoutineResume(lua_State* L) {
    Binding* binding = BindingOf(L);
    if (lua_type(L, 1) != LUA_TTHREAD) return luaL_error(L, "a routine needs a coroutine");
    std::string problem;
    try {
        auto owner = binding->owner.lock();
        if (!owner || owner->IsDestroyed()) {
            problem = "the host component of the script waits is gone";
        } else {
            Ref co = Ref::FromStack(L, 1);
            // For (co, a, b) the top is 3, so 2 values move onto the coroutine as its arguments.
            // Later steps from Drive pass none.
            const int nargs = lua_gettop(L) - 1;
            lua_xmove(L, lua_tothread(L, 1), nargs);
            if (auto request = binding->Step(co, nargs)) {
                auto handle = owner->StartRoutine(Drive(binding->weak_from_this(), co, std::move(*request)),
                                                  "luab routine");
                // A finished handle is not stored, since no later step would come to erase its
                // entry.
                if (handle && !handle->Finished()) binding->routines[co] = handle;
            }
        }
    } catch (const std::exception& e) {
        problem = e.what();
    }
    // Raised only here because luaL_error does not return: the owner, the Ref and the caught
    // exception have left their scopes by now.
    if (!problem.empty()) return luaL_error(L, "%s", problem.c_str());
    return 0;
}

// native.RoutineStop(co)
int RoutineStop(lua_State* L) {
    Binding* binding = BindingOf(L);
    {
        // A fresh reference finds the stored key because hash and equality go by the coroutine's
        // address, not by the registry slot. A coroutine without an entry is ignored.
        Ref co = Ref::FromStack(L, 1);
        auto it = binding->routines.find(co);
        if (it != binding->routines.end()) {
            host::RoutineHandle handle = it->second;
            binding->routines.erase(it);
            if (handle) handle->Stop();
        }
    }
    return 0;
}

}  // namespace

void ScriptWaits::Bind(State& state, const std::shared_ptr<host::Component>& owner) {
    lua_State* L = state.L();
    lua_getfield(L, LUA_REGISTRYINDEX, kBindingKey);
    auto* holder = static_cast<std::shared_ptr<Binding>*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (!holder) {
        void* memory = lua_newuserdata(L, sizeof(std::shared_ptr<Binding>));
        // Built in place before the metatable is attached, so Collect can only ever see a
        // constructed shared_ptr. The registry entry then keeps the userdata, and with it the
        // binding.
        holder = new (memory) std::shared_ptr<Binding>(std::make_shared<Binding>(state));
        lua_newtable(L);
        lua_pushcfunction(L, &Collect);
        lua_setfield(L, -2, "__gc");
        lua_setmetatable(L, -2);
        lua_setfield(L, LUA_REGISTRYINDEX, kBindingKey);
    }
    (*holder)->owner = owner;
    state.SetNativeFunction("RoutineResume", &RoutineResume, holder->get());
    state.SetNativeFunction("RoutineStop", &RoutineStop, holder->get());
}

}  // namespace luab
