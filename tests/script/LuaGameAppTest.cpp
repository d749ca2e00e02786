/*
 * Takes the game app through start, restart, close and failing scripts, and checks which script
 * hooks run. Tests write bundles first, then start the VM in one call or as a routine over frames,
 * send notices and compare the script-side `events` list. The hooks are references fetched during
 * the start, some of them in static members, so closing or restarting has to replace or empty them
 * along with the VM they belong to.
 */
#include <gtest/gtest.h>

#include "LuaHostFixture.h"
#include "app/LuaGameApp.h"

namespace scripttest {
namespace {

using Lumara::LuaGameApp;

class LuaGameAppTest : public LuaHostFixture {
protected:
    // The app goes first, while the Lua manager is still installed; the base class then closes the
    // VM and withdraws the manager.
    void TearDown() override {
        gameApp.reset();
        LuaHostFixture::TearDown();
    }
    // The notices that reach the scripts, in a fixed order.
    void AllNotices() {
        gameApp->OnFront();
        gameApp->OnBack();
        gameApp->OnExit();
        gameApp->BeforeVmDestroy();
        gameApp->OnProductItemDone();
        gameApp->OnResetLuaModule();
        LuaGameApp::OnNetworkChanged(2, 0);
    }
    // Created with the fixture object, so before SetUp has installed the Lua manager.
    std::shared_ptr<LuaGameApp> gameApp = std::make_shared<LuaGameApp>();
};

TEST_F(LuaGameAppTest, FirstStartOverFramesReportsAbsoluteProgressAndRunsTheEntryPointsAfter08) {
    WriteStandardSet();
    std::vector<std::string> timeline;
    auto progress = [&](float value) {
        // Six decimals cut to three characters, so 0.7f gives "0.700000" and then "0.7".
        std::string entry = std::to_string(value).substr(0, 3);
        // Events() needs a VM, so the count is added once a state exists. "0.8/1" means one event
        // logged when 0.8 was reported.
        if (lua->GetState()) entry += "/" + std::to_string(Events().size());
        timeline.push_back(entry);
    };
    auto handle = lua->StartRoutine(gameApp->AsyInitLuaVM(progress));
    driver->PumpUntil([&] { return handle->Finished(); }, 30);
    ASSERT_TRUE(handle->IsDone());
    // "Main.lua" ran inside the start; "Main" and "GameApp.InitModule" after 0.8.
    EXPECT_EQ(timeline, (std::vector<std::string>{"0.6", "0.7", "0.8/1", "0.9/3"}));
    EXPECT_EQ(Events(), (std::vector<std::string>{"Main.lua", "Main", "InitModule"}));
    EXPECT_TRUE(lua->IsLuaVMComplete());
    EXPECT_TRUE(lua->UIUpdateFunction().IsPresent());
}

TEST_F(LuaGameAppTest, EveryNoticeReachesItsHookWithTheNetworkCodesAsGiven) {
    WriteStandardSet();
    gameApp->InitLuaVM();
    // Drops the three entries logged by the start. The hooks look up `events` when called and so
    // fill the new list.
    State().DoString("events = {}");
    AllNotices();
    EXPECT_EQ(Events(), (std::vector<std::string>{"OnFront", "OnBack", "OnExit", "BeforeVMDestroy",
                                                  "ProductDone", "ResetLogicModuleData", "Network 2 0"}));
}

TEST_F(LuaGameAppTest, ARestartFetchesAndReleasesTheHooksOnceAndTheyCallIntoTheNewVm) {
    WriteStandardSet();
    gameApp->InitLuaVM();
    const uint64_t first = State().Generation();
    const int refs = State().LiveRefCount();
    // The main script keeps an existing list, so this marker would show up below if the old
    // globals survived a restart.
    State().DoString("events = {'old'}");
    // Several rounds let a reference leaked per restart show as a growing count.
    for (int restart = 0; restart < 3; ++restart) {
        SCOPED_TRACE(restart);
        gameApp->ReStartLuaVM();
        EXPECT_NE(State().Generation(), first);
        EXPECT_EQ(State().LiveRefCount(), refs);  // one fetch per start, every old hook released
        EXPECT_EQ(Events(), (std::vector<std::string>{"Main.lua", "Main", "InitModule"}));
    }
    gameApp->OnFront();
    LuaGameApp::OnNetworkChanged(0, 1);
    EXPECT_EQ(Events(),
              (std::vector<std::string>{"Main.lua", "Main", "InitModule", "OnFront", "Network 0 1"}));
    EXPECT_TRUE(gameApp->MainFun.IsPresent());
    // Being present is not enough: the reference must belong to the VM that is running now.
    EXPECT_EQ(gameApp->MainFun.Generation(), State().Generation());
}

TEST_F(LuaGameAppTest, BetweenDisposeAndTheNextStartNoticesCallNothing) {
    WriteStandardSet();
    gameApp->InitLuaVM();
    lua->Close();
    EXPECT_FALSE(gameApp->MainFun.IsPresent());
    EXPECT_FALSE(LuaGameApp::GameAppNetworkStateFun.IsPresent());
    EXPECT_FALSE(LuaGameApp::GameAppProductDoneFun.IsPresent());
    AllNotices();
    gameApp->InitLuaMain();
    // The bridge must not have logged a call on a dead function, so empty hooks have to be skipped
    // before the call.
    EXPECT_EQ(bridgeLog.Count("its function is released or its VM closed"), 0u);
}

TEST_F(LuaGameAppTest, ScriptsWithoutHooksStartAndStaySilent) {
    WriteMainBundle(StandardRoutes(), {{"main.lua.bytes", "events = {}"}});
    // The module loads but returns an empty table, so missing hooks are tested apart from a
    // missing module.
    WriteBundle("lua/lua64/game.bndl", {{CodeEntry("game/gameapp.lua.bytes"), "return {}"}});
    gameApp->InitLuaVM();
    EXPECT_TRUE(lua->IsLuaVMComplete());
    EXPECT_FALSE(gameApp->MainFun.IsPresent());
    EXPECT_FALSE(lua->UIUpdateFunction().IsPresent());
    AllNotices();
    lua->InUpdate(0.1f);
    EXPECT_TRUE(Events().empty());
}

TEST_F(LuaGameAppTest, AFailingFetchLeavesTheLaterHooksUnsetAndTheStartGoesOn) {
    // The script raises its error while it is being required. `Main` is defined by then, yet its
    // hook stays unset because it is fetched later.
    WriteStandardSet("error('GameApp is broken')");
    gameApp->InitLuaVM();
    EXPECT_TRUE(lua->IsLuaVMComplete());
    EXPECT_FALSE(gameApp->MainFun.IsPresent());  // fetched after the failing require
    EXPECT_EQ(Events(), std::vector<std::string>{"Main.lua"});
    AllNotices();
    EXPECT_EQ(Events(), std::vector<std::string>{"Main.lua"});
}

TEST_F(LuaGameAppTest, AnErrorInsideAHookReachesTheCallerOfTheNotice) {
    std::string gameAppScript = StandardGameApp();
    // Inserted before the final return, since Lua allows no statement after it. The new OnBack
    // replaces the recording one assigned earlier in the script.
    gameAppScript.insert(gameAppScript.rfind("return GameApp"),
                         "function GameApp.OnBack() error('back failed') end\n");
    WriteStandardSet(gameAppScript);
    gameApp->InitLuaVM();
    EXPECT_THROW(gameApp->OnBack(), luab::ScriptError);
    // An error in one hook must leave the VM and the other hooks usable.
    EXPECT_NO_THROW(gameApp->OnFront());
}

}  // namespace
}  // namespace scripttest
