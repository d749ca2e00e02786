/*
 * Stack adapters that let native code exchange Ref and Value objects with Lua; in each, Match
 * rates an argument without converting it and Check does the conversion.
 */
#pragma once
#include "platform/lua/Ref.h"
#include "platform/lua/StackBasic.h"
#include "platform/lua/Value.h"

namespace luab {

// A Ref parameter takes a function or a table (nil gives a missing Ref).
template <>
struct Stack<Ref> {
    static void Push(lua_State* L, const Ref& ref) { ref.Push(L); }
    static int Match(lua_State* L, int index) {
        const int type = lua_type(L, index);
        // Nil and an absent argument share the middle score: LUA_TNONE is -1 and LUA_TNIL is 0, so
        // one comparison covers both.
        return type == LUA_TFUNCTION || type == LUA_TTABLE ? 2 : type <= LUA_TNIL ? 1 : 0;
    }
    static Ref Check(lua_State* L, int index) {
        const int type = lua_type(L, index);
        if (type != LUA_TFUNCTION && type != LUA_TTABLE && type > LUA_TNIL)
            ThrowExpected(L, index, "function or table");
        return Ref::FromStack(L, index);
    }
};

template <>
struct Stack<Value> {
    static void Push(lua_State* L, const Value& value) { value.Push(L); }
    static int Match(lua_State*, int) { return 1; }
    static Value Check(lua_State* L, int index) { return Value::FromStack(L, index); }
};

}  // namespace luab
