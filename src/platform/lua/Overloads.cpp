/*
 * Dispatches a call from Lua to one of the native functions registered under a name. Entry finds
 * its set through the closure's upvalue, runs a lone callable directly or lets Invoke score the
 * candidates, and turns exceptions into Lua errors. The closure holds a bare pointer to the set,
 * so the set must outlive it.
 */
#include "platform/lua/Overloads.h"

#include <lua.hpp>

#include "platform/lua/ScriptError.h"
#include "platform/lua/StackBasic.h"

namespace luab {

ArgError::ArgError(int index, std::string detail, bool self)
    : std::runtime_error(std::move(detail)), m_index(index), m_self(self) {}

ArgError ArgError::Plain(std::string message) {
    ArgError error(0, std::move(message));
    error.m_plain = true;
    return error;
}

void Overloads::PushClosure(lua_State* L) {
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, &Overloads::Entry, 1);
}

int Overloads::Invoke(lua_State* L) {
    if (m_callables.size() == 1) return m_callables.front()->Call(L);
    Callable* best = nullptr;
    int bestScore = 0;
    // Only a higher score replaces the best, so a tie goes to the callable added first and a score
    // of 0 is never picked: scores 0, 3, 3 choose the second.
    for (auto& callable : m_callables) {
        const int score = callable->Match(L);
        if (score > bestScore) {
            best = callable.get();
            bestScore = score;
        }
    }
    if (!best) throw ArgError::Plain("no overload of '" + m_name + "' takes (" + Describe(L) + ")");
    return best->Call(L);
}

std::string Overloads::Describe(lua_State* L) const {
    std::string out;
    for (int i = 1; i <= lua_gettop(L); ++i) {
        if (i > 1) out += ", ";
        out += TypeNameAt(L, i);
    }
    return out;
}

int Overloads::Entry(lua_State* L) {
    auto* set = static_cast<Overloads*>(lua_touserdata(L, lua_upvalueindex(1)));
    try {
        // Most names have one native function: no scoring, no extra hop.
        if (set->m_callables.size() == 1) return set->m_callables.front()->Call(L);
        return set->Invoke(L);
    } catch (const ArgError& error) {
        // luaL_where pushes the position of the calling code and the message goes above it;
        // lua_concat then joins the two into one string.
        luaL_where(L, 1);
        if (error.IsPlain())
            lua_pushstring(L, error.what());
        else if (error.Self())
            lua_pushfstring(L, "bad self to '%s' (%s)", set->m_name.c_str(), error.what());
        else
            lua_pushfstring(L, "bad argument #%d to '%s' (%s)", error.Index(), set->m_name.c_str(),
                            error.what());
        lua_concat(L, 2);
    } catch (const ScriptError& error) {
        // No position is added here: the text already carries the inner error's message and any
        // traceback.
        lua_pushstring(L, error.what());
    } catch (const std::exception& error) {
        luaL_where(L, 1);
        lua_pushfstring(L, "Failed to call '%s': %s", set->m_name.c_str(), error.what());
        lua_concat(L, 2);
    }
    // Every native frame of the call is gone by now; only the VM unwinds.
    return lua_error(L);
}

}  // namespace luab
