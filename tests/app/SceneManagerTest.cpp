// Scene switching over the host's scene loads, with scene objects whose
// hooks note what ran. No Lua VM: the loading indicator then only records
// what it was asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "app/SceneManager.h"
#include "framework/WaitForCompleta.h"
#include "app/WaitForFrameCount.h"
#include "framework/CommonCShaperCallFun.h"
#include "framework/LogCapture.h"
#include "platform/host/Host.h"
#include "support/HostDriver.h"
#include "ui/UIHelper.h"

namespace apptest {
namespace {

using FrameWork::BaseScene;
using FrameWork::SceneManager;

// One timeline of what the switch did: the test's own notes, with the host
// requests that matter here merged in where they happened.
class Timeline {
public:
    explicit Timeline(host::Host& host) : m_host(host) {}
    void Note(const std::string& event) {
        // Host records made since the last call are merged in first, so they stand before this
        // note. Without that the order between the two sources would be lost.
        Flush();
        m_events.push_back(event);
    }
    // Returns the live list, not a copy. A test that wants to keep its events across Clear has to
    // copy them, as the first switch test does with its plain auto.
    const std::vector<std::string>& Events() {
        Flush();
        return m_events;
    }
    void Clear() {
        // Takes in the pending records before emptying the list; otherwise host requests made
        // before the clear would turn up after it.
        Flush();
        m_events.clear();
    }

private:
    void Flush() {
        auto all = m_host.Records().All();
        // m_seen is the position in the host's whole record list up to which entries were merged,
        // so each record is looked at once. Kinds not named here are skipped but still counted as
        // seen.
        for (; m_seen < all.size(); ++m_seen) {
            const auto& r = all[m_seen];
            if (r.kind == "scene.loadAsync")
                m_events.push_back("host load " + r.what);
            else if (r.kind == "scene.load")
                m_events.push_back("host scene " + r.what);
            else if (r.kind == "ui" && r.what == "ShowHideCircleView")
                m_events.push_back("indicator " + r.detail);
            else if (r.kind == "assets.unloadUnused")
                m_events.push_back("ClearMemory");
        }
    }
    host::Host& m_host;
    size_t m_seen = 0;
    std::vector<std::string> m_events;
};

long long Frame() {
    return host::Host::Current().Time().frameCount;
}

// A scene object whose every hook is noted; a preload-free BaseScene.
class NotingScene : public BaseScene {
public:
    NotingScene(std::string name, std::string resScene, Timeline& timeline)
        : BaseScene(std::move(name), std::move(resScene)), m_timeline(timeline) {}
    // The asynchronous hooks note the frame they start on and then take one frame each, which lets
    // a test measure the distance between them. The plain hooks below belong to the synchronous
    // switch.
    host::Routine InitSceneAsy() override {
        m_timeline.Note(SceneName() + ".InitSceneAsy@" + std::to_string(Frame()));
        // Throws after the note and before the first wait, so the timeline still shows that the
        // set-up was entered.
        if (failInit) throw std::runtime_error("set-up failure");
        co_await host::WaitNextFrame{};
    }
    host::Routine CompleteAsy() override {
        m_timeline.Note(SceneName() + ".CompleteAsy@" + std::to_string(Frame()));
        co_await host::WaitNextFrame{};
    }
    void InitScene() override { m_timeline.Note(SceneName() + ".InitScene"); }
    void Complete() override { m_timeline.Note(SceneName() + ".Complete"); }
    void UnLoad() override {
        BaseScene::UnLoad();
        m_timeline.Note(SceneName() + ".UnLoad");
    }
    bool failInit = false;

private:
    Timeline& m_timeline;
};

class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameWork::UIHelper::ResetCircleView();
        auto& h = driver.Host();
        for (const char* name : {"HostA", "HostB", "Other"})
            h.RegisterScene(name, {{"objects", {{{"name", std::string(name) + "Root"}}}}});
        app = h.CreateObject("App");
        // The manager lives on this object. A single-mode load would otherwise destroy it together
        // with the scene being left.
        h.DontDestroyOnLoad(app.get());
        scenes = app->AddComponent<SceneManager>();
        SceneManager::SetInstance(scenes.get());
        scenes->StartRoutine(scenes->Init());
        // Hooks the manager to the host's scene-loaded notice. One call is enough: a second one
        // doubles the notice, as a test below shows.
        scenes->RegisterSceneChangeEvent();
        a = Add("A", "HostA");
        b = Add("B", "HostB");
        scenes->AddSceneProgressListener([this](float p) { timeline.Note("progress " + Text(p)); });
        scenes->AddLoadSceneBeginListener([this] { timeline.Note("begin"); });
        scenes->AddLoadSceneCompleteListener([this] { timeline.Note("complete"); });
        onLoad = std::make_shared<FrameWork::CommonCShaperCallFun>(
            [this](const std::any& v) { timeline.Note("MSG " + std::any_cast<std::string>(v)); });
        scenes->RegisterMsg(SceneManager::MSG_SCENEONLOAD, onLoad);
    }
    // The instance is a global pointer to a manager owned by this fixture, so it is cleared before
    // the fixture goes away.
    void TearDown() override { SceneManager::SetInstance(nullptr); }

    std::shared_ptr<NotingScene> Add(const std::string& name, const std::string& res) {
        auto scene = std::make_shared<NotingScene>(name, res, timeline);
        scenes->AddSceneInfo(scene);
        return scene;
    }
    static std::string Text(float p) {
        char text[32];
        // Six digits hide the float error: 0.6f prints as "0.6", not 0.60000002, and 1.0f prints
        // as "1".
        std::snprintf(text, sizeof text, "%.6g", p);
        return text;
    }
    // Pumps the host (the application object is not here, so the manager's
    // frame step is driven by hand, as the application object would).
    void Pump(int frames) {
        for (int i = 0; i < frames; ++i) {
            // The manager steps before the host frame, so host progress made in one frame is
            // reported at the start of the next pump.
            scenes->InUpdate(1.0f / 30);
            driver.PumpFrames(1);
        }
    }
    // Idle means that no switch is running and no routine is left on the host. After maxFrames it
    // gives up silently, so the tests check the state themselves.
    void PumpUntilIdle(int maxFrames = 30) {
        for (int i = 0; i < maxFrames && (scenes->IsLoading() || driver.Host().RoutineCount() > 0); ++i)
            Pump(1);
    }
    void SwitchTo(const std::string& name) {
        scenes->LoadSceneAsy(name);
        PumpUntilIdle();
        // Two more frames let the manager's step report the last progress value after the switch
        // itself has ended.
        Pump(2);
    }

    // The order of these members matters: timeline is built from driver.Host(), so driver must be
    // declared before it.
    testsupport::HostDriver driver{"scenes"};
    testsupport::LogCapture logs;
    Timeline timeline{driver.Host()};
    host::ObjectPtr app;
    std::shared_ptr<SceneManager> scenes;
    std::shared_ptr<NotingScene> a;
    std::shared_ptr<NotingScene> b;
    std::shared_ptr<FrameWork::BaseCommonCallFun> onLoad;
};

TEST_F(SceneManagerTest, AsynchronousSwitchRunsItsStepsInOrder) {
    SwitchTo("A");
    // A real copy, because the Clear below empties the list the timeline holds.
    auto first = timeline.Events();
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first[0], "progress 0");  // the first switch starts from nothing
    EXPECT_EQ(first[1], "begin");
    timeline.Clear();

    scenes->LoadSceneAsy("B");
    EXPECT_TRUE(scenes->IsLoading());
    Pump(1);
    PumpUntilIdle();
    const long long idleAt = Frame();
    Pump(2);
    auto events = timeline.Events();
    // The host part is still at 1 from the first switch: 0.6 before the new load reports.
    ASSERT_GE(events.size(), 9u) << testing::PrintToString(events);
    EXPECT_EQ(events[0], "progress 0.6");
    EXPECT_EQ(events[1], "begin");
    EXPECT_EQ(events[2], "indicator show:LoadSceneAsyCor");
    EXPECT_EQ(events[3], "host load HostB");
    std::vector<std::string> chain;
    // Progress, completion and the host's own scene record come at times of their own, so they are
    // left out. What stays is the fixed chain: begin, indicator and host load at 0 to 2, then the
    // six steps checked below.
    for (const auto& e : events)
        if (e.rfind("progress", 0) != 0 && e != "complete" && e.rfind("host scene", 0) != 0)
            chain.push_back(e);
    ASSERT_EQ(chain.size(), 9u) << testing::PrintToString(chain);
    EXPECT_EQ(chain[3], "MSG B");
    EXPECT_EQ(chain[4], "A.UnLoad");
    // Only the part before the frame number is compared, since that number depends on how long the
    // load took.
    EXPECT_EQ(chain[5].rfind("B.InitSceneAsy@", 0), 0u);
    EXPECT_EQ(chain[6], "indicator hide:LoadSceneAsyCor");
    EXPECT_EQ(chain[7].rfind("B.CompleteAsy@", 0), 0u);
    EXPECT_EQ(chain[8], "ClearMemory");
    // The set-up's own frame, then one frame before the indicator goes.
    const long long initAt = std::stoll(chain[5].substr(chain[5].find('@') + 1));
    const long long completeAt = std::stoll(chain[7].substr(chain[7].find('@') + 1));
    // If InitSceneAsy starts on frame 40, CompleteAsy starts on frame 42.
    EXPECT_EQ(completeAt - initAt, 2);
    EXPECT_LE(idleAt, completeAt + 1);
    EXPECT_EQ(scenes->CurScenes(), (std::vector<std::shared_ptr<BaseScene>>{b}));
    EXPECT_FALSE(FrameWork::UIHelper::CircleViewShown());
}

TEST_F(SceneManagerTest, ASecondRequestInTheSameFrameIsDropped) {
    scenes->LoadSceneAsy("A");
    // Dropped, not queued: after the first switch has finished there has been one begin and one
    // host load, and the name is still "A".
    scenes->LoadSceneAsy("B");
    PumpUntilIdle();
    const auto& events = timeline.Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "begin"), 1);
    EXPECT_EQ(driver.Host().Records().Count("scene.loadAsync"), 1u);
    EXPECT_EQ(scenes->LoadSceneName, "A");
    EXPECT_FALSE(scenes->IsLoading());
}

TEST_F(SceneManagerTest, ProgressWeighsTheHostAndTheScriptsAndCompletesOnlyAtBothOne) {
    // 0.6f lies slightly above 0.6, so 1 - 0.6f comes out one step below 0.4f, whose bits are
    // 0x3ECCCCCD. The comparison pins the weight exactly, where a decimal one could hide the
    // difference.
    EXPECT_EQ(0x3ECCCCCCu, std::bit_cast<uint32_t>(1.0f - SceneManager::sceneProgressWeight));
    // The host's part weighs 0.6 and the scripts' part 0.4: 0.5 * 0.6 + 0.25 * 0.4 = 0.3 + 0.1.
    EXPECT_EQ(SceneManager::CombinedProgress(0.5f, 0.25f), 0.4f);
    EXPECT_EQ(SceneManager::CombinedProgress(1.0f, 1.0f), 1.0f);
    // Just short of 1 must not round up to 1, because completion is reported when the sum reaches
    // 1.
    EXPECT_LT(SceneManager::CombinedProgress(1.0f, 0.999999f), 1.0f);

    SwitchTo("A");
    const auto& first = timeline.Events();
    EXPECT_EQ(std::count(first.begin(), first.end(), "complete"), 0);  // the scripts' part is still 0
    timeline.Clear();
    // The host part is already 1, so this gives 0.6 + 0.5 * 0.4 = 0.8, and the later 1.0 gives 1
    // and with it "complete".
    scenes->SetResProgress(0.5f);
    scenes->SetResProgress(0.5f);  // no change, no report
    scenes->SetResProgress(1.0f);
    EXPECT_EQ(timeline.Events(), (std::vector<std::string>{"progress 0.8", "progress 1", "complete"}));
    timeline.Clear();
    // Resets only the scripts' part. The host part stays at 1, so the sum falls back to 0.6 and
    // the drop is reported as well.
    scenes->ResetSceneProgress();
    EXPECT_EQ(timeline.Events(), (std::vector<std::string>{"progress 0.6"}));
}

TEST_F(SceneManagerTest, HostProgressIsReportedOncePerChange) {
    scenes->LoadSceneAsy("A");
    Pump(8);
    std::vector<std::string> progress;
    for (const auto& e : timeline.Events())
        if (e.rfind("progress", 0) == 0) progress.push_back(e);
    // 0 at the start, then the host's 0.45 and 1 (its 0.9 lasts no frame), each scaled by 0.6.
    EXPECT_EQ(progress, (std::vector<std::string>{"progress 0", "progress 0.27", "progress 0.6"}));
}

TEST_F(SceneManagerTest, SynchronousSwitchHasNoBeginProgressOrIndicator) {
    EXPECT_TRUE(scenes->LoadScene("A"));
    EXPECT_FALSE(scenes->IsLoading());
    // All of it happens inside the call, with no frame pumped. Nothing is unloaded on the first
    // switch; on the next one the old object goes after the message and before the new one's
    // set-up.
    EXPECT_EQ(timeline.Events(), (std::vector<std::string>{"host scene HostA", "MSG A", "A.InitScene",
                                                           "A.Complete", "ClearMemory"}));
    timeline.Clear();
    EXPECT_TRUE(scenes->LoadScene("B"));
    EXPECT_EQ(timeline.Events(), (std::vector<std::string>{"host scene HostB", "MSG B", "A.UnLoad",
                                                           "B.InitScene", "B.Complete", "ClearMemory"}));
    EXPECT_FALSE(scenes->LoadScene("nowhere"));

    // While an asynchronous switch runs, the synchronous one answers false.
    scenes->LoadSceneAsy("A");
    EXPECT_TRUE(scenes->IsLoading());
    EXPECT_FALSE(scenes->LoadScene("B"));
    PumpUntilIdle();
    EXPECT_TRUE(scenes->LoadScene("B"));
}

TEST_F(SceneManagerTest, SwitchingToTheSceneTheHostShowsLoadsNothing) {
    // A second scene object over the same host scene as "A", so switching between them changes the
    // objects but needs no host load.
    auto a2 = Add("A2", "HostA");
    SwitchTo("A");
    timeline.Clear();
    const size_t loads = driver.Host().Records().Count("scene.loadAsync");
    scenes->LoadSceneAsy("A2");
    PumpUntilIdle();
    EXPECT_EQ(driver.Host().Records().Count("scene.loadAsync"), loads);
    const auto& events = timeline.Events();
    EXPECT_NE(std::find(events.begin(), events.end(), "A.UnLoad"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "MSG A2"), events.end());
    // 1 * 0.6 + 0 * 0.4, as the scripts have not reported any progress.
    EXPECT_EQ(scenes->GetProgress(), 0.6f);  // the host part is 1 at once
    EXPECT_EQ(scenes->CurScenes(), (std::vector<std::shared_ptr<BaseScene>>{a2}));
}

TEST_F(SceneManagerTest, AHostSceneThatCannotLoadEndsTheSwitch) {
    auto lost = Add("Lost", "NoSuchHostScene");
    scenes->LoadSceneAsy("Lost");
    // No frame was pumped: the unknown host scene is noticed inside the request, and the loading
    // state and the indicator are both taken back before it returns.
    EXPECT_FALSE(scenes->IsLoading());
    EXPECT_EQ(FrameWork::UIHelper::CircleViewCount(SceneManager::LoadingTag), 0);
    const auto& events = timeline.Events();
    EXPECT_NE(std::find(events.begin(), events.end(), "indicator hide:LoadSceneAsyCor"), events.end());
    EXPECT_TRUE(logs.Contains("Failed to switch to the scene 'Lost'"));
    EXPECT_FALSE(scenes->LoadScene("Lost"));
    EXPECT_FALSE(scenes->IsLoading());

    // A scene that is known but fails while being built ends the same way.
    driver.Host().RegisterScene("Broken", {{"objects", "not a list"}});
    Add("Broken", "Broken");
    scenes->LoadSceneAsy("Broken");
    PumpUntilIdle();
    EXPECT_FALSE(scenes->IsLoading());

    // Later switches go through.
    SwitchTo("A");
    EXPECT_EQ(scenes->CurScenes(), (std::vector<std::shared_ptr<BaseScene>>{a}));
}

TEST_F(SceneManagerTest, OnlyTheAwaitedSceneMovesASwitchOn) {
    SwitchTo("A");
    timeline.Clear();
    // Another system loads scenes of its own: the scene objects stay.
    ASSERT_TRUE(driver.Host().LoadScene("Other", host::LoadSceneMode::Additive));
    // HostA is even the host scene behind "A", yet with no switch waiting for it the notice sends
    // no message and unloads nothing.
    ASSERT_TRUE(driver.Host().LoadScene("HostA", host::LoadSceneMode::Additive));
    Pump(3);
    EXPECT_EQ(timeline.Events(), (std::vector<std::string>{"host scene Other", "host scene HostA"}));
    EXPECT_EQ(scenes->CurScenes(), (std::vector<std::shared_ptr<BaseScene>>{a}));
}

TEST_F(SceneManagerTest, EachRegistrationOfTheHookRunsTheNoticeAgain) {
    // SetUp registered the hook once already. Registrations are not merged, so one loaded scene
    // now sends its message twice.
    scenes->RegisterSceneChangeEvent();
    scenes->LoadSceneAsy("A");
    PumpUntilIdle();
    const auto& events = timeline.Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "MSG A"), 2);
}

TEST_F(SceneManagerTest, TheSceneHeldInCurSenceIsNotSwitchedTo) {
    // Set by hand, with no switch made. Both this name and an unknown one are turned away before
    // the first event, so not even "begin" is noted.
    scenes->CurSence = "A";
    scenes->LoadSceneAsy("A");
    scenes->LoadSceneAsy("nowhere");
    EXPECT_TRUE(timeline.Events().empty());
    EXPECT_FALSE(scenes->IsLoading());
}

TEST_F(SceneManagerTest, AdditiveSwitchesKeepTheEarlierObjectsUntilTheNextSingleOne) {
    SwitchTo("A");
    // Additive mode adds b behind a without unloading a, and this order is the order in which they
    // are unloaded later.
    scenes->LoadSceneAsy("B", {}, host::LoadSceneMode::Additive);
    PumpUntilIdle();
    EXPECT_EQ(scenes->CurScenes(), (std::vector<std::shared_ptr<BaseScene>>{a, b}));
    timeline.Clear();
    auto c = Add("C", "Other");
    scenes->LoadSceneAsy("C");
    PumpUntilIdle();
    const auto& events = timeline.Events();
    auto unloadA = std::find(events.begin(), events.end(), "A.UnLoad");
    auto unloadB = std::find(events.begin(), events.end(), "B.UnLoad");
    ASSERT_NE(unloadA, events.end());
    // The single-mode switch unloads all held objects one after another with nothing in between,
    // the oldest first.
    EXPECT_EQ(unloadB, unloadA + 1);
    EXPECT_EQ(scenes->CurScenes(), (std::vector<std::shared_ptr<BaseScene>>{c}));
}

TEST_F(SceneManagerTest, UnloadingOneSceneLeavesTheSwitchAlone) {
    EXPECT_FALSE(scenes->UnLoadScene("nowhere"));
    SwitchTo("A");
    timeline.Clear();
    EXPECT_TRUE(scenes->UnLoadScene("A"));
    Pump(3);
    // Unloading is no switch: there is no begin, progress, indicator or message, and just the
    // object's own hook and the memory clean-up run. The host scene goes too, as the null lookup
    // below shows.
    EXPECT_EQ(timeline.Events(), (std::vector<std::string>{"A.UnLoad", "ClearMemory"}));
    EXPECT_TRUE(scenes->CurScenes().empty());
    EXPECT_EQ(driver.Host().GetSceneByName("HostA"), nullptr);
    EXPECT_FALSE(scenes->IsLoading());
}

TEST_F(SceneManagerTest, RegistryFindsTheFirstOfTwoObjectsOfOneName) {
    // The second object is accepted under the same name, but a lookup stops at the first match and
    // so never reaches it. Names are matched with case, so "a" finds nothing.
    auto second = Add("A", "HostB");
    EXPECT_EQ(scenes->GetSceneInfo("A"), a);
    EXPECT_EQ(scenes->GetSceneInfo("a"), nullptr);
}

TEST_F(SceneManagerTest, AFailingSetUpStillFreesTheNextSwitch) {
    a->failInit = true;
    scenes->LoadSceneAsy("A");
    PumpUntilIdle();
    // The exception ends the set-up routine and is logged by the host. The loading state has to be
    // released all the same, or every later switch would be dropped.
    EXPECT_FALSE(scenes->IsLoading());
    EXPECT_TRUE(driver.LogContains("set-up failure"));
    SwitchTo("B");
    EXPECT_EQ(scenes->CurScenes(), (std::vector<std::shared_ptr<BaseScene>>{b}));
}

TEST_F(SceneManagerTest, RemovingANativeListenerTakesItsLastOccurrence) {
    // A static pointer lets the lambda below work without captures. Only such a lambda converts to
    // a plain function pointer, and function pointers can be compared, which removal depends on.
    static std::vector<std::string>* seen = nullptr;
    std::vector<std::string> calls;
    seen = &calls;
    void (*plain)(float) = [](float) { seen->push_back("plain"); };
    scenes->AddSceneProgressListener(plain);
    scenes->AddSceneProgressListener(plain);
    scenes->RemoveSceneProgressListener(plain);
    scenes->SetResProgress(0.5f);
    // Two were added and one removed, so exactly one call must remain; removing by value does not
    // take out both.
    EXPECT_EQ(calls, (std::vector<std::string>{"plain"}));
    seen = nullptr;
}

// The waiters a routine yields on.
class WaiterTest : public ::testing::Test {
protected:
    testsupport::HostDriver driver{"waiters"};
};

TEST_F(WaiterTest, FrameCountResumesThatManyFramesLater) {
    auto owner = driver.Host().CreateObject("Owner")->AddComponent<host::Component>();
    // 0 and -2 do not wait at all: the routine runs on in the frame it was started in. 1 and 3
    // resume after that many frames.
    for (int n : {0, 1, 3, -2}) {
        SCOPED_TRACE(n);
        // Stays at -1 if the routine never gets past its wait, which makes the difference below
        // negative and fails every case.
        long long resumed = -1;
        const long long start = driver.Host().Time().frameCount;
        // The values come in as parameters because a coroutine keeps those in its own frame.
        // Captures would live in the lambda object, which is gone after this statement while the
        // routine still waits.
        owner->StartRoutine([](int count, long long& at) -> host::Routine {
            co_await FrameWork::WaitForFrameCount::Frames(count);
            at = host::Host::Current().Time().frameCount;
        }(n, resumed));
        // Five frames are enough for the longest wait, 3, with room to show a late resume.
        driver.PumpFrames(5);
        EXPECT_EQ(resumed - start, std::max(n, 0));
    }
}

TEST_F(WaiterTest, CompletaWaitsUntilItsFlagIsSet) {
    auto owner = driver.Host().CreateObject("Owner")->AddComponent<host::Component>();
    auto waiter = std::make_shared<FrameWork::WaitForCompleta>();
    bool done = false;
    // The pointer is taken by value, so the routine shares ownership of the waiter for as long as
    // it waits.
    owner->StartRoutine([](std::shared_ptr<FrameWork::WaitForCompleta> w, bool& flag) -> host::Routine {
        co_await std::shared_ptr<host::Waiter>(w);
        flag = true;
    }(waiter, done));
    // Twenty frames without the flag show that the wait has no time limit of its own within that
    // span. Once the flag is set, a single frame is enough to resume.
    driver.PumpFrames(20);
    EXPECT_FALSE(done);
    waiter->Complete = true;
    driver.PumpFrames(1);
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace apptest
