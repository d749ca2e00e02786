#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/lua/ScriptError.h"
#include "platform/lua/State.h"

namespace luab::test {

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
