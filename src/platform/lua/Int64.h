#pragma once
#include <cstdint>

struct lua_State;

namespace luab {

// Exact 64-bit integers in Lua: values that a double holds exactly travel as
// numbers, the others as LuaJIT int64_t / uint64_t cdata.
class Int64 {
public:
    static constexpr int kCData = 10;  // lua_type of a cdata value under LuaJIT
    static constexpr int64_t kExactLimit = int64_t(1) << 53;

    // Installs the cdata helpers into a new state.
    static void Install(lua_State* L);
    static void Push(lua_State* L, int64_t value);
    static void PushUnsigned(lua_State* L, uint64_t value);
    // Reads an int64_t or uint64_t cdata; answers false for anything else.
    static bool ReadCData(lua_State* L, int index, int64_t& value, bool& isUnsigned);
};

}  // namespace luab
