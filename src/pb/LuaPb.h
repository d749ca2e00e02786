#pragma once
// The "pb" Lua module: libprotobuf's descriptor pool holds the loaded types,
// and messages go to and from the wire format straight from Lua tables.
// luaopen_pb registers its table in the registry's "_LOADED" as "pb" itself
// (callers need not keep its result) and answers it.
struct lua_State;

extern "C" int luaopen_pb(lua_State* L);
