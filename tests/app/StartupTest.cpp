/*
 * Runs the application's start-up from a first scene on a test host and checks what it leaves
 * behind: configuration, managers, scenes, and the reactions to quitting, reset, log messages and
 * pausing. Start only sets things going, and the remaining work is done in pumped frames, so each
 * test pumps before it checks. Tests that need the finished start-up wait with PumpUntilInit,
 * while the log and pause tests need just one frame. Results are read from the application object,
 * the managers' static instances and the host's records.
 */
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "app/AppStart.h"
#include "app/LumaraApp.h"
#include "app/SceneManager.h"
#include "content/ResManager.h"
#include "framework/TypeNames.h"
#include "render/DeviceManager.h"
#include "script/LuaManager.h"
#include "update/PathWebRequestCenter.h"

namespace apptest {
namespace {

class StartupTest : public AppFixture {
protected:
    // A failed assertion in here leaves only this helper, not the test that called it.
    void Start(const std::string& packVersion = "2.0.0") {
        // The three flags are the reverse of what the first test expects once start-up has run, so
        // values left as the scene gave them would fail there.
        Host().RegisterScene("Launch", FirstScene({{"PackVersion", packVersion},
                                                   {"DebugMode", true},
                                                   {"HotUpdate", false},
                                                   {"NonProfessional", true}}));
        ASSERT_TRUE(FrameWork::AppStart::StartFromFirstScene(Host()));
    }
    // typeid on the reference yields the object's own class, so a manager passed as its interface
    // is still listed under its concrete name.
    static std::string TypeName(const FrameWork::IBaseManager& manager) {
        return FrameWork::TypeNames::Short(typeid(manager));
    }
};

TEST_F(StartupTest, RunsToTheEndWithTheDeviceSetUpAndTheLoginSceneAsCurrent) {
    Start();
    ASSERT_TRUE(PumpUntilInit());
    auto* config = FrameWork::GameConfig::Config();
    EXPECT_FALSE(config->DebugMode);
    EXPECT_TRUE(config->HotUpdate);
    EXPECT_FALSE(config->NonProfessional);
    EXPECT_TRUE(Host().Find("App")->IsPersistent());
    EXPECT_TRUE(Host().App().neverSleep);
    EXPECT_EQ(Host().App().targetFrameRate, 30);
    EXPECT_EQ(App()->ProcessValue(), 0.5f);
    // The login scene's bar ends at the full width once the finish step has run.
    EXPECT_EQ(Host().Find("DefaultLoginPanle")->FindChild("ForgroundLine")->transform().localScale,
              glm::vec3(1.0f, 1.0f, 1.0f));

    auto* scenes = FrameWork::SceneManager::Instance();
    ASSERT_NE(scenes, nullptr);
    std::vector<std::string> names;
    for (auto& s : scenes->SceneInfos()) names.push_back(s->SceneName());
    EXPECT_EQ(names, (std::vector<std::string>{"Level", "Diy", "ArenaDiy", "Login", "MainScene", "facediy",
                                               "TavernScene", "ClothDiy", "CatsWorkShopScene"}));
    // Login is fourth in the list above, hence index 3; the application must hold that very entry.
    EXPECT_EQ(scenes->SceneInfos()[3], static_cast<Lumara::LumaraApp*>(App())->_Scene);
    ASSERT_EQ(scenes->CurScenes().size(), 1u);
    EXPECT_EQ(scenes->CurScenes()[0]->SceneName(), "Login");
    // Look-up goes by scene name: Model is only the resource scene of ArenaDiy, so asking for it
    // finds nothing.
    EXPECT_EQ(scenes->GetSceneInfo("Model"), nullptr);
    EXPECT_EQ(scenes->GetSceneInfo("ArenaDiy")->ResScene(), "Model");
}

TEST_F(StartupTest, ManagersAreCreatedPublishedAndRegisteredInTheirOrders) {
    Start();
    ASSERT_TRUE(PumpUntilInit());
    std::vector<std::string> created;
    for (auto& c : Host().Find("App")->Components())
        if (auto m = std::dynamic_pointer_cast<FrameWork::BaseManager>(c)) created.push_back(TypeName(*m));
    EXPECT_EQ(created, (std::vector<std::string>{
                           "DeviceManager", "ResManager", "LocalDataManager", "LuaManager", "NetManager",
                           "SoundManager", "ThreadManager", "SceneManager", "TimerManager", "UICameraManager",
                           "MemoryCollection", "DownloadHost", "PathWebRequestCenter"}));
    std::vector<std::string> registered;
    for (auto& m : App()->Managers()) registered.push_back(TypeName(*m));
    EXPECT_EQ(registered, kRegistered);

    auto appObject = Host().Find("App");
    // Each published instance has to be the component on the App object, not a second one of the
    // same type.
    EXPECT_EQ(FrameWork::DeviceManager::Instance(),
              appObject->GetComponent<FrameWork::DeviceManager>().get());
    EXPECT_EQ(FrameWork::ResManager::Instance(), appObject->GetComponent<FrameWork::ResManager>().get());
    EXPECT_EQ(FrameWork::LuaManager::Instance(), appObject->GetComponent<FrameWork::LuaManager>().get());
    EXPECT_EQ(FrameWork::SceneManager::Instance(), appObject->GetComponent<FrameWork::SceneManager>().get());
    EXPECT_EQ(FrameWork::PathWebRequestCenter::Instance(),
              appObject->GetComponent<FrameWork::PathWebRequestCenter>().get());
}

TEST_F(StartupTest, QuitLogsAndEmptiesTheManagerList) {
    Start();
    ASSERT_TRUE(PumpUntilInit());
    Host().Quit();
    EXPECT_TRUE(driver->LogContains("Application:OnExit"));
    EXPECT_TRUE(App()->Managers().empty());
}

TEST_F(StartupTest, ResetClearsTheInstallFlagsAndReloadsTheTexts) {
    Start();
    ASSERT_TRUE(PumpUntilInit());
    auto& routing = FrameWork::AssetBundleRouting::Instance();
    EXPECT_TRUE(routing.FirstInstall);
    // Set by hand so that its clearing shows; FirstInstall was already true after start-up.
    routing.OverrideInstall = true;
    App()->Reset();
    EXPECT_FALSE(routing.FirstInstall);
    EXPECT_FALSE(routing.OverrideInstall);
    // The count covers the whole run, so start-up must not record a reload of its own.
    EXPECT_EQ(Host().Records().Count("localization", "Reload"), 1u);
}

TEST_F(StartupTest, LogHookReportsErrorsAndExceptionsOnly) {
    Start();
    driver->PumpFrames(1);
    struct Case {
        host::LogType type;
        bool reported;
    };
    const Case cases[] = {{host::LogType::Error, true},
                          {host::LogType::Exception, true},
                          {host::LogType::Assert, false},
                          {host::LogType::Warning, false},
                          {host::LogType::Log, false}};
    for (const auto& c : cases) {
        const std::string text = std::string("message of kind ") + host::LogTypeName(c.type);
        // Counting before each message keeps earlier reports out of the comparison.
        const size_t before = Host().Records().Count("report", "ReportUMengError");
        Host().Log(c.type, text, "at Frame()");
        EXPECT_EQ(Host().Records().Count("report", "ReportUMengError"), before + (c.reported ? 1 : 0))
            << text;
        // Without a new report the last record would belong to an earlier case.
        if (c.reported) {
            EXPECT_EQ(Host().Records().OfKind("report").back().detail, text + "\nat Frame()");
        }
    }
}

TEST_F(StartupTest, PauseAndResumeReachTheApplicationObject) {
    Start();
    driver->PumpFrames(1);
    Host().SetPaused(true);
    // Only the return from pause records a CleanAll: still none after pausing, one after resuming.
    EXPECT_EQ(Host().Records().Count("notification", "CleanAll"), 0u);
    Host().SetPaused(false);
    EXPECT_EQ(Host().Records().Count("notification", "CleanAll"), 1u);
}

}  // namespace
}  // namespace apptest
