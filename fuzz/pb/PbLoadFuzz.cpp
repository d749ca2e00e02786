// pb.load on arbitrary bytes taken as a descriptor set: it answers true, or
// false and a reason, or raises a Lua error; then every type it now knows is
// listed, described and encoded from an empty table and decoded again.
#include <lua.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <google/protobuf/stubs/logging.h>

#include "pb/LuaPb.h"

namespace {

void Quiet(google::protobuf::LogLevel, const char*, int, const std::string&) {}

const char* kScript =
    "local pb = require 'pb'\n"
    "local bytes = ...\n"
    "local ok, loaded, reason = pcall(pb.load, bytes)\n"
    "if not ok then assert(type(loaded) == 'string', loaded) return end\n"
    "if not loaded then assert(type(reason) == 'string') return end\n"
    "for name, _, kind in pb.types() do\n"
    "  pb.type(name)\n"
    "  if kind == 'message' then\n"
    "    for _ in pb.fields(name) do end\n"
    "    pcall(pb.defaults, name)\n"
    "    local eok, encoded = pcall(pb.encode, name, {})\n"
    "    if eok then assert(pcall(pb.decode, name, encoded)) end\n"
    "  else\n"
    "    pcall(pb.enum, name, 0)\n"
    "  end\n"
    "end\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (google::protobuf::SetLogHandler(&Quiet), true);
    (void)quiet;
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_pushcfunction(L, &luaopen_pb);
    lua_call(L, 0, 0);
    if (luaL_loadstring(L, kScript) != 0) std::abort();
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    if (lua_pcall(L, 1, 0, 0) != 0) {
        // Only the script's own assertions end up here.
        std::abort();
    }
    lua_close(L);
    return 0;
}
