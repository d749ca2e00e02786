/*
 * Converts standard containers by handing every element, key and value to the Stack conversion of
 * its own type, so containers can nest. Push leaves one new table on the stack. Match looks only
 * at whether the slot is a table, so a wrong element first shows in Check, which throws ArgError
 * for the container's own argument.
 */
#pragma once
// Arrays, lists and dictionaries are copied into and out of Lua tables
// (arrays 1-based); std::optional reads nil as empty.
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/lua/StackBasic.h"

namespace luab {

// uint8_t is left out because that vector is Bytes, which crosses as a Lua string.
template <class T>
struct Stack<std::vector<T>, std::enable_if_t<!std::is_same_v<T, uint8_t>>> {
    static void Push(lua_State* L, const std::vector<T>& items) {
        lua_createtable(L, static_cast<int>(items.size()), 0);
        int i = 0;
        for (const auto& item : items) {
            // Nested containers keep their outer tables on the stack while inner ones are built,
            // so room is asked for at each element.
            if (!lua_checkstack(L, 2)) throw std::runtime_error("Lua stack overflow");
            Stack<T>::Push(L, item);
            lua_rawseti(L, -2, ++i);
        }
    }
    static int Match(lua_State* L, int index) { return lua_istable(L, index) ? 2 : 0; }
    static std::vector<T> Check(lua_State* L, int index) {
        if (!lua_istable(L, index)) ThrowExpected(L, index, "table");
        // Made absolute because the pushes below would shift a relative index: with five values on
        // the stack, -2 becomes 4.
        if (index < 0) index = lua_gettop(L) + index + 1;
        std::vector<T> out;
        const int n = static_cast<int>(lua_objlen(L, index));
        out.reserve(n);
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, index, i);
            try {
                out.push_back(Stack<T>::Check(L, -1));
            } catch (const ArgError& e) {
                lua_pop(L, 1);
                // The inner error carries the index -1 used for the element, so it is rethrown
                // with the table's index and the element's 1-based position.
                throw ArgError(index, "element " + std::to_string(i) + ": " + e.what());
            }
            lua_pop(L, 1);
        }
        return out;
    }
};

template <class Map>
struct MapStack {
    using K = typename Map::key_type;
    using V = typename Map::mapped_type;
    static void Push(lua_State* L, const Map& items) {
        lua_createtable(L, 0, static_cast<int>(items.size()));
        for (const auto& [key, value] : items) {
            if (!lua_checkstack(L, 3)) throw std::runtime_error("Lua stack overflow");
            Stack<K>::Push(L, key);
            Stack<V>::Push(L, value);
            // A value pushed as nil, such as an empty optional, leaves no entry in the table.
            lua_rawset(L, -3);
        }
    }
    static int Match(lua_State* L, int index) { return lua_istable(L, index) ? 2 : 0; }
    static Map Check(lua_State* L, int index) {
        if (!lua_istable(L, index)) ThrowExpected(L, index, "table");
        if (index < 0) index = lua_gettop(L) + index + 1;
        Map out;
        // Taken before the first key is pushed. A failing key leaves three values above it and a
        // failing value two; one lua_settop clears either.
        const int top = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, index) != 0) {
            try {
                // Convert a copy of the key: converting it in place would break lua_next.
                lua_pushvalue(L, -2);
                K key = Stack<K>::Check(L, -1);
                lua_pop(L, 1);
                // emplace keeps the first entry when two Lua keys convert alike, as 1 and "1" do
                // for string keys; lua_next gives no fixed order, so which one wins is open.
                out.emplace(std::move(key), Stack<V>::Check(L, -1));
            } catch (const ArgError& e) {
                lua_settop(L, top);
                throw ArgError(index, std::string("entry: ") + e.what());
            }
            // Drops the value only; lua_next needs the key on top to find the next entry.
            lua_pop(L, 1);
        }
        return out;
    }
};

template <class K, class V>
struct Stack<std::map<K, V>> : MapStack<std::map<K, V>> {};
template <class K, class V>
struct Stack<std::unordered_map<K, V>> : MapStack<std::unordered_map<K, V>> {};

template <class T>
struct Stack<std::optional<T>> {
    static void Push(lua_State* L, const std::optional<T>& value) {
        if (value)
            Stack<T>::Push(L, *value);
        else
            lua_pushnil(L);
    }
    // Nil ranks as convertible, so an overload that matches nil exactly is preferred.
    static int Match(lua_State* L, int index) { return IsNone(L, index) ? 1 : Stack<T>::Match(L, index); }
    static std::optional<T> Check(lua_State* L, int index) {
        if (IsNone(L, index)) return std::nullopt;
        return Stack<T>::Check(L, index);
    }
};

}  // namespace luab
