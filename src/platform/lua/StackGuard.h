#pragma once
#include <lua.hpp>

#include <cassert>

namespace luab {

// Checks in debug builds that a native operation leaves the Lua stack as it
// found it (plus `delta` values it means to leave).
class StackGuard {
public:
    explicit StackGuard(lua_State* L, int delta = 0) : m_L(L), m_expected(lua_gettop(L) + delta) {}
    ~StackGuard() { assert(lua_gettop(m_L) == m_expected && "the Lua stack is unbalanced"); }
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;

private:
    lua_State* m_L;
    int m_expected;
};

}  // namespace luab
