#pragma once
// A Lua array of strings taken strictly: any element that is not a string,
// numbers included, is refused with an argument error instead of being
// converted (std::vector<std::string> accepts numbers as their text).
#include <string>
#include <vector>

#include "platform/lua/StackBasic.h"

namespace luab {

struct StringList {
    std::vector<std::string> items;
};

template <>
struct Stack<StringList> {
    static void Push(lua_State* L, const StringList& list) {
        lua_createtable(L, static_cast<int>(list.items.size()), 0);
        int i = 0;
        for (const auto& item : list.items) {
            Stack<std::string>::Push(L, item);
            lua_rawseti(L, -2, ++i);
        }
    }
    static int Match(lua_State* L, int index) { return lua_istable(L, index) ? 2 : 0; }
    static StringList Check(lua_State* L, int index) {
        if (!lua_istable(L, index)) ThrowExpected(L, index, "table");
        if (index < 0) index = lua_gettop(L) + index + 1;
        StringList out;
        const int n = static_cast<int>(lua_objlen(L, index));
        out.items.reserve(static_cast<size_t>(n));
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, index, i);
            if (lua_type(L, -1) != LUA_TSTRING) {
                std::string type = lua_typename(L, lua_type(L, -1));
                lua_pop(L, 1);
                throw ArgError(index, "element " + std::to_string(i) + ": string expected, got " + type);
            }
            size_t size = 0;
            const char* data = lua_tolstring(L, -1, &size);
            out.items.emplace_back(data, size);
            lua_pop(L, 1);
        }
        return out;
    }
};

}  // namespace luab
