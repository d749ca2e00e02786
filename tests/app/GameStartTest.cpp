// The system from its first frame to the scripts' login module, and the
// soft restart, over packed game content and real Lua.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "app/UtilApp.h"
#include "framework/LogCapture.h"
#include "services/SDKManager.h"

namespace apptest {
namespace {

class GameStartTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        FrameWork::SDKManager::m_Inited = false;
    }
};

TEST_F(GameStartTest, FromTheFirstFrameToTheLoginModule) {
    StartGame();
    bool initSeenBeforeLogin = true;
    Host().AddLogHandler([&](const std::string& text, const std::string&, host::LogType) {
        if (text == "lua LoginSence.Init nil") initSeenBeforeLogin = App()->GameAppInit();
    });
    ASSERT_TRUE(Pump([this] { return App()->GameAppInit(); }, 200));
    EXPECT_FALSE(initSeenBeforeLogin);  // GameAppInit is set only after the call

    const auto timeline = Timeline();
    std::vector<std::string> bar;
    for (const auto& e : timeline)
        if (e.rfind("bar ", 0) == 0) bar.push_back(e.substr(4));
    ASSERT_GE(bar.size(), 9u);
    EXPECT_EQ(bar.front(), "0.00");
    EXPECT_EQ(bar[1], "0.05");
    EXPECT_EQ(std::vector<std::string>(bar.end() - 7, bar.end()),
              (std::vector<std::string>{"0.50", "0.60", "0.70", "0.80", "0.90", "0.90", "1.00"}));

    const auto events = Events(timeline);
    auto at = [&](const std::string& e) {
        return std::find(events.begin(), events.end(), e) - events.begin();
    };
    // "Main" and "GameApp.InitModule" run between 0.8 and 0.9.
    EXPECT_LT(at("bar 0.80"), at("lua Main"));
    EXPECT_LT(at("lua Main"), at("lua GameApp.InitModule"));
    EXPECT_LT(at("lua GameApp.InitModule"), at("bar 0.90"));
    // The two requires land on consecutive frames, then the second 0.9, then 1.0 and the call.
    EXPECT_EQ(FramesBetween(timeline, "lua require LoginView", "lua require LoginSence"), 1);
    EXPECT_EQ(FramesBetween(timeline, "lua require LoginSence", "lua LoginSence.Init nil"), 2);
    EXPECT_LT(at("lua require LoginSence"), at("lua LoginSence.Init nil"));
    EXPECT_EQ(events.back(), "lua LoginSence.Init nil");

    // Once per process: the sound listener, the sound manager's parts, the service hub.
    EXPECT_EQ(Host().Records().Count("object.instantiate", "AKAudioListener"),
              0u);  // no template in this scene
    EXPECT_EQ(Host().Records().Count("sdk", "SDKManager.Init"), 1u);
    EXPECT_EQ(Host().Records().Count("sound", "WwisePlayer.Init"), 1u);
    EXPECT_EQ(Host().Records().Count("sound", "WwiseSoundResManager.Init"), 1u);
    ASSERT_EQ(Scenes().CurScenes().size(), 1u);
    EXPECT_EQ(Scenes().CurScenes()[0]->SceneName(), "Login");
}

// The start-up hands the VM start a progress callback that holds the login
// scene weakly. Each weak reference is given back once, so one kept past the
// host still finds the scene's ownership record and reads the scene as gone;
// a reference given back twice frees that record while the scene is still
// being destroyed, and the sanitizers report the read here.
TEST_F(GameStartTest, AReferenceKeptPastTheHostSeesTheLoginSceneGone) {
    StartGame();
    ASSERT_TRUE(Pump([this] { return App()->GameAppInit(); }, 200));
    std::weak_ptr<FrameWork::BaseScene> kept = Scenes().GetSceneInfo(Lumara::LoginSence::LoginSenceName);
    ASSERT_FALSE(kept.expired());
    driver.reset();
    EXPECT_TRUE(kept.expired());
    EXPECT_EQ(kept.lock(), nullptr);
}

TEST_F(GameStartTest, SoundListenerFromTheLauncherTemplateIsMadeOnce) {
    PackGame();
    auto scene = FirstScene(nlohmann::json::object());
    scene["objects"][2]["components"][0]["AKAudioListenerTemplate"] = {{"name", "ListenerTemplate"}};
    Host().RegisterScene("Launch", scene);
    ASSERT_TRUE(FrameWork::AppStart::StartFromFirstScene(Host()));
    ASSERT_TRUE(Pump([this] { return App()->GameAppInit(); }, 200));
    auto listener = Host().Find("AKAudioListener");
    ASSERT_TRUE(listener);
    EXPECT_TRUE(listener->IsPersistent());
    EXPECT_TRUE(Lumara::LoginSence::InitWwised);
    // Reopening the login module later makes none of them again.
    FrameWork::UtilApp::ResetGame();
    Frames(10);
    EXPECT_EQ(Host().Records().Count("sdk", "SDKManager.Init"), 1u);
    EXPECT_EQ(Host().Records().Count("sound", "WwisePlayer.Init"), 1u);
}

TEST_F(GameStartTest, SoftRestartRunsItsStepsOverTheFrames) {
    StartAndLogIn();
    const size_t managers = App()->Managers().size();
    const size_t inits = Host().Records().Count("manager");
    std::vector<std::string> initRecords;
    for (const auto& r : Host().Records().OfKind("manager"))
        if (r.what.find(".Init") != std::string::npos) initRecords.push_back(r.what);
    const size_t from = Timeline().size();

    FrameWork::UtilApp::ResetGame();
    Frames(12);
    const auto timeline = TimelineAfter(from);
    const auto events = Events(timeline);
    auto at = [&](const std::string& e) {
        return std::find(events.begin(), events.end(), e) - events.begin();
    };

    // Three frames, then the resets and the clean-up in the same frame.
    ASSERT_TRUE(Has(events, "localization")) << testing::PrintToString(timeline);
    auto firstEvent = std::find_if(timeline.begin(), timeline.end(), [](const auto& e) { return e != "|"; });
    EXPECT_EQ(std::count(timeline.begin(), firstEvent, std::string("|")), 3);
    EXPECT_EQ(FramesBetween(timeline, *firstEvent, "ClearMemory"), 0);
    std::vector<std::string> resets;
    for (const auto& e : events)
        if (e.size() > 6 && e.substr(e.size() - 6) == ".Reset") resets.push_back(e.substr(0, e.size() - 6));
    std::vector<std::string> expectedOrder;
    for (const auto& name : kRegistered)
        if (std::find(resets.begin(), resets.end(), name) != resets.end()) expectedOrder.push_back(name);
    EXPECT_EQ(resets, expectedOrder);  // registration order
    EXPECT_LT(at("localization"), at("ClearMemory"));
    // One frame later: the old VM closes its windows and goes, a new one starts.
    EXPECT_EQ(FramesBetween(timeline, "ClearMemory", "lua uiManager.CloseAll"), 1);
    // (The test's own message watchers run first: a fire goes from the last registration to the first.)
    const std::vector<std::string> restart{"lua uiManager.CloseAll",
                                           "lua GameApp.BeforeVMDestroy",
                                           "LUADISPOSE",
                                           "LUAINIT",
                                           "lua Main.lua",
                                           "lua Main",
                                           "lua GameApp.InitModule",
                                           "lua require LoginView",
                                           "lua require LoginSence",
                                           "lua LoginSence.Init 200"};
    std::vector<std::string> seen;
    for (const auto& e : events)
        if (std::find(restart.begin(), restart.end(), e) != restart.end()) seen.push_back(e);
    EXPECT_EQ(seen, restart);
    EXPECT_EQ(FramesBetween(timeline, "lua uiManager.CloseAll", "lua LoginSence.Init 200"), 0);

    // Nothing made, registered or started again; still up.
    EXPECT_EQ(App()->Managers().size(), managers);
    std::vector<std::string> initsAfter;
    for (const auto& r : Host().Records().OfKind("manager"))
        if (r.what.find(".Init") != std::string::npos) initsAfter.push_back(r.what);
    EXPECT_EQ(initsAfter, initRecords);
    EXPECT_GE(Host().Records().Count("manager"), inits);
    EXPECT_TRUE(App()->GameAppInit());
    EXPECT_TRUE(FrameWork::LuaManager::Instance()->IsLuaVMComplete());
    EXPECT_EQ(Eval("LoginSence ~= nil").AsBool(), true);
}

TEST_F(GameStartTest, ACloseAllThatRaisesInTheOldVMDoesNotStopTheRestart) {
    GameContent content;
    // The old VM has no source loader any more, so a module it loads now fails.
    content.Script("game/gameapp.lua.bytes", R"(
        GameApp = {}
        uiManager = {}
        function uiManager.CloseAll() require "Game/NotLoadedYet" end
        return GameApp
    )");
    content.Script("game/notloadedyet.lua.bytes", "return {}");
    testsupport::LogCapture logs;
    StartAndLogIn(content);
    FrameWork::UtilApp::ResetGame();
    Frames(12);
    EXPECT_TRUE(logs.Contains("Failed to close the windows before the VM restart"));
    EXPECT_TRUE(Has(Timeline(), "lua LoginSence.Init 200"));
    EXPECT_TRUE(FrameWork::LuaManager::Instance()->IsLuaVMComplete());
    // The new VM reads its sources again.
    EXPECT_TRUE(Eval("require('Game/NotLoadedYet') ~= nil").AsBool());
}

TEST_F(GameStartTest, ResetGameBeforeTheLoginSceneIsRegisteredDoesNothing) {
    StartGame();
    FrameWork::UtilApp::ResetGame();  // no scene manager yet
    ASSERT_TRUE(Pump([this] { return App()->GameAppInit(); }, 200));
    Frames(6);
    EXPECT_FALSE(Has(Timeline(), "lua LoginSence.Init 200"));
}

// The low-memory notice of a started game runs the whole clean-up: the Lua
// collection (the VM's garbage goes), the unloading of unused assets, and
// the texture limit.
TEST_F(GameStartTest, LowMemoryCollectsTheScriptsGarbage) {
    StartAndLogIn();
    auto* lua = FrameWork::LuaManager::Instance();
    ASSERT_NE(lua, nullptr);
    luab::State& state = *lua->GetState();
    // The collector held, so the garbage stays until something collects it.
    state.DoString("collectgarbage('stop') do local t = {} for i = 1, 200000 do t[i] = {i} end end");
    const int before = state.MemoryKB();
    const size_t unloads = Host().Records().Count("assets.unloadUnused");

    Host().LowMemory();
    const int after = state.MemoryKB();
    state.DoString("collectgarbage('restart')");
    EXPECT_LT(after, before - 4096) << "before " << before << " KB, after " << after << " KB";
    EXPECT_EQ(Host().Records().Count("assets.unloadUnused"), unloads + 1);
    EXPECT_EQ(Host().App().masterTextureLimit, 1);
}

}  // namespace
}  // namespace apptest
