// The game's scene objects switched to from the logged-in system: their
// preload templates from the packed bundles and their Lua modules.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "app/LuaScene.h"
#include "app/UtilApp.h"
#include "framework/LogCapture.h"
#include "render/AmbientLight.h"
#include "ui/UIHelper.h"

namespace apptest {
namespace {

// Drives the registered scene objects through switches in a logged-in game and checks the timeline
// they leave: script hooks, host scene loads, the indicator and the frames between them. A test
// logs in, may take a Mark, switches with SwitchTo or with the scene manager's own load calls,
// then looks for event strings. SwitchTo serves where only the finished switch matters; the bare
// calls serve where the test acts while a load is still running. The indicator and the ambient
// light are static state shared by the tests, so the fixture sets them before each one.
class SceneObjectTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        FrameWork::UIHelper::ResetCircleView();
        // Has to be set before the test body logs in, since the scenes are registered by then.
        // LeavingTheLevelPutsTheAmbientLightBack expects exactly this value back.
        FrameWork::AmbientLight::SetIntensity(0.75f);  // what the level scene reads at registration
    }
    void TearDown() override {
        GameFixture::TearDown();
        // The indicator's state is static and outlives the game, so it is cleared again once the
        // base fixture is down.
        FrameWork::UIHelper::ResetCircleView();
    }
    // The timeline only grows during a test, so its present size is the index of the next event.
    // Passing it to TimelineAfter cuts off the login and earlier switches.
    size_t Mark() { return Timeline().size(); }
};

TEST_F(SceneObjectTest, SwitchFromTheLoginSceneUnloadsItAndSetsUpTheNewOne) {
    StartAndLogIn();
    const size_t from = Mark();
    ASSERT_TRUE(SwitchTo("MainScene", luab::Value("first")));
    // Gives the entries that follow the hidden indicator, Complete and ClearMemory, time to be
    // recorded.
    Frames(3);
    const auto events = Events(TimelineAfter(from));
    // The order is the point here: the old scene's UnLoad comes after the host scene has loaded
    // but before the new module runs, and Complete comes only once the indicator is hidden.
    const std::vector<std::string> expected{
        "indicator shown",          "host load Model",  "lua LoginSence.UnLoad Login",  "lua run MainScene",
        "lua MainScene.Init first", "indicator hidden", "lua MainScene.Complete first", "ClearMemory"};
    std::vector<std::string> seen;
    // Keeps the expected strings in the order they occurred and drops all others, so unrelated
    // events do no harm. A repeated event still fails the test: a second ClearMemory would give
    // nine entries against eight.
    for (const auto& e : events)
        if (std::find(expected.begin(), expected.end(), e) != expected.end()) seen.push_back(e);
    EXPECT_EQ(seen, expected);
    // The indicator is the scripts' window, asked for the switch's tag and time-out.
    EXPECT_TRUE(Has(events, "lua OpenWndByName LoadingCircleView"));
    EXPECT_TRUE(Has(events, "lua AddTimeOutTimer LoadSceneAsyCor 15"));
    EXPECT_TRUE(Has(events, "lua RemoveTimeOutTimer LoadSceneAsyCor"));

    // The scene is called MainScene while the host scene under it is Model, so a scene's name must
    // not be taken for its host scene's.
    auto preload = Scenes().GetSceneInfo("MainScene")->PreLoadHostObject;
    ASSERT_TRUE(preload);
    EXPECT_EQ(preload->Name(), "MainScenePrefab");
    EXPECT_EQ(preload->transform().localPosition, glm::vec3(0.0f));
    EXPECT_TRUE(preload->ActiveSelf());
    EXPECT_EQ(Host().ActiveScene()->Name(), "Model");
}

TEST_F(SceneObjectTest, DiyWaitsForTheScriptAndSharesItsModuleWithArenaDiy) {
    StartAndLogIn();
    // Loads directly instead of through SwitchTo, because the checks below need the switch while
    // it is still unfinished.
    Scenes().LoadSceneAsy("Diy", luab::Value("a1"));
    Frames(20);
    EXPECT_TRUE(Scenes().IsLoading());  // the script holds the waiter
    EXPECT_TRUE(Has(Timeline(), "lua DiyScene.Init a1"));
    EXPECT_FALSE(Has(Timeline(), "lua DiyScene.Complete a1"));
    // Plays the part of the script finishing its work. The load sees the flag only as frames run,
    // hence the pump.
    Run("diyWaiter.Complete = true");
    ASSERT_TRUE(Pump([this] { return !Scenes().IsLoading(); }, 10));
    Frames(2);
    EXPECT_TRUE(Has(Timeline(), "lua DiyScene.Complete a1"));

    const size_t from = Mark();
    Scenes().LoadSceneAsy("ArenaDiy", luab::Value("a2"));
    Frames(5);
    Run("diyWaiter.Complete = true");
    ASSERT_TRUE(Pump([this] { return !Scenes().IsLoading(); }, 10));
    const auto events = Events(TimelineAfter(from));
    EXPECT_FALSE(Has(events, "host load Model"));  // the host scene is already in place
    // Both scenes use the table DiyScene, so the name passed to UnLoad is what tells which of them
    // is being left.
    auto unload = std::find(events.begin(), events.end(), "lua DiyScene.UnLoad Diy");
    auto init = std::find(events.begin(), events.end(), "lua DiyScene.Init a2");
    ASSERT_NE(unload, events.end());
    EXPECT_LT(unload, init);
    // Counted over the whole timeline and not from the mark, so the run made for Diy is included
    // and a second one for ArenaDiy would show.
    EXPECT_EQ(Count(Timeline(), "lua run DiyScene"), 1u);  // the module ran once
    EXPECT_EQ(Scenes().GetSceneInfo("ArenaDiy")->PreLoadHostObject->Name(), "ArenaDiyPrefab");
    // Leaving a scene drops its preload object, so the pointer is null until the scene is entered
    // again.
    EXPECT_EQ(Scenes().GetSceneInfo("Diy")->PreLoadHostObject, nullptr);
}

// Nothing here completes a waiter, and the indicator is still hidden two frames after Init. Diy,
// in the test above, would stay loading in the same position.
TEST_F(SceneObjectTest, CatsWorkShopGoesOnAfterOneFrameWhateverTheScriptDoes) {
    StartAndLogIn();
    ASSERT_TRUE(SwitchTo("CatsWorkShopScene", luab::Value("c"), 15));
    EXPECT_EQ(FramesBetween(Timeline(), "lua CatsWorkShopScene.Init c", "indicator hidden"), 2);
}

// Three different intensities show which one is restored: 0.75 from registration, 0.2 on entry,
// 1.4 inside the level. Only the first may come back, so the value is not taken anew on entry.
TEST_F(SceneObjectTest, LeavingTheLevelPutsTheAmbientLightBack) {
    StartAndLogIn();
    FrameWork::AmbientLight::SetIntensity(0.2f);  // as it is when the level is entered
    ASSERT_TRUE(SwitchTo("Level"));
    FrameWork::AmbientLight::SetIntensity(1.4f);  // the level's own light
    ASSERT_TRUE(SwitchTo("MainScene"));
    EXPECT_EQ(FrameWork::AmbientLight::Intensity(), 0.75f);
    EXPECT_TRUE(Has(Timeline(), "lua LevelScene.UnLoad Level"));
    // A switch made without an argument hands nil to the hooks.
    EXPECT_TRUE(Has(Timeline(), "lua LevelScene.Init nil"));
    EXPECT_TRUE(Has(Timeline(), "lua LevelScene.Complete nil"));
}

TEST_F(SceneObjectTest, FaceDiyAndTavernCallTheirScriptsAfterTheFrame) {
    StartAndLogIn();
    // The scene is registered in lower case while its Lua table is FaceDiyScene. UnLoad therefore
    // gets "facediy", and the lookup name must keep this spelling.
    ASSERT_TRUE(SwitchTo("facediy", luab::Value("f")));
    ASSERT_TRUE(SwitchTo("TavernScene", luab::Value("t")));
    Frames(3);
    const auto events = Events(Timeline());
    for (const char* e :
         {"lua FaceDiyScene.Init f", "lua FaceDiyScene.Complete f", "lua FaceDiyScene.UnLoad facediy",
          "lua TavernScene.Init t", "lua TavernScene.Complete t"})
        EXPECT_TRUE(Has(events, e)) << e;
}

TEST_F(SceneObjectTest, SynchronousSwitchesCallOnlyTheHooksThatHaveSynchronousForms) {
    StartAndLogIn();
    // The host scene is registered first, then a plain BaseScene on top of it. It gives every case
    // below somewhere to go, which is what sets off the UnLoad hook.
    Host().RegisterScene("Other", {{"objects", {{{"name", "OtherRoot"}}}}});
    Scenes().AddSceneInfo(std::make_shared<FrameWork::BaseScene>("Elsewhere", "Other"));
    // The modules are loaded (as after earlier visits); a synchronous switch loads none itself.
    Run(R"(for _, m in ipairs({"Game/LevelScene", "Game/DiyScene", "Game/CatsWorkShopScene", "Game/FaceDiyScene",
                             "Game/Scene/TavernScene"}) do require(m) end)");
    // One scene and what its synchronous switch should do. The table is the Lua global that holds
    // the hooks and may differ from the scene name, as with ClothDiy and ClothDiyScene;
    // callsScripts covers both Init and Complete.
    struct Case {
        const char* scene;
        const char* table;
        bool callsScripts;
        const char* unloadName;
    };
    const Case cases[] = {
        {"Level", "LevelScene", false, "Level"},
        {"Diy", "DiyScene", false, "Diy"},
        {"ArenaDiy", "DiyScene", false, "ArenaDiy"},
        {"CatsWorkShopScene", "CatsWorkShopScene", false, "CatsWorkShopScene"},
        {"facediy", "FaceDiyScene", false, "facediy"},
        {"TavernScene", "TavernScene", false, "TavernScene"},
        {"MainScene", "MainScene", true, "MainScene"},
        {"ClothDiy", "ClothDiyScene", true, "ClothDiy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        // A fresh mark for each case keeps them apart: Diy and ArenaDiy share a table, so events
        // of the one could otherwise answer for the other.
        const size_t from = Mark();
        ASSERT_TRUE(Scenes().LoadScene(c.scene, luab::Value("s")));
        ASSERT_TRUE(Scenes().LoadScene("Elsewhere"));  // leave again: the UnLoad hook runs
        const auto events = Events(TimelineAfter(from));
        // Comparing with the flag checks both ways: where callsScripts is false, the hook must be
        // absent.
        EXPECT_EQ(Has(events, std::string("lua ") + c.table + ".Init s"), c.callsScripts);
        EXPECT_EQ(Has(events, std::string("lua ") + c.table + ".Complete s"), c.callsScripts);
        EXPECT_TRUE(Has(events, std::string("lua ") + c.table + ".UnLoad " + c.unloadName));
        // No frame is run in this loop, so the load has to be over when LoadScene returns.
        EXPECT_FALSE(Scenes().IsLoading());
    }
}

// Entering LuaTest twice with MainScene in between has to run its module twice, in contrast to
// DiyScene, which runs once for two scenes.
TEST_F(SceneObjectTest, ALuaSceneRunsItsModuleAgainAfterItsUnload) {
    GameContent content;
    // Init and Complete each set the flag on their waiter, which lets the switch go on. UnLoad
    // gets only the scene name and has nothing to complete.
    content.Script("game/luascenetest.lua.bytes", R"(
        note("run LuaSceneTest")
        LuaSceneTest = {}
        function LuaSceneTest.Init(args, waiter) note("LuaSceneTest.Init " .. tostring(args)) waiter.Complete = true end
        function LuaSceneTest.Complete(args, waiter) note("LuaSceneTest.Complete") waiter.Complete = true end
        function LuaSceneTest.UnLoad(name) note("LuaSceneTest.UnLoad " .. name) end
        return LuaSceneTest
    )");
    content.Script("game/lazyscene.lua.bytes", "note('run LazyScene')\nLazyScene = {}\nreturn LazyScene");
    StartAndLogIn(content);
    // Makes scenes from Lua in two ways, by calling the type and through CreateInstance. Both take
    // the scene name, host scene, template path, module and table in that order.
    Run(R"(
        local made = Lumara.LuaScene("LuaTest", "Model", "scene/level/levelroot.prefab", "Game/LuaSceneTest", "LuaSceneTest")
        FrameWork.SceneManager.Instance:AddSceneInfo(made)
        FrameWork.SceneManager.Instance:AddSceneInfo(Lumara.LuaScene.CreateInstance("Lazy", "Model", "", "Game/LazyScene", "LazyScene"))
    )");
    ASSERT_TRUE(SwitchTo("LuaTest", luab::Value(1)));
    ASSERT_TRUE(SwitchTo("MainScene"));
    ASSERT_TRUE(SwitchTo("LuaTest", luab::Value(2)));
    const auto timeline = Timeline();
    EXPECT_EQ(Count(timeline, "lua run LuaSceneTest"), 2u);
    EXPECT_TRUE(Has(timeline, "lua LuaSceneTest.UnLoad LuaTest"));
    EXPECT_TRUE(Has(timeline, "lua LuaSceneTest.Init 2"));
    // The object bears the template's file name without folder or extension.
    EXPECT_EQ(Scenes().GetSceneInfo("LuaTest")->PreLoadHostObject->Name(), "levelroot");

    // A module without the functions that would complete the waiters does not hold the switch.
    ASSERT_TRUE(SwitchTo("Lazy", {}, 15));
    EXPECT_TRUE(Has(Timeline(), "lua run LazyScene"));
}

TEST_F(SceneObjectTest, EnteringTheLoginSceneAgainReopensTheLoginModule) {
    StartAndLogIn();
    // The test supplies the host scene that the switch back to Login needs.
    Host().RegisterScene("Login", {{"objects", {{{"name", "LoginRoot"}}}}});
    ASSERT_TRUE(SwitchTo("MainScene"));
    const size_t from = Mark();
    ASSERT_TRUE(SwitchTo("Login", luab::Value(7)));
    const auto timeline = TimelineAfter(from);
    // The scripts' windows are closed first, and the login module's Init follows one frame later.
    EXPECT_EQ(FramesBetween(timeline, "lua uiManager.CloseAll", "lua LoginSence.Init 7"), 1);
    EXPECT_EQ(Count(timeline, "lua uiManager.CloseAll"), 2u);  // before and after the frame, with arguments
    EXPECT_TRUE(Has(timeline, "LUADISPOSE"));                  // the VM restarts
    EXPECT_TRUE(Has(timeline, "lua MainScene.UnLoad MainScene"));
    EXPECT_TRUE(driver->LogContains("初始化登陆场景  异步"));
    // The scene entered last stands at the back of the list.
    EXPECT_EQ(Scenes().CurScenes().back()->SceneName(), "Login");
}

TEST_F(SceneObjectTest, ASwitchWhileTheScriptHoldsAWaiterEndsWhenTheVMCloses) {
    StartAndLogIn();
    Scenes().LoadSceneAsy("Diy");
    Frames(5);
    ASSERT_TRUE(Scenes().IsLoading());
    // Diy would otherwise wait for diyWaiter without end. The test asks only that loading stops,
    // not that the scene gets set up.
    FrameWork::UtilApp::ResetGame();  // the waiter's VM goes; nothing could complete it
    EXPECT_TRUE(Pump([this] { return !Scenes().IsLoading(); }, 30));
}

}  // namespace
}  // namespace apptest
