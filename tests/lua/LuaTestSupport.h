#pragma once
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/lua/ScriptError.h"
#include "platform/lua/State.h"

namespace luab::test {

// Registry entries that are not free-list links (free slots hold numbers).
inline int LiveRegistryEntries(lua_State* L) {
    int count = 0;
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
        if (lua_type(L, -1) != LUA_TNUMBER) ++count;
        lua_pop(L, 1);
    }
    return count;
}

// A state whose error hook records every reported script error.
struct StateFixture : ::testing::Test {
    StateFixture() {
        state = std::make_unique<State>();
        state->SetErrorHook([this](const ScriptError& error) { errors.push_back(error.what()); });
    }
    std::vector<Value> Run(const std::string& code) { return state->DoString(code); }
    Value Eval(const std::string& expression) { return Run("return " + expression).at(0); }

    std::unique_ptr<State> state;
    std::vector<std::string> errors;
};

}  // namespace luab::test
