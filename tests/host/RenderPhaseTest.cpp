// The render phase of a frame: where it sits among the host's phases, the
// order of its hooks, and hooks that change the list or fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/Host.h"
#include "support/HostDriver.h"

namespace {

std::vector<std::string>* g_journal = nullptr;

// Uses the journal pointer unchecked, so frames with this component must run between SetUp and
// TearDown.
class LateNoter : public host::Component {
public:
    void OnLateUpdate() override { g_journal->push_back("after-frame"); }
};

host::Routine NoteAtEndOfFrame(std::vector<std::string>& journal) {
    co_await host::WaitEndOfFrame{};
    journal.push_back("end-of-frame");
}

// The driver is declared after the journal and so destroyed before it, which matters because hooks
// and routines held by the host refer to the journal.
class RenderPhaseTest : public ::testing::Test {
protected:
    void SetUp() override { g_journal = &journal; }
    void TearDown() override { g_journal = nullptr; }
    std::vector<std::string> journal;
    testsupport::HostDriver d{"render-phase"};
};

TEST_F(RenderPhaseTest, RunsBetweenTheAfterFrameNoticesAndTheEndOfFrameWaits) {
    auto noter = d.Host().CreateObject("Noter")->AddComponent<LateNoter>();
    d.PumpFrames(1);  // the component starts
    journal.clear();
    d.Host().AddRenderPhaseHook(0, [&] { journal.push_back("render"); });
    noter->StartRoutine(NoteAtEndOfFrame(journal));
    d.PumpFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"after-frame", "render", "end-of-frame"}));
}

TEST_F(RenderPhaseTest, HooksRunByOrderAndMayChangeTheListOrFail) {
    // Declared ahead of the hooks because the order-0 hook captures them by reference. selfId gets
    // its value once AddRenderPhaseHook has returned, which is before a frame runs the hook.
    int lateId = 0;
    int selfId = 0;
    d.Host().AddRenderPhaseHook(10, [&] { journal.push_back("10"); });
    lateId = d.Host().AddRenderPhaseHook(20, [&] { journal.push_back("20"); });
    d.Host().AddRenderPhaseHook(-5, [&] { journal.push_back("-5"); });
    d.Host().AddRenderPhaseHook(10, [&] {
        journal.push_back("10b");
        throw std::runtime_error("no target");
    });
    selfId = d.Host().AddRenderPhaseHook(0, [&] {
        journal.push_back("0, once");
        d.Host().RemoveRenderPhaseHook(selfId);  // itself, while it runs
        d.Host().RemoveRenderPhaseHook(lateId);  // one still to come this frame
    });
    d.PumpFrames(1);
    // Lower orders run first, and equal orders run as they were added, so 10 comes before 10b. The
    // hook at 20 was removed by the one at 0 earlier in this same frame and does not run.
    EXPECT_EQ(journal, (std::vector<std::string>{"-5", "0, once", "10", "10b"}));
    EXPECT_TRUE(d.LogContains("Exception in a render-phase hook: no target"));
    journal.clear();
    d.PumpFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"-5", "10", "10b"})) << "a failing hook stays";
    EXPECT_THROW(d.Host().AddRenderPhaseHook(0, nullptr), std::invalid_argument);
}

TEST_F(RenderPhaseTest, SceneUnloadedNoticeRunsOncePerSceneThatGoes) {
    d.Host().RegisterScene("Main", {{"objects", {{{"name", "MainRoot"}}}}});
    d.Host().RegisterScene("Shop", {{"objects", {{{"name", "ShopRoot"}}}}});
    std::vector<std::string> unloaded;
    const int id = d.Host().AddSceneUnloadedHandler([&](host::Scene& scene) {
        // When the notice comes, the scene already counts as not loaded, and its root object,
        // named after the scene, can no longer be found.
        EXPECT_FALSE(scene.IsLoaded());
        EXPECT_EQ(d.Host().Find(scene.Name() + "Root"), nullptr) << "its objects are gone first";
        unloaded.push_back(scene.Name());
    });
    ASSERT_TRUE(d.Host().LoadScene("Main"));
    EXPECT_EQ(unloaded, (std::vector<std::string>{"Untitled"})) << "a single load replaces the scenes";
    unloaded.clear();
    // An additive load keeps Main, so the unload that follows reports Shop alone.
    ASSERT_TRUE(d.Host().LoadScene("Shop", host::LoadSceneMode::Additive));
    ASSERT_TRUE(d.Host().UnloadSceneAsync("Shop"));
    EXPECT_TRUE(unloaded.empty()) << "an unload completes on a later frame";
    d.PumpFrames(3);
    EXPECT_EQ(unloaded, (std::vector<std::string>{"Shop"}));
    EXPECT_EQ(d.Host().Records().Count("scene.unloaded", "Shop"), 1u);

    d.Host().RemoveSceneUnloadedHandler(id);
    // This single load replaces Main, which would add a second entry if the handler were still
    // registered.
    ASSERT_TRUE(d.Host().LoadScene("Shop"));
    EXPECT_EQ(unloaded.size(), 1u);
}

}  // namespace
