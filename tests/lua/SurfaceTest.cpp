/*
 * Checks which names scripts can see and how C++ types and functions become visible to them. One
 * test compares the functions the base script adds with a checked-in list; the others register
 * small local types through Module, call them from Lua and look them up in RegisteredNames.
 * Registration of a type may be deferred, in which case it runs when an object of that type first
 * reaches a script.
 */
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "platform/lua/Module.h"

namespace luab::test {
namespace {

using SurfaceTest = StateFixture;

// Every global the base script adds, with its functions, against the
// checked-in list: a renamed or dropped name fails here.
TEST_F(SurfaceTest, BaseScriptNamesMatchTheCheckedInList) {
    // The snapshot has to come before Start, or the base script's own globals would count as
    // already present and be left out of the list.
    Run("before = {} for k in pairs(_G) do before[k] = true end");
    state->Start();
    // Collects functions from each new table and from its metatable's __index table, so methods
    // reached through a class are listed too. Sorting is needed because pairs has no fixed order.
    auto listed = Run(R"(
        local names = {}
        for k, v in pairs(_G) do
          if not before[k] and k ~= "before" and type(v) == "table" then
            for member, value in pairs(v) do
              if type(value) == "function" and type(member) == "string" and not member:find("^__") then
                names[#names + 1] = k .. "." .. member
              end
            end
            local mt = getmetatable(v)
            if mt and type(mt.__index) == "table" then
              for member, value in pairs(mt.__index) do
                if type(value) == "function" and not member:find("^__") and member ~= "New" then
                  names[#names + 1] = k .. "." .. member
                end
              end
            end
          end
        end
        table.sort(names)
        return table.concat(names, "\n")
    )");
    std::ifstream in(std::string(LUMARA_SOURCE_DIR) + "/tests/lua/BaseScriptNames.txt");
    std::stringstream expected;
    expected << in.rdbuf();
    // The joined names end without a newline, so trailing ones from the file are trimmed before
    // comparing.
    std::string text = expected.str();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    EXPECT_EQ(listed.at(0).AsString(), text);
}

struct Lazy : std::enable_shared_from_this<Lazy> {
    int Value() const { return 7; }
};
struct Plain : std::enable_shared_from_this<Plain> {};

TEST_F(SurfaceTest, TypesRegisterOnFirstUse) {
    int registrations = 0;
    RegisterOnFirstUse<Lazy>([&registrations](State& s) {
        ++registrations;
        Module(s, "Lumara").Class<Lazy>("Lazy").Method("Value", &Lazy::Value);
    });
    Module(*state).Function("MakeLazy", [] { return std::make_shared<Lazy>(); });
    Module(*state).Function("MakePlain", [] { return std::make_shared<Plain>(); });
    // Binding a function that returns a Lazy is not a first use; the callback waits for the first
    // object.
    EXPECT_EQ(registrations, 0);
    EXPECT_EQ(Eval("MakeLazy():Value()").AsInteger(), 7);
    EXPECT_EQ(Eval("MakeLazy():Value()").AsInteger(), 7);
    // Both calls above pushed a Lazy, but only the first one ran the callback.
    EXPECT_EQ(registrations, 1);
    EXPECT_TRUE(state->RegisteredNames().count("Lumara.Lazy.Value"));
    // A type nobody registered still crosses as an opaque object.
    EXPECT_EQ(Eval("type(MakePlain())").AsString(), "userdata");
    // The callback outlives this test's state and holds a reference to the local counter, so it
    // must be cleared before the function returns.
    TypeOf<Lazy>().onFirstUse = nullptr;
}

struct Target : std::enable_shared_from_this<Target> {};

TEST_F(SurfaceTest, GlobalModuleSubModulesAndNullDefaults) {
    // Without a name the module registers into the globals, so the recorded name is plain "Twice"
    // with no prefix.
    Module global(*state);
    global.Function("Twice", [](int x) { return 2 * x; });
    // Each step extends the path, giving System.Collections.Tools.Describe. Describe may name
    // Target in its signature before that class is registered below. Omitted arguments take the
    // defaults: no arguments means a null target and 3, hence "none3", while passing only a target
    // gives "target3".
    Module(*state, "System")
        .Sub("Collections")
        .StaticClass("Tools")
        .StaticMethod(
            "Describe",
            [](std::shared_ptr<Target> t, int n) {
                return (t ? std::string("target") : std::string("none")) + std::to_string(n);
            },
            WithDefaults(nullptr, 3));
    Module(*state, "System").Class<Target>("Target").Constructor<>();
    EXPECT_EQ(Eval("Twice(21)").AsInteger(), 42);
    EXPECT_EQ(Eval("System.Collections.Tools.Describe()").AsString(), "none3");
    EXPECT_EQ(Eval("System.Collections.Tools.Describe(System.Target())").AsString(), "target3");
    EXPECT_TRUE(state->RegisteredNames().count("Twice"));
    EXPECT_TRUE(state->RegisteredNames().count("System.Collections.Tools.Describe"));
}

}  // namespace
}  // namespace luab::test
