#pragma once
#include <cstdint>

struct lua_State;

namespace pb {

// 64-bit field values: numbers when a double holds them exactly, otherwise
// LuaJIT int64_t / uint64_t cdata. Encoding also takes decimal text.
class PbInt64 {
public:
    static void PushSigned(lua_State* L, int64_t value);
    static void PushUnsigned(lua_State* L, uint64_t value);
    // Reads a number, a 64-bit cdata or decimal text; false when the value is
    // none of these or does not fit.
    static bool ReadSigned(lua_State* L, int index, int64_t& out);
    static bool ReadUnsigned(lua_State* L, int index, uint64_t& out);
};

}  // namespace pb
