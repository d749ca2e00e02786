#pragma once

struct lua_State;

namespace luab {

// The one protected call every native-to-Lua call goes through: the function
// and `nargs` arguments are on the stack; on success `nresults` results
// (LUA_MULTRET: all) replace them and the count is answered; on failure the
// stack is restored, the error hook hears of it and a ScriptError (message
// and traceback) is thrown.
int ProtectedCall(lua_State* L, int nargs, int nresults);

}  // namespace luab
