#pragma once
// Openers of the native modules linked into the process: lua-cjson and
// LuaSocket come from their Debian static archives, "pb" is ours (src/pb).
// They all resolve their lua_* symbols against LuaJIT.
struct lua_State;

extern "C" {
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
}
