#pragma once

struct lua_State;

namespace luab {

// The one protected call every native-to-Lua call goes through: the function
// and `nargs` arguments are on the stack; on success `nresults` results
// (LUA_MULTRET: all) replace them and the count is answered; on failure the
// stack is restored, the error hook hears of it and a ScriptError (message
// and traceback) is thrown.
int ProtectedCall(lua_State* L, int nargs, int nresults);

// The same with the traceback handler pushed by the caller (PushTraceback)
// below the function, which saves moving the stack on hot paths; the handler
// stays on the stack.
void PushTraceback(lua_State* L);
int ProtectedCallAt(lua_State* L, int handler, int nargs, int nresults);

// The failure half of the above, for a hot caller that made the lua_pcall
// itself: the error text is on top of the stack; pops it, tells the error
// hook and throws the ScriptError.
[[noreturn]] void ThrowProtectedCallError(lua_State* L);

}  // namespace luab
