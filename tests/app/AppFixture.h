#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameContent.h"
#include "app/GameApp.h"
#include "app/Launcher.h"
#include "app/LoginSence.h"
#include "content/AssetBundleRouting.h"
#include "framework/EventMsgCenter.h"
#include "framework/FileHelper.h"
#include "framework/GameConfig.h"
#include "framework/LMDebuger.h"
#include "framework/LogerConfig.h"
#include "framework/PathTool.h"
#include "platform/android/FakeActivity.h"
#include "platform/android/JavaBridge.h"
#include "platform/host/Host.h"
#include "support/FrameworkFixture.h"
#include "support/HostDriver.h"
#include "ui/UIHelper.h"

namespace apptest {

// Each test is a new process as far as the system can tell: the
// once-per-process state is put back before it runs.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        FrameWork::Launcher::mLaunched = false;
        Lumara::LoginSence::InitWwised = false;
        auto& routing = FrameWork::AssetBundleRouting::Instance();
        routing.FirstInstall = false;
        routing.OverrideInstall = false;
        FrameWork::EventMsgCenter::Instance().Update();
        FrameWork::GameConfig::_Config.reset();
        // The launcher sets it from the configuration; a suite that builds its
        // own configuration would otherwise read packaged files the way the
        // previous test's build did.
        FrameWork::FileHelper::buildType = FrameWork::ApkBuildType::Normal;
        FrameWork::UIHelper::GlobalUIGo.reset();
        testsupport::ResetPaths();
        // A launch with a built-in logger configuration leaves its tag mask
        // and level behind; without one the logger keeps what it has, so a
        // later test would not see the lines it waits for.
        FrameWork::LMDebuger::InitLogerConfig(FrameWork::LogerConfig{});
        folder = testsupport::MakeTempDir("app");
        NewHost();
        PackGame();
    }
    void TearDown() override {
        driver.reset();
        android::JavaBridge::Clear();
    }

    // A host over the test's device folder; called again it is the next start
    // of the same device (preferences and files kept).
    void NewHost() {
        driver.reset();
        FrameWork::Launcher::mLaunched = false;
        driver = std::make_unique<testsupport::HostDriver>(testsupport::HostDriver::DefaultSettings(folder));
        // Packaged files are read through the activity, as on the device.
        android::FakeActivity::Install(Host().Settings().device.streamingAssetsPath, folder + "/main.obb");
    }
    // Packs `content` into the packaged bundle root: a catalogue with the
    // main package and the game's Lua sources and scene templates.
    void PackGame(const GameContent& content = GameContent()) {
        content.Pack(testsupport::MakeTempDir("app-content"),
                     Host().Settings().device.streamingAssetsPath + "/updata");
    }
    host::Host& Host() { return driver->Host(); }
    FrameWork::GameApp* App() { return FrameWork::GameApp::Instance(); }

    // The first scene: the login panel, the UI root and the launcher. The
    // configuration names the files the packer wrote.
    static nlohmann::json FirstScene(nlohmann::json appConfig) {
        const nlohmann::json fields = GameContent::ConfigFields();
        for (const auto& [key, value] : fields.items())
            if (!appConfig.contains(key)) appConfig[key] = value;
        return {
            {"objects",
             {{{"name", "UI Root"}},
              {{"name", "DefaultLoginPanle"},
               {"components",
                {{{"type", "UIPanelBase"},
                  {"RefObjects",
                   {{{"key", "BottomArea"}, {"ref", "BottomArea"}},
                    {{"key", "ForgroundLine"}, {"ref", "ForgroundLine"}}}}}}},
               {"children", {{{"name", "BottomArea"}, {"active", false}}, {{"name", "ForgroundLine"}}}}},
              {{"name", "Launcher"}, {"components", {{{"type", "Launcher"}, {"AppConfig", appConfig}}}}}}}};
    }

    bool PumpUntilInit(int maxFrames = 200) {
        return driver->PumpUntil([this] { return App() && App()->GameAppInit(); }, maxFrames);
    }

    std::string folder;
    std::unique_ptr<testsupport::HostDriver> driver;
};

// The twelve registered managers, in registration order.
inline const std::vector<std::string> kRegistered{
    "ResManager",   "LocalDataManager", "LuaManager",   "NetManager",
    "SoundManager", "ThreadManager",    "SceneManager", "UICameraManager",
    "TimerManager", "MemoryCollection", "DownloadHost", "PathWebRequestCenter"};

}  // namespace apptest
