#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "AppFixture.h"
#include "app/AppStart.h"
#include "app/LumaraApp.h"
#include "app/SceneManager.h"
#include "framework/PathTool.h"
#include "platform/host/Preferences.h"
#include "render/DeviceManager.h"

namespace apptest {
namespace {

class StartupTest : public AppFixture {
protected:
    void Start(const std::string& packVersion = "2.0.0") {
        Host().RegisterScene("Launch", FirstScene({{"PackVersion", packVersion},
                                                   {"DebugMode", true},
                                                   {"HotUpdate", false},
                                                   {"NonProfessional", true}}));
        ASSERT_TRUE(FrameWork::AppStart::StartFromFirstScene(Host()));
    }
    size_t IndexOf(const std::string& kind, const std::string& what) const {
        auto all = driver->Host().Records().All();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].kind == kind && all[i].what == what) return i;
        return std::string::npos;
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
    EXPECT_EQ(scenes->SceneInfos()[3], static_cast<Lumara::LumaraApp*>(App())->_Scene);
    ASSERT_EQ(scenes->CurScenes().size(), 1u);
    EXPECT_EQ(scenes->CurScenes()[0]->SceneName(), "Login");
    EXPECT_EQ(scenes->GetSceneInfo("Model"), nullptr);
    EXPECT_EQ(scenes->GetSceneInfo("ArenaDiy")->ResScene(), "Model");
}

TEST_F(StartupTest, ManagersAreCreatedPublishedRegisteredAndStartedInTheirOrders) {
    Start();
    ASSERT_TRUE(PumpUntilInit());
    std::vector<std::string> created;
    for (auto& c : Host().Find("App")->Components())
        if (auto m = std::dynamic_pointer_cast<FrameWork::StandInManager>(c)) {
            created.push_back(m->ManagerName());
        }
    EXPECT_EQ(created, (std::vector<std::string>{
                           "DeviceManager", "ResManager", "LocalDataManager", "LuaManager", "NetManager",
                           "SoundManager", "ThreadManager", "SceneManager", "TimerManager", "UICameraManager",
                           "MemoryCollection", "DownloadHost", "PathWebRequestCenter"}));
    EXPECT_NE(FrameWork::DeviceManager::Instance(), nullptr);

    auto inits = ManagerCalls("Init");
    auto ends = ManagerCalls("Init.end");
    auto updates = ManagerCalls("InUpdate");
    EXPECT_EQ(Names(inits), kRegistered);
    EXPECT_EQ(Names(ends), kRegistered);
    EXPECT_EQ(Names(updates), kRegistered);  // one frame step calls them in registration order
    ASSERT_EQ(inits.size(), 12u);
    const long long registeredAt = std::stoll(inits[0].detail);
    for (size_t i = 0; i < 12; ++i) {
        // All from the frame after the registration step, before their own Init ended.
        EXPECT_EQ(std::stoll(updates[i].detail), registeredAt + 1) << kRegistered[i];
        EXPECT_LT(IndexOf("manager", kRegistered[i] + ".InUpdate"),
                  IndexOf("manager", kRegistered[i] + ".Init.end"));
        EXPECT_GE(std::stoll(ends[i].detail), std::stoll(inits[i].detail) + 1) << kRegistered[i];
        if (i > 0) {
            EXPECT_GT(IndexOf("manager", kRegistered[i] + ".Init"),
                      IndexOf("manager", kRegistered[i - 1] + ".Init.end"));
        }
    }
    EXPECT_EQ(Host().Records().Count("manager", "DeviceManager.Init"), 0u);
    EXPECT_EQ(Host().Records().Count("manager", "DeviceManager.InUpdate"), 0u);
}

TEST_F(StartupTest, QuitExitsTheManagersInReverseOnceAndNeverTheDeviceManager) {
    Start();
    ASSERT_TRUE(PumpUntilInit());
    Host().Quit();
    EXPECT_TRUE(driver->LogContains("Application:OnExit"));
    auto exits = ManagerCalls("Exit");
    std::vector<std::string> reversed(kRegistered.rbegin(), kRegistered.rend());
    EXPECT_EQ(Names(exits), reversed);
    Host().Quit();
    EXPECT_EQ(ManagerCalls("Exit").size(), 12u);
    EXPECT_EQ(Host().Records().Count("manager", "DeviceManager.Exit"), 0u);
}

TEST_F(StartupTest, ResetClearsTheInstallFlagsResetsManagersInOrderThenReloadsTexts) {
    Start();
    ASSERT_TRUE(PumpUntilInit());
    auto& routing = FrameWork::AssetBundleRouting::Instance();
    EXPECT_TRUE(routing.FirstInstall);
    routing.OverrideInstall = true;
    App()->Reset();
    EXPECT_FALSE(routing.FirstInstall);
    EXPECT_FALSE(routing.OverrideInstall);
    EXPECT_EQ(Names(ManagerCalls("Reset")), kRegistered);
    EXPECT_GT(IndexOf("localization", "Reload"), IndexOf("manager", "PathWebRequestCenter.Reset"));
    EXPECT_NE(IndexOf("localization", "Reload"), std::string::npos);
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
        const size_t before = Host().Records().Count("report", "ReportUMengError");
        Host().Log(c.type, text, "at Frame()");
        EXPECT_EQ(Host().Records().Count("report", "ReportUMengError"), before + (c.reported ? 1 : 0))
            << text;
        if (c.reported) {
            EXPECT_EQ(Host().Records().OfKind("report").back().detail, text + "\nat Frame()");
        }
    }
}

// The first-install handling by the stored key: runs for an absent or other
// key, not for an equal one; the key is the package version afterwards.
TEST_F(StartupTest, FirstInstallHandlingFollowsTheStoredKey) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        bool firstInstall;
    };
    const Case cases[] = {{"absent", std::nullopt, true},
                          {"older", std::string("1.9.9"), true},
                          {"newer", std::string("2.0.1"), true},
                          {"equal", std::string("2.0.0"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.stored) {
            Host().Prefs().SetString("GameAPPKey", *c.stored);
            Host().Prefs().Save();
        }
        const size_t keyWrites = Host().Records().Count("pref.set", "GameAPPKey");
        Start("2.0.0");
        ASSERT_TRUE(PumpUntilInit());
        EXPECT_EQ(FrameWork::AssetBundleRouting::Instance().FirstInstall, c.firstInstall);
        EXPECT_FALSE(
            FrameWork::AssetBundleRouting::Instance().OverrideInstall);  // the catalogue start clears it
        EXPECT_EQ(std::filesystem::is_directory(FrameWork::PathTool::PlatformDownLoadPath), c.firstInstall);
        EXPECT_EQ(std::filesystem::is_directory(FrameWork::PathTool::TempDownLoadPath()), c.firstInstall);
        EXPECT_EQ(Host().Records().Count("pref.set", "GameAPPKey"), keyWrites + (c.firstInstall ? 1u : 0u));
        Host().Prefs().Reload();
        EXPECT_EQ(Host().Prefs().GetString("GameAPPKey"), "2.0.0");
        TearDown();
    }
}

TEST_F(StartupTest, KeyIsStoredOnlyAfterTheCatalogueStartSucceeds) {
    Host().Prefs().SetString("GameAPPKey", "1.0.0");
    Host().Prefs().Save();
    FrameWork::AssetBundleRouting::Instance().standInSplitConfigReadable = false;
    Start("2.0.0");
    EXPECT_FALSE(PumpUntilInit(60));
    EXPECT_TRUE(driver->LogContains("LoadSplitConfig Exception"));
    EXPECT_FALSE(App()->GameAppInit());
    EXPECT_LT(App()->ProcessValue(), 0.06f);  // progress stays where the failure left it
    EXPECT_TRUE(ManagerCalls("Init").empty());
    Host().Prefs().Reload();
    EXPECT_EQ(Host().Prefs().GetString("GameAPPKey"), "1.0.0");

    // The next start of the device runs the first-install handling again.
    FrameWork::AssetBundleRouting::Instance().Reset();
    FrameWork::AssetBundleRouting::Instance().standInSplitConfigReadable = true;
    NewHost();
    Start("2.0.0");
    ASSERT_TRUE(PumpUntilInit());
    EXPECT_TRUE(FrameWork::AssetBundleRouting::Instance().FirstInstall);
    Host().Prefs().Reload();
    EXPECT_EQ(Host().Prefs().GetString("GameAPPKey"), "2.0.0");
}

TEST_F(StartupTest, PauseAndResumeReachTheApplicationObject) {
    Start();
    driver->PumpFrames(1);
    Host().SetPaused(true);
    EXPECT_EQ(Host().Records().Count("notification", "CleanAll"), 0u);
    Host().SetPaused(false);
    EXPECT_EQ(Host().Records().Count("notification", "CleanAll"), 1u);
}

}  // namespace
}  // namespace apptest
