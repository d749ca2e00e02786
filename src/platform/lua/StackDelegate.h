/*
 * Carries callbacks across the boundary in both directions. Stack<std::function> chooses the path:
 * a Lua function is wrapped in a LuaDelegate, which calls it under lua_pcall, and a native one is
 * wrapped by NativeFunction, whose Entry converts the arguments and runs it. Each wrapper is
 * recognised on the way back and unwrapped, so round trips do not pile up layers. Errors change
 * form at the border: Lua failures become C++ exceptions, and std::exception becomes a Lua error.
 */
#pragma once
// Native callbacks (std::function) and Lua functions. A Lua function passed
// where a callback is expected becomes a LuaDelegate holding a Ref; handing
// that callback back to Lua pushes the original function. A native callback
// handed to Lua becomes a callable Lua function.
#include <functional>
#include <string>
#include <typeinfo>

#include "platform/lua/Log.h"
#include "platform/lua/Protected.h"
#include "platform/lua/Ref.h"
#include "platform/lua/ScriptError.h"
#include "platform/lua/StackBasic.h"
#include "platform/lua/StackObject.h"

namespace luab {

// Declared ahead because LuaDelegate and NativeFunction name these two with explicit template
// arguments.
template <class R>
int PushResult(lua_State* L, R&& result);
template <class R>
void PushValue(lua_State* L, R&& value);

template <class Sig>
class LuaDelegate;

template <class R, class... A>
class LuaDelegate<R(A...)> {
public:
    explicit LuaDelegate(Ref function) : m_function(std::move(function)) {}

    R operator()(A... args) const {
        int base = 0;
        // Asks for two slots beyond the arguments: the message handler, which lua_pcall below
        // expects at base + 1, and the function itself. base is the stack height that every exit
        // after this restores.
        lua_State* L = m_function.BeginCall(static_cast<int>(sizeof...(A)) + 2, base);
        if (!L) {
            Log().warn("Failed to call a Lua callback: its function is released or its VM closed.");
            // A callback that can no longer run yields a value-initialised result instead of
            // throwing, so a bool callback answers false.
            if constexpr (!std::is_void_v<R>)
                return R{};
            else
                return;
        }
        constexpr int kResults = std::is_void_v<R> ? 0 : 1;
        try {
            (PushValue<A>(L, std::forward<A>(args)), ...);
            if (lua_pcall(L, static_cast<int>(sizeof...(A)), kResults, base + 1) != 0)
                ThrowProtectedCallError(L);
        } catch (...) {
            // Covers a failed argument push as well as a failed call; whatever was left above base
            // goes before the exception travels on.
            lua_settop(L, base);
            throw;
        }
        if constexpr (std::is_void_v<R>) {
            lua_settop(L, base);
        } else {
            try {
                // Converted before the stack is cut back, while the Lua value is still held there.
                R result = Stack<std::decay_t<R>>::Check(L, -1);
                lua_settop(L, base);
                return result;
            } catch (const ArgError& error) {
                lua_settop(L, base);
                // An ArgError would blame an argument of some bound call, but the bad value here
                // is a callback's result, so the error type is changed.
                throw ScriptError(
                    std::string("Failed to convert the result of a Lua callback: ") + error.what(), {});
            }
        }
    }

    const Ref& Function() const { return m_function; }

private:
    Ref m_function;
};

// A native callback as a Lua function: a C closure over a userdata that owns
// the std::function.
template <class Sig>
struct NativeFunction;

template <class R, class... A>
struct NativeFunction<R(A...)> {
    using Fn = std::function<R(A...)>;

    static void Push(lua_State* L, const Fn& fn) {
        void* memory = lua_newuserdata(L, sizeof(Fn));
        // Constructed before the metatable with __gc is attached, so Collect cannot run on raw
        // memory.
        new (memory) Fn(fn);
        lua_newtable(L);
        lua_pushcfunction(L, &Collect);
        lua_setfield(L, -2, "__gc");
        lua_setmetatable(L, -2);
        // The closure takes the userdata as its only upvalue, which keeps the std::function alive
        // as long as the closure.
        lua_pushcclosure(L, &Entry, 1);
    }
    // The callback inside a closure made by Push, or null.
    static const Fn* From(lua_State* L, int index) {
        // Entry is a separate function for each signature, so a closure made for another signature
        // gives null.
        if (lua_tocfunction(L, index) != &Entry) return nullptr;
        if (!lua_getupvalue(L, index, 1)) return nullptr;
        auto* fn = static_cast<const Fn*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        // Points into the userdata, so it is valid only while the closure lives; Stack::Check
        // copies the function at once.
        return fn;
    }

private:
    static int Collect(lua_State* L) {
        // Runs the destructor only, since Lua frees the memory of the userdata.
        static_cast<Fn*>(lua_touserdata(L, 1))->~Fn();
        return 0;
    }
    template <size_t... I>
    static int Call(lua_State* L, const Fn& fn, std::index_sequence<I...>) {
        // Braces fix the evaluation order from left to right, so the first bad argument is the one
        // reported. The tuple owns the converted values until the callback returns, which lets
        // reference parameters bind to them.
        std::tuple<std::decay_t<A>...> args{Stack<std::decay_t<A>>::Check(L, static_cast<int>(I) + 1)...};
        if constexpr (std::is_void_v<R>) {
            fn(std::get<I>(args)...);
            return 0;
        } else {
            return PushResult<R>(L, fn(std::get<I>(args)...));
        }
    }
    static int Entry(lua_State* L) {
        const Fn& fn = *static_cast<const Fn*>(lua_touserdata(L, lua_upvalueindex(1)));
        try {
            return Call(L, fn, std::index_sequence_for<A...>{});
        } catch (const ArgError& error) {
            // Puts the script position of the caller in front of the message.
            luaL_where(L, 1);
            lua_pushfstring(L, "bad argument #%d to a native callback (%s)", error.Index(), error.what());
            lua_concat(L, 2);
        } catch (const std::exception& error) {
            luaL_where(L, 1);
            lua_pushfstring(L, "Failed to call a native callback: %s", error.what());
            lua_concat(L, 2);
        }
        // Raised outside the try block because lua_error does not return: the argument tuple and
        // the caught exception are already destroyed, and the message lives on the Lua stack.
        return lua_error(L);
    }
};

// What a script makes with a registered delegate type's constructor: a
// callback object of that exact signature.
template <class Sig>
struct DelegateObject {
    std::function<Sig> fn;
};

template <class R, class... A>
struct Stack<std::function<R(A...)>> {
    using Fn = std::function<R(A...)>;
    static void Push(lua_State* L, const Fn& fn) {
        if (!fn) {
            lua_pushnil(L);
            return;
        }
        // Only a delegate of this same signature is found. Pushing its Ref gives the script back
        // the very function it passed in, so comparing the two holds.
        if (auto* delegate = fn.template target<LuaDelegate<R(A...)>>()) {
            delegate->Function().Push(L);
            return;
        }
        NativeFunction<R(A...)>::Push(L, fn);
    }
    static int Match(lua_State* L, int index) {
        const int type = lua_type(L, index);
        if (type == LUA_TFUNCTION) return 2;
        if (type <= LUA_TNIL) return 1;
        // A usable delegate object scores 2 or 3 there and counts as exact; a destroyed one scores
        // 1 and is refused.
        return ObjectStack<DelegateObject<R(A...)>>::Match(L, index, false) >= 2 ? 2 : 0;
    }
    static Fn Check(lua_State* L, int index) {
        const int type = lua_type(L, index);
        if (type <= LUA_TNIL) return {};
        if (type == LUA_TFUNCTION) {
            // Copying the native callback out avoids a detour through the VM on each later call.
            if (const Fn* native = NativeFunction<R(A...)>::From(L, index)) return *native;
            return LuaDelegate<R(A...)>(Ref::FromStack(L, index));
        }
        auto found = ObjectBox::Get(L, index, &TypeOf<DelegateObject<R(A...)>>());
        if (found.status == ObjectBox::Status::Ok)
            return static_cast<DelegateObject<R(A...)>*>(found.object)->fn;
        ThrowExpected(L, index, "function");
    }
};

}  // namespace luab
