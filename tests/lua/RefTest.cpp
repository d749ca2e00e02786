/*
 * Checks the rules for references that C++ holds to Lua values: equality, shared ownership,
 * release, and use after the state is closed. Each test makes values in Lua, takes references
 * through the state and compares its live count, or the registry itself, before and after. The
 * last test builds callbacks from such references and checks which arguments the function
 * receives.
 */
#include <lua.hpp>

#include <unordered_map>

#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "platform/lua/Callback.h"

namespace luab::test {
namespace {

using RefTest = StateFixture;

TEST_F(RefTest, EqualityFollowsTheLuaValue) {
    Run("t = {} u = {} function f() end");
    Ref t1 = state->GetTable("t");
    Ref t2 = state->GetTable("t");
    Ref u = state->GetTable("u");
    Ref f = state->GetFunction("f");
    EXPECT_EQ(t1, t2);
    EXPECT_NE(t1, u);
    EXPECT_NE(t1, f);
    Ref missing = state->GetTable("nothing", false);
    EXPECT_FALSE(missing.IsPresent());
    EXPECT_EQ(missing, Ref());  // two missing tables are equal
    u.Release();
    EXPECT_EQ(u, missing);  // a released reference equals a missing one
    EXPECT_NE(t1, missing);

    // The hash must agree with equality: t1 and t2 come from separate lookups but name one table,
    // so they share a key.
    std::unordered_map<Ref, int> byRef;
    byRef[t1] = 1;
    byRef[t2] = 2;  // same table, same key
    byRef[f] = 3;
    EXPECT_EQ(byRef.size(), 2u);
    EXPECT_EQ(byRef[t1], 2);
}

TEST_F(RefTest, CopiesShareOneSlotAndReleaseOnce) {
    Run("t = {}");
    const int before = state->LiveRefCount();
    Ref a = state->GetTable("t");
    Ref b = a;
    EXPECT_EQ(state->LiveRefCount(), before + 1);
    b.Release();
    // The release went through b, yet a is empty too, because copies share one slot rather than
    // each owning their own.
    EXPECT_FALSE(a.IsPresent());
    a.Release();  // a second release is harmless
    EXPECT_EQ(state->LiveRefCount(), before);
    { Ref scoped = state->GetTable("t"); }
    EXPECT_EQ(state->LiveRefCount(), before);  // dropping the last copy releases it
}

TEST_F(RefTest, AThousandRefsLeaveTheRegistryAsItWas) {
    Run("t = {} function f() end");
    lua_State* L = state->L();
    const int entries = LiveRegistryEntries(L);
    const int live = state->LiveRefCount();
    std::vector<Ref> refs;
    // Only two distinct values are involved, but each lookup takes a registry slot of its own, so
    // the counts grow by the full 1000.
    for (int i = 0; i < 1000; ++i) refs.push_back(i % 2 ? state->GetTable("t") : state->GetFunction("f"));
    EXPECT_EQ(state->LiveRefCount(), live + 1000);
    EXPECT_EQ(LiveRegistryEntries(L), entries + 1000);
    for (auto& ref : refs) ref.Release();
    EXPECT_EQ(state->LiveRefCount(), live);
    EXPECT_EQ(LiveRegistryEntries(L), entries);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(RefTest, ReferencesOutliveTheirStateSafely) {
    Run("function f() return 1 end t = {}");
    Ref f = state->GetFunction("f");
    Ref t = state->GetTable("t");
    // Read before the close so it can be compared afterwards; the reference keeps its number even
    // when its state is gone.
    const uint64_t generation = f.Generation();
    state->Dispose();
    EXPECT_FALSE(f.IsPresent());
    EXPECT_EQ(f.GetState(), nullptr);
    EXPECT_EQ(f.Generation(), generation);
    EXPECT_TRUE(f.Call().empty());  // skipped and logged, no crash
    EXPECT_FALSE(t.CallMethod("Anything").has_value());
    f.Release();  // releasing after close is harmless

    State next;
    // Generations tell one state from another, so a leftover reference cannot be mistaken for one
    // of the new state.
    EXPECT_NE(next.Generation(), generation);
    EXPECT_TRUE(next.Call(t).empty());  // a reference of another VM is never called
}

// The one calling rule of script callbacks: the target goes first when
// there is one; without a function nothing runs.
TEST_F(RefTest, ACallbackPassesItsTargetFirstOnlyWhenItHasOne) {
    Run(R"(
        target = {name = "t"}
        function show(...)
            local out = {}
            for i = 1, select("#", ...) do
                local v = select(i, ...)
                out[#out + 1] = type(v) == "table" and v.name or tostring(v)
            end
            return table.concat(out, ",")
        end
        function fail() error("callback broke") end
    )");
    struct Case {
        const char* function;
        const char* target;
        std::vector<Value> args;
        const char* heard;  // null: no call
    };
    // With the target present, arguments 1 and "a" are heard as "t,1,a"; without it, as "1,a". An
    // empty string means the function ran with no arguments, unlike null, where it does not run at
    // all.
    const std::vector<Case> cases = {
        {"show", "target", {1, "a"}, "t,1,a"}, {"show", "target", {}, "t"},
        {"show", nullptr, {1, "a"}, "1,a"},    {"show", nullptr, {}, ""},
        {nullptr, "target", {1}, nullptr},
    };
    for (const Case& c : cases) {
        // A default Ref stands for an absent function or target.
        Callback callback(c.function ? state->GetFunction(c.function) : Ref(),
                          c.target ? state->GetTable(c.target) : Ref());
        const auto results = callback.Call(c.args);
        if (!c.heard) {
            EXPECT_FALSE(callback.IsPresent());
            EXPECT_TRUE(results.empty());
            continue;
        }
        ASSERT_EQ(results.size(), 1u) << c.heard;
        EXPECT_EQ(results[0].AsString(), c.heard);
    }
    // An error inside the script function is not swallowed: it reaches the caller of the callback.
    EXPECT_THROW(Callback(state->GetFunction("fail"), state->GetTable("target")).Call(), ScriptError);
}

}  // namespace
}  // namespace luab::test
