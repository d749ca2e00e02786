#pragma once
// The "pb" Lua module over libprotobuf's descriptor pool and dynamic
// messages. luaopen_pb registers its table in the registry's "_LOADED" as
// "pb" itself (callers need not keep its result) and answers it.
struct lua_State;

extern "C" int luaopen_pb(lua_State* L);
