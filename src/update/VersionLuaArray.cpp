/*
 * Copies a Lua array into C++ strings with raw stack access and formats such a list for logs. Read
 * puts the stack back to its starting height on each return after the table is pushed.
 */
#include "update/VersionLuaArray.h"

#include <lua.hpp>

#include "platform/lua/Ref.h"

namespace FrameWork {

std::optional<VersionLuaArray::Items> VersionLuaArray::Read(const luab::Ref& table) {
    if (!table.IsTable()) return std::nullopt;
    lua_State* L = table.L();
    // Three slots: the array, the current element and the copy that gets converted.
    if (!L || !lua_checkstack(L, 3)) return std::nullopt;
    const int top = lua_gettop(L);
    table.Push(L);
    const size_t count = lua_objlen(L, -1);
    Items items;
    items.reserve(count);
    for (size_t i = 1; i <= count; ++i) {
        lua_rawgeti(L, -1, static_cast<int>(i));
        size_t length = 0;
        switch (lua_type(L, -1)) {
            case LUA_TNIL:
                // Keeps an empty entry so later elements hold their positions.
                items.emplace_back();
                break;
            case LUA_TSTRING:
            case LUA_TNUMBER: {
                // Converting a copy leaves the array's own number alone.
                lua_pushvalue(L, -1);
                const char* text = lua_tolstring(L, -1, &length);
                // Copied with its length before the pop, since Lua may free the text afterwards
                // and it may contain NULs.
                items.emplace_back(std::string(text, length));
                lua_pop(L, 1);
                break;
            }
            default:
                lua_settop(L, top);
                return std::nullopt;
        }
        lua_pop(L, 1);
    }
    lua_settop(L, top);
    return items;
}

std::string VersionLuaArray::Describe(const Items& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += items[i] ? *items[i] : "nil";
    }
    return out + "]";
}

}  // namespace FrameWork
