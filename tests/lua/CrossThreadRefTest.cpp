#include <lua.hpp>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "platform/host/Host.h"
#include "platform/lua/Looper.h"

namespace luab::test {
namespace {

// A started state whose looper runs on a host the test steps, as the
// application's frame does.
struct CrossThreadRefTest : StateFixture {
    CrossThreadRefTest() {
        state->Start();
        object = host.CreateObject("LuaManager");
        looper = object->AddComponent<Looper>();
        looper->Bind(*state);
        Run(R"(
            made = 0
            function f() end
            UpdateEvent:Add(function() made = made + 1; scratch = {} end)
        )");
    }

    host::Host host;
    host::ObjectPtr object;
    std::shared_ptr<Looper> looper;
};

// Workers drop the last copies while the main thread keeps the VM busy
// (frames, new references, registry churn): every release must reach the
// registry on the main thread, which ThreadSanitizer checks, and none may be
// lost or done twice, which the counts check.
TEST_F(CrossThreadRefTest, TenThousandRefsDroppedOnEightWorkersAreReleasedOnTheMainThread) {
    constexpr int kWorkers = 8;
    constexpr int kRefs = 10000;
    host.Step(0.02);
    lua_State* L = state->L();
    const int live = state->LiveRefCount();
    const int entries = LiveRegistryEntries(L);

    std::vector<std::vector<Ref>> batches(kWorkers);
    for (int i = 0; i < kRefs; ++i) {
        Run("t" + std::to_string(i % 50) + " = {}");
        batches[i % kWorkers].push_back(i % 3 ? state->GetTable("t" + std::to_string(i % 50))
                                              : state->GetFunction("f"));
    }
    ASSERT_EQ(state->LiveRefCount(), live + kRefs);

    std::atomic<int> running{kWorkers};
    std::vector<std::thread> workers;
    for (auto& batch : batches) {
        workers.emplace_back([&running, mine = std::move(batch)]() mutable {
            while (!mine.empty()) {
                // Copies go first, then the last one: only that one releases.
                Ref copy = mine.back();
                mine.back() = Ref();
                mine.pop_back();
                if (mine.size() % 2) std::this_thread::yield();
            }
            --running;
        });
    }
    int frames = 0;
    while (running.load() > 0 || frames < 3) {
        host.Step(0.02);
        Ref churn = state->GetFunction("f");  // taken and dropped on the main thread meanwhile
        ++frames;
    }
    for (auto& worker : workers) worker.join();
    host.Step(0.02);

    EXPECT_EQ(state->LiveRefCount(), live);
    EXPECT_EQ(LiveRegistryEntries(L), entries);
    EXPECT_EQ(state->Link()->PendingReleases(), 0u);
    EXPECT_GE(Eval("made").AsInteger(), frames);
    EXPECT_TRUE(errors.empty());
}

TEST_F(CrossThreadRefTest, AReleaseFromAWorkerWaitsForTheNextFrame) {
    Run("held = {}");
    const int live = state->LiveRefCount();
    Ref ref = state->GetTable("held");
    std::thread([moved = std::move(ref)]() mutable { moved = Ref(); }).join();
    EXPECT_EQ(state->LiveRefCount(), live + 1) << "queued, not yet released";
    EXPECT_EQ(state->Link()->PendingReleases(), 1u);
    host.Step(0.02);
    EXPECT_EQ(state->LiveRefCount(), live);
    EXPECT_EQ(state->Link()->PendingReleases(), 0u);

    // An explicit release on a worker is queued the same way.
    Ref explicitRef = state->GetTable("held");
    std::thread([&explicitRef] { explicitRef.Release(); }).join();
    EXPECT_EQ(state->DrainReleases(), 1);
    EXPECT_EQ(state->LiveRefCount(), live);
}

// Closing drains what was queued; a worker dropping a reference of a closed
// VM afterwards queues nothing and touches nothing.
TEST_F(CrossThreadRefTest, ReleasesAroundCloseAreSafe) {
    Run("a = {} b = {}");
    Ref queued = state->GetTable("a");
    Ref late = state->GetTable("b");
    std::thread([moved = std::move(queued)]() mutable { moved = Ref(); }).join();
    auto link = state->Link();
    looper->ReleaseRefs();
    state->Dispose();
    EXPECT_EQ(link->PendingReleases(), 0u);
    std::thread([moved = std::move(late)]() mutable { moved = Ref(); }).join();
    EXPECT_EQ(link->PendingReleases(), 0u);
    EXPECT_EQ(state->LiveRefCount(), 0);
}

}  // namespace
}  // namespace luab::test
