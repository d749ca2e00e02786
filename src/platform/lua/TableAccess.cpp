#include "platform/lua/TableAccess.h"

#include <lua.hpp>

namespace luab {

namespace {

// Pushes the table; false (nothing pushed) when it cannot be read.
bool PushTable(const Ref& table, lua_State*& L) {
    L = table.L();
    if (!L || !table.IsTable()) return false;
    if (!lua_checkstack(L, 4)) return false;
    return table.Push(L);
}

}  // namespace

Value TableField(const Ref& table, const std::string& name) {
    lua_State* L = nullptr;
    if (!PushTable(table, L)) return {};
    lua_getfield(L, -1, name.c_str());
    Value value = Value::FromStack(L, -1);
    lua_pop(L, 2);
    return value;
}

std::vector<std::pair<std::string, Value>> TablePairs(const Ref& table) {
    std::vector<std::pair<std::string, Value>> pairs;
    lua_State* L = nullptr;
    if (!PushTable(table, L)) return pairs;
    const int at = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, at) != 0) {
        const int keyType = lua_type(L, -2);
        if (keyType == LUA_TSTRING || keyType == LUA_TNUMBER || keyType == LUA_TBOOLEAN) {
            // A copy of the key is converted: converting it in place would
            // break the walk.
            lua_pushvalue(L, -2);
            std::string key = Value::FromStack(L, -1).AsString();
            lua_pop(L, 1);
            pairs.emplace_back(std::move(key), Value::FromStack(L, -1));
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return pairs;
}

}  // namespace luab
