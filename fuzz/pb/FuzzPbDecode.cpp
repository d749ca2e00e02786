// pb.decode on arbitrary bytes: after a first byte (which once chose the
// type, and still does in the seed files) the rest is decoded as each of the
// test message types. Any outcome but a Lua error or a table is a failure,
// and so is a crash or a sanitizer report.
#include <lua.hpp>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <google/protobuf/stubs/logging.h>

#include "pb/LuaPb.h"

namespace {

lua_State* g_state = nullptr;

void Close() {
    lua_close(g_state);
    g_state = nullptr;
}

// libprotobuf reports invalid UTF-8 in proto2 strings on stderr; random
// input hits that on almost every run.
void Quiet(google::protobuf::LogLevel, const char*, int, const std::string&) {}

lua_State* MakeState() {
    google::protobuf::SetLogHandler(&Quiet);
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_pushcfunction(L, &luaopen_pb);
    lua_call(L, 0, 0);
    std::ifstream in(PB_TEST_DESCRIPTORS, std::ios::binary);
    const std::string descriptors((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const char* script =
        "local pb = require 'pb'\n"
        "assert(pb.load(...))\n"
        "local types = { 'lumara.pbtest.Everything', 'lumara.pbtest2.Settings', 'lumara.pbtest.Point',\n"
        "                'lumara.pbtest2.Legacy' }\n"
        // Tables equal as values; cdata keys (64-bit map keys) only by count.
        "local function same(a, b)\n"
        "  if type(a) ~= 'table' or type(b) ~= 'table' then return a == b or (a ~= a and b ~= b) end\n"
        "  local na, nb = 0, 0\n"
        "  for k, v in pairs(a) do\n"
        "    na = na + 1\n"
        "    if type(k) ~= 'cdata' and not same(v, b[k]) then return false end\n"
        "  end\n"
        "  for _ in pairs(b) do nb = nb + 1 end\n"
        "  return na == nb\n"
        "end\n"
        "return function(bytes)\n"
        "  for _, name in ipairs(types) do\n"
        "    local ok, result = pcall(pb.decode, name, bytes:sub(2))\n"
        "    if ok then\n"
        "      assert(type(result) == 'table')\n"
        // what decoding made must encode again, and read back the same
        "      local again = pb.decode(name, pb.encode(name, result))\n"
        "      assert(same(result, again), 'decoded, encoded and decoded again differs')\n"
        "    else\n"
        "      assert(type(result) == 'string' and result:find('Failed to decode', 1, true), result)\n"
        "    end\n"
        "  end\n"
        "end\n";
    if (luaL_loadstring(L, script) != 0) std::abort();
    lua_pushlstring(L, descriptors.data(), descriptors.size());
    if (lua_pcall(L, 1, 1, 0) != 0) std::abort();
    lua_setglobal(L, "check");
    g_state = L;
    std::atexit(&Close);
    return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static lua_State* L = MakeState();
    if (size == 0) return 0;
    lua_getglobal(L, "check");
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    if (lua_pcall(L, 1, 0, 0) != 0) {
        std::fprintf(stderr, "pb.decode misbehaved: %s\n", lua_tostring(L, -1));
        std::abort();
    }
    lua_gc(L, LUA_GCSTEP, 0);
    return 0;
}
