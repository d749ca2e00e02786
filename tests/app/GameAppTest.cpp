/*
 * Tests the application object's life from start-up through frames, pause and reset to exit. Probe
 * managers, a recording scripting object and a recording delegate write each call into one shared
 * list, so the order across all of them can be compared as a whole. TestApp replaces the catalogue
 * step with one whose length, progress and failure the test chooses, while the rest of the
 * start-up is the real one. The fixture puts a configuration and the application object in place
 * before each test; the test then adds managers or calls InitApp, and pumps frames to move the
 * routines on.
 */
#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <optional>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "AppFixture.h"
#include "app/LuaGameApp.h"
#include "framework/CommonCShaperCallFun.h"
#include "framework/CommonEventSet.h"
#include "framework/FrameWorkConfig.h"
#include "framework/PathTool.h"
#include "platform/host/Preferences.h"

namespace apptest {
namespace {

using FrameWork::GameApp;

// Points at the running fixture's list and is null between tests, when Note drops what it is
// given.
std::vector<std::string>* g_calls = nullptr;

void Note(const std::string& call) {
    if (g_calls) g_calls->push_back(call);
}

// The frame number goes into the Init notes, which lets a test see in which frame a routine
// started and ended.
long long Frame() {
    return host::Host::Current().Time().frameCount;
}

// A manager that notes every call it gets and can be told to fail.
class Probe : public FrameWork::IBaseManager {
public:
    explicit Probe(std::string name) : m_name(std::move(name)) {}
    host::Routine Init() override {
        Note(m_name + ".Init@" + std::to_string(Frame()));
        // The wait splits Init over two frames, so a test can see whether the next manager's Init
        // waits for this one to end.
        co_await host::WaitNextFrame{};
        Note(m_name + ".Init.end@" + std::to_string(Frame()));
    }
    void InUpdate(float) override {
        // The note is written before the callback and the throw, so a failing call still appears
        // in the list.
        Note(m_name + ".InUpdate");
        if (onUpdate) onUpdate();
        if (throwInUpdate) throw std::runtime_error(m_name + " update failure");
    }
    void Exit() override {
        Note(m_name + ".Exit");
        if (throwInExit) throw std::runtime_error(m_name + " exit failure");
    }
    void Reset() override { Note(m_name + ".Reset"); }
    std::function<void()> onUpdate;
    bool throwInUpdate = false;
    bool throwInExit = false;

private:
    std::string m_name;
};

// Stands in for the scripting object where a test compares its calls. ConfigLuaVM does nothing, so
// this class sets up no Lua itself.
class RecordingLuaApp : public FrameWork::LuaApp {
public:
    void ConfigLuaVM() override {}
    void OnFront() override { Note("lua.OnFront"); }
    void OnBack() override { Note("lua.OnBack"); }
    void OnExit() override { Note("lua.OnExit"); }
    void OnProductItemDone() override { Note("lua.OnProductItemDone"); }
};

// Keeps every progress value in the order received and stretches the finish step over finishFrames
// frames, to give an early "initialised" flag time to show.
class RecordingDelegate : public FrameWork::IGameAppDelegate {
public:
    void OnFrameWorkInitProcess(float value) override { progress.push_back(value); }
    host::Routine OnBeginFrameWorkInit() override {
        Note("delegate.begin");
        co_await host::WaitNextFrame{};
    }
    host::Routine OnFinishFrameWorkInit() override {
        Note("delegate.finish");
        for (int i = 0; i < finishFrames; ++i) {
            // Sampled in each frame of the step and never set back, so a single early sight of the
            // flag is enough to fail the test.
            initSeenDuringFinish = initSeenDuringFinish || GameApp::Instance()->GameAppInit();
            co_await host::WaitNextFrame{};
        }
        Note("delegate.finish.end");
    }
    std::vector<float> progress;
    int finishFrames = 3;
    bool initSeenDuringFinish = false;
};

// The application object over a stand-in catalogue: one frame, then +0.1
// for the split-package configuration (or its failure), then one frame and
// +0.02 per package, as the catalogue start reports them.
class TestApp : public GameApp {
public:
    int packages = 0;
    bool catalogueFails = false;
    int catalogueRuns = 0;

    // Starts the manager routine without InitApp, so the probes already added are initialised with
    // no catalogue step or delegate before them.
    void RunManagerInits() { StartRoutine(AsyInitManagers(), "AsyInitManagers"); }

protected:
    host::Routine AsyInitCatalogue(std::function<void(float)> onProcess) override {
        ++catalogueRuns;
        co_await host::WaitNextFrame{};
        // Thrown before any progress is reported, so a failed start keeps the value it had when
        // this step began.
        if (catalogueFails) throw std::runtime_error("LoadSplitConfig Exception");
        onProcess(0.1f);
        co_await host::WaitNextFrame{};
        for (int i = 0; i < packages; ++i) {
            onProcess(0.02f);
            co_await host::WaitNextFrame{};
        }
    }
};

class GameAppTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Set before the application object exists, so that no call made from then on is lost.
        g_calls = &calls;
        MakeApp();
    }
    // The configuration and the application object of a new start.
    void MakeApp(const std::string& packVersion = "2.0.0") {
        // The configuration must be in place before the paths are initialised from it. PackVersion
        // is what the first-install tests compare with the stored key.
        auto config = std::make_shared<FrameWork::FrameWorkConfig>();
        config->PackVersion = packVersion;
        config->VersionDataFileName = GameContent::ConfigFields()["VersionDataFileName"];
        FrameWork::GameConfig::_Config = config;
        // The catalogue that a reset reloads is the packed one.
        FrameWork::PathTool::InitPathTool(*config);
        app = Host().CreateObject("App")->AddComponent<TestApp>();
    }
    void TearDown() override {
        // The fixture's reference goes first and the host after it. The call list is detached
        // last, because tearing down the host may still reach objects that write notes.
        app.reset();
        AppFixture::TearDown();
        g_calls = nullptr;
    }
    std::shared_ptr<Probe> AddProbe(const std::string& name) {
        auto probe = std::make_shared<Probe>(name);
        app->AddManager(probe);
        return probe;
    }
    // Matches the end of a note, so ".InUpdate" picks out that call for every probe. Init notes
    // end in a frame number and would not match ".Init".
    std::vector<std::string> CallsOf(const std::string& suffix) const {
        std::vector<std::string> out;
        for (auto& c : calls)
            if (c.size() >= suffix.size() && c.compare(c.size() - suffix.size(), suffix.size(), suffix) == 0)
                out.push_back(c);
        return out;
    }
    std::shared_ptr<TestApp> app;
    std::vector<std::string> calls;
};

TEST_F(GameAppTest, ProgressReachesTheDelegateAsEachStepAddsIt) {
    app->packages = 2;
    auto recorder = std::make_shared<RecordingDelegate>();
    app->AppDelegate = recorder;
    app->InitApp(std::make_shared<Lumara::LuaGameApp>());
    ASSERT_TRUE(PumpUntilInit());
    // The start gives 0 and then 0.05. The catalogue adds 0.1 and twice 0.02, which makes 0.15,
    // 0.17 and 0.19. Two further steps of 0.1 lead to 0.39, and the end goes straight to 0.5
    // instead of adding another 0.1.
    const std::vector<float> expected{0.0f, 0.05f, 0.15f, 0.17f, 0.19f, 0.29f, 0.39f, 0.5f};
    ASSERT_EQ(recorder->progress.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(recorder->progress[i], expected[i], 1e-6) << i;
    EXPECT_EQ(recorder->progress.back(), 0.5f);
}

TEST_F(GameAppTest, ProgressNeverPassesHalfWhateverTheCatalogueAdds) {
    // Thirty packages add 0.6 to the 0.15 reached before them, which would make 0.75 without the
    // limit. The values must also never fall, so holding at the limit is allowed but dropping back
    // is not.
    app->packages = 30;
    auto recorder = std::make_shared<RecordingDelegate>();
    app->AppDelegate = recorder;
    app->InitApp(std::make_shared<Lumara::LuaGameApp>());
    ASSERT_TRUE(PumpUntilInit(300));
    for (size_t i = 0; i < recorder->progress.size(); ++i) {
        EXPECT_LE(recorder->progress[i], 0.5f);
        if (i > 0) {
            EXPECT_GE(recorder->progress[i], recorder->progress[i - 1]);
        }
    }
    EXPECT_EQ(recorder->progress.back(), 0.5f);
}

TEST_F(GameAppTest, FrameworkCountsAsUpOnlyOnceTheFinishStepEnded) {
    auto recorder = std::make_shared<RecordingDelegate>();
    app->AppDelegate = recorder;
    app->InitApp(std::make_shared<Lumara::LuaGameApp>());
    EXPECT_EQ(calls, std::vector<std::string>{"delegate.begin"});  // the first step runs inside InitApp
    ASSERT_TRUE(PumpUntilInit());
    EXPECT_FALSE(recorder->initSeenDuringFinish);
    EXPECT_EQ(calls.back(), "delegate.finish.end");
}

TEST_F(GameAppTest, WithoutDelegateTheStartUpStillCompletes) {
    app->InitApp(std::make_shared<Lumara::LuaGameApp>());
    ASSERT_TRUE(PumpUntilInit());
    EXPECT_EQ(app->ProcessValue(), 0.5f);
}

TEST_F(GameAppTest, FrameCallsEveryManagerInRegistrationOrderAndTakesLateRegistrations) {
    auto a = AddProbe("A");
    AddProbe("B");
    bool added = false;
    // A registers the new manager while the frame's loop is running. The loop must cope with its
    // list growing and reach the newcomer in the same frame, after B.
    a->onUpdate = [&] {
        if (!added) AddProbe("Late");
        added = true;
    };
    driver->PumpFrames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"A.InUpdate", "B.InUpdate", "Late.InUpdate"}));
}

TEST_F(GameAppTest, FailingInUpdateIsReportedAndTheLaterManagersStillRun) {
    AddProbe("A");
    AddProbe("B")->throwInUpdate = true;
    AddProbe("C");
    app->InitApp(std::make_shared<RecordingLuaApp>());  // installs the log hook
    // Start-up has already produced calls and log lines; clearing both leaves just those of the
    // two frames counted below.
    calls.clear();
    driver->ClearLogs();
    driver->PumpFrames(2);
    EXPECT_EQ(CallsOf(".InUpdate"), (std::vector<std::string>{"A.InUpdate", "B.InUpdate", "C.InUpdate",
                                                              "A.InUpdate", "B.InUpdate", "C.InUpdate"}));
    // B fails once in each of the two frames, so a failure neither removes the manager nor mutes
    // later reports. The message names the type, Probe, and only the exception text tells which
    // probe it was.
    EXPECT_EQ(driver->CountLogs(host::LogType::Exception), 2u);
    EXPECT_TRUE(driver->LogContains("Failed to run InUpdate of 'Probe': B update failure."));
    EXPECT_EQ(Host().Records().Count("report", "ReportUMengError"), 2u);
}

TEST_F(GameAppTest, ExitGoesFromTheLastRegisteredToTheFirstOnceEvenWhenOneFails) {
    app->InitApp(std::make_shared<RecordingLuaApp>());
    driver->PumpFrames(1);
    AddProbe("A");
    AddProbe("B")->throwInExit = true;
    AddProbe("C");
    calls.clear();
    Host().Quit();
    // The scripting object leaves first, while the managers still exist; then they go in reverse
    // order, and A is reached although B threw.
    EXPECT_EQ(calls, (std::vector<std::string>{"lua.OnExit", "C.Exit", "B.Exit", "A.Exit"}));
    EXPECT_TRUE(driver->LogContains("Failed to run Exit of 'Probe': B exit failure."));
    calls.clear();
    // A second Exit finds no managers left, so none exits twice, but the scripting object is told
    // again. Later frames update nobody either.
    app->Exit();
    EXPECT_EQ(calls, std::vector<std::string>{"lua.OnExit"});
    driver->PumpFrames(1);
    EXPECT_TRUE(CallsOf(".InUpdate").empty());
}

TEST_F(GameAppTest, CrossThreadFiresAllRunBeforeTheFirstManagerOfTheStep) {
    FrameWork::CommonEventSet set;
    const auto mainThread = std::this_thread::get_id();
    // A plain integer is enough because the handler is expected to run on the main thread alone;
    // onMain checks just that.
    long long fired = 0;
    bool onMain = true;
    set.RegisterMsg("RESULT", std::make_shared<FrameWork::CommonCShaperCallFun>([&](const std::any&) {
                        ++fired;
                        onMain = onMain && std::this_thread::get_id() == mainThread;
                    }));
    long long seenByFirstManager = -1;
    AddProbe("First")->onUpdate = [&] {
        // The start value -1 means "not seen yet", so the count is taken at the first update and
        // not overwritten by later ones.
        if (seenByFirstManager < 0) seenByFirstManager = fired;
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t)
        workers.emplace_back([&set] {
            for (int i = 0; i < 10000; ++i) set.FireMsgThread("RESULT", i);
        });
    // All workers are joined before the frame is pumped, so 8 x 10000 = 80000 messages are waiting
    // by then. None may have been delivered yet, as firing from a thread only queues.
    for (auto& w : workers) w.join();
    EXPECT_EQ(fired, 0);
    driver->PumpFrames(1);
    EXPECT_EQ(seenByFirstManager, 80000);
    EXPECT_TRUE(onMain);
}

TEST_F(GameAppTest, PauseAndResumeBeforeAndAfterTheScriptingObject) {
    // Before InitApp there is no scripting object to tell, yet the notifications are still
    // cleaned, once for the whole pause and resume.
    Host().SetPaused(true);
    Host().SetPaused(false);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Host().Records().Count("notification", "CleanAll"), 1u);
    app->OnProductItemDone();
    EXPECT_TRUE(calls.empty());

    app->InitApp(std::make_shared<RecordingLuaApp>());
    ASSERT_TRUE(PumpUntilInit());
    calls.clear();
    Host().SetPaused(true);
    EXPECT_EQ(calls, std::vector<std::string>{"lua.OnBack"});
    // The count is still 1 after the pause and becomes 2 after the resume, so the cleaning belongs
    // to the resume.
    EXPECT_EQ(Host().Records().Count("notification", "CleanAll"), 1u);
    Host().SetPaused(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"lua.OnBack", "lua.OnFront"}));
    EXPECT_EQ(Host().Records().Count("notification", "CleanAll"), 2u);
    app->OnProductItemDone();
    EXPECT_EQ(calls.back(), "lua.OnProductItemDone");
}

TEST_F(GameAppTest, ManagerInitsRunOneAfterAnotherWhileTheFrameAlreadyUpdatesThem) {
    AddProbe("A");
    AddProbe("B");
    AddProbe("C");
    // Taken before the routine starts, because A's Init runs up to its first wait inside
    // RunManagerInits, in this very frame. Within each later frame the managers are updated before
    // the routines go on: in frame 1 all three update, then A ends and B begins. C ends in frame
    // 3, and frame 4 holds updates alone.
    const long long start = Frame();
    app->RunManagerInits();
    driver->PumpFrames(4);
    auto at = [&](long long offset) { return "@" + std::to_string(start + offset); };
    EXPECT_EQ(calls, (std::vector<std::string>{"A.Init" + at(0),
                                               // the next frame updates all three before any Init ended
                                               "A.InUpdate", "B.InUpdate", "C.InUpdate", "A.Init.end" + at(1),
                                               "B.Init" + at(1), "A.InUpdate", "B.InUpdate", "C.InUpdate",
                                               "B.Init.end" + at(2), "C.Init" + at(2), "A.InUpdate",
                                               "B.InUpdate", "C.InUpdate", "C.Init.end" + at(3), "A.InUpdate",
                                               "B.InUpdate", "C.InUpdate"}));
}

TEST_F(GameAppTest, ResetClearsTheInstallFlagsThenResetsEachManagerInOrderThenReloadsTexts) {
    AddProbe("A");
    AddProbe("B");
    auto& routing = FrameWork::AssetBundleRouting::Instance();
    // Both flags are raised by hand, so finding them false afterwards shows that Reset lowered
    // them.
    routing.FirstInstall = true;
    routing.OverrideInstall = true;
    app->Reset();
    EXPECT_FALSE(routing.FirstInstall);
    EXPECT_FALSE(routing.OverrideInstall);
    EXPECT_EQ(calls, (std::vector<std::string>{"A.Reset", "B.Reset"}));
    EXPECT_EQ(Host().Records().Count("localization", "Reload"), 1u);
    EXPECT_EQ(app->Managers().size(), 2u);  // the restart keeps the registrations
}

// The first-install handling by the stored key: runs once for an absent or
// other key and not for an equal one; the key is the package version after.
TEST_F(GameAppTest, FirstInstallHandlingFollowsTheStoredKey) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        bool firstInstall;
    };
    // The versions are compared for equality, not for order: a newer stored key counts as a first
    // install just as an older one does.
    const Case cases[] = {{"absent", std::nullopt, true},
                          {"older", std::string("1.9.9"), true},
                          {"newer", std::string("2.0.1"), true},
                          {"equal", std::string("2.0.0"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a device of its own. Running the fixture's pair again gives a new folder
        // and host, so the key and download folders of the previous case are gone; the framework's
        // own TearDown then closes the last case.
        TearDown();
        SetUp();
        if (c.stored) {
            Host().Prefs().SetString("GameAPPKey", *c.stored);
            Host().Prefs().Save();
        }
        // Counted after the key was seeded, so the write made by the test itself is not taken for
        // one made by the start-up.
        const size_t keyWrites = Host().Records().Count("pref.set", "GameAPPKey");
        app->InitApp(std::make_shared<Lumara::LuaGameApp>());
        ASSERT_TRUE(PumpUntilInit());
        auto& routing = FrameWork::AssetBundleRouting::Instance();
        EXPECT_EQ(routing.FirstInstall, c.firstInstall);
        EXPECT_EQ(routing.OverrideInstall, c.firstInstall);
        // These folders serve as evidence that the handling ran: they exist after a first install
        // and are absent when the key was equal.
        EXPECT_EQ(std::filesystem::is_directory(FrameWork::PathTool::PlatformDownLoadPath), c.firstInstall);
        EXPECT_EQ(std::filesystem::is_directory(FrameWork::PathTool::TempDownLoadPath()), c.firstInstall);
        EXPECT_EQ(Host().Records().Count("pref.set", "GameAPPKey"), keyWrites + (c.firstInstall ? 1u : 0u));
        Host().Prefs().Reload();  // what the next start reads
        EXPECT_EQ(Host().Prefs().GetString("GameAPPKey"), "2.0.0");
    }
}

TEST_F(GameAppTest, KeyIsStoredOnlyOnceTheCatalogueStartHasGoneThrough) {
    Host().Prefs().SetString("GameAPPKey", "1.0.0");
    Host().Prefs().Save();
    app->catalogueFails = true;
    app->InitApp(std::make_shared<Lumara::LuaGameApp>());
    // The start never completes here, so the pump runs out of its 30 frames and returns false.
    EXPECT_FALSE(PumpUntilInit(30));
    EXPECT_TRUE(driver->LogContains("LoadSplitConfig Exception"));
    EXPECT_EQ(Host().Records().Count("report", "ReportUMengError"), 1u);  // through the log hook
    EXPECT_NEAR(app->ProcessValue(), 0.05f, 1e-6);  // progress stays where the failure left it
    // No manager is registered yet, so registration comes after the catalogue step and a failure
    // there leaves none behind.
    EXPECT_TRUE(app->Managers().empty());
    Host().Prefs().Reload();
    EXPECT_EQ(Host().Prefs().GetString("GameAPPKey"), "1.0.0");

    // The next start of the device runs the first-install handling again.
    app.reset();
    // The routing object outlives the host, so the flag is lowered by hand; finding it true below
    // can then come from the second start alone.
    FrameWork::AssetBundleRouting::Instance().FirstInstall = false;
    // The folder stays the same, so the new host reads the preferences the failed start left, with
    // 1.0.0 still stored. It has no application object, which is why MakeApp follows.
    NewHost();
    MakeApp("2.0.0");
    app->InitApp(std::make_shared<Lumara::LuaGameApp>());
    ASSERT_TRUE(PumpUntilInit());
    EXPECT_TRUE(FrameWork::AssetBundleRouting::Instance().FirstInstall);
    Host().Prefs().Reload();
    EXPECT_EQ(Host().Prefs().GetString("GameAPPKey"), "2.0.0");
}

}  // namespace
}  // namespace apptest
