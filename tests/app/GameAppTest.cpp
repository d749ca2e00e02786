#include <gtest/gtest.h>

#include <any>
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

namespace apptest {
namespace {

using FrameWork::GameApp;

std::vector<std::string>* g_calls = nullptr;

void Note(const std::string& call) {
    if (g_calls) g_calls->push_back(call);
}

// A manager that notes every call it gets and can be told to fail.
class Probe : public FrameWork::IBaseManager {
public:
    explicit Probe(std::string name) : m_name(std::move(name)) {}
    host::Routine Init() override {
        Note(m_name + ".Init");
        co_await host::WaitNextFrame{};
    }
    void InUpdate(float) override {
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

class RecordingLuaApp : public FrameWork::LuaApp {
public:
    void ConfigLuaVM() override {}
    void OnFront() override { Note("lua.OnFront"); }
    void OnBack() override { Note("lua.OnBack"); }
    void OnExit() override { Note("lua.OnExit"); }
    void OnProductItemDone() override { Note("lua.OnProductItemDone"); }
};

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
            initSeenDuringFinish = initSeenDuringFinish || GameApp::Instance()->GameAppInit();
            co_await host::WaitNextFrame{};
        }
        Note("delegate.finish.end");
    }
    std::vector<float> progress;
    int finishFrames = 3;
    bool initSeenDuringFinish = false;
};

class GameAppTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        g_calls = &calls;
        FrameWork::GameConfig::_Config = std::make_shared<FrameWork::FrameWorkConfig>();
        app = Host().CreateObject("App")->AddComponent<GameApp>();
    }
    void TearDown() override {
        app.reset();
        AppFixture::TearDown();
        g_calls = nullptr;
    }
    std::shared_ptr<Probe> AddProbe(const std::string& name) {
        auto probe = std::make_shared<Probe>(name);
        app->AddManager(probe);
        return probe;
    }
    std::vector<std::string> CallsOf(const std::string& suffix) const {
        std::vector<std::string> out;
        for (auto& c : calls)
            if (c.size() >= suffix.size() && c.compare(c.size() - suffix.size(), suffix.size(), suffix) == 0)
                out.push_back(c);
        return out;
    }
    std::shared_ptr<GameApp> app;
    std::vector<std::string> calls;
};

TEST_F(GameAppTest, ProgressReachesTheDelegateAsEachStepAddsIt) {
    FrameWork::AssetBundleRouting::Instance().standInPackageCount = 2;
    auto recorder = std::make_shared<RecordingDelegate>();
    app->AppDelegate = recorder;
    app->InitApp(std::make_shared<Lumara::LuaGameApp>());
    ASSERT_TRUE(PumpUntilInit());
    const std::vector<float> expected{0.0f, 0.05f, 0.15f, 0.17f, 0.19f, 0.29f, 0.39f, 0.5f};
    ASSERT_EQ(recorder->progress.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(recorder->progress[i], expected[i], 1e-6) << i;
    EXPECT_EQ(recorder->progress.back(), 0.5f);
}

TEST_F(GameAppTest, ProgressNeverPassesHalfWhateverTheCatalogueAdds) {
    FrameWork::AssetBundleRouting::Instance().standInPackageCount = 30;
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
    calls.clear();
    driver->ClearLogs();
    driver->PumpFrames(2);
    EXPECT_EQ(CallsOf(".InUpdate"), (std::vector<std::string>{"A.InUpdate", "B.InUpdate", "C.InUpdate",
                                                              "A.InUpdate", "B.InUpdate", "C.InUpdate"}));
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
    EXPECT_EQ(calls, (std::vector<std::string>{"lua.OnExit", "C.Exit", "B.Exit", "A.Exit"}));
    EXPECT_TRUE(driver->LogContains("Failed to run Exit of 'Probe': B exit failure."));
    calls.clear();
    app->Exit();
    EXPECT_EQ(calls, std::vector<std::string>{"lua.OnExit"});
    driver->PumpFrames(1);
    EXPECT_TRUE(CallsOf(".InUpdate").empty());
}

TEST_F(GameAppTest, CrossThreadFiresAllRunBeforeTheFirstManagerOfTheStep) {
    FrameWork::CommonEventSet set;
    const auto mainThread = std::this_thread::get_id();
    long long fired = 0;
    bool onMain = true;
    set.RegisterMsg("RESULT", std::make_shared<FrameWork::CommonCShaperCallFun>([&](const std::any&) {
                        ++fired;
                        onMain = onMain && std::this_thread::get_id() == mainThread;
                    }));
    long long seenByFirstManager = -1;
    AddProbe("First")->onUpdate = [&] {
        if (seenByFirstManager < 0) seenByFirstManager = fired;
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t)
        workers.emplace_back([&set] {
            for (int i = 0; i < 10000; ++i) set.FireMsgThread("RESULT", i);
        });
    for (auto& w : workers) w.join();
    EXPECT_EQ(fired, 0);
    driver->PumpFrames(1);
    EXPECT_EQ(seenByFirstManager, 80000);
    EXPECT_TRUE(onMain);
}

TEST_F(GameAppTest, PauseAndResumeBeforeAndAfterTheScriptingObject) {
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
    EXPECT_EQ(Host().Records().Count("notification", "CleanAll"), 1u);
    Host().SetPaused(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"lua.OnBack", "lua.OnFront"}));
    EXPECT_EQ(Host().Records().Count("notification", "CleanAll"), 2u);
    app->OnProductItemDone();
    EXPECT_EQ(calls.back(), "lua.OnProductItemDone");
}

}  // namespace
}  // namespace apptest
