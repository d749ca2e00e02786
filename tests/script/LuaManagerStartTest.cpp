/*
 * Exercises the life of the VM held by LuaManager: synchronous and frame-by-frame start, closing,
 * dropping the loader, failed starts and calls made with no VM at all. The usual path is that
 * WriteStandardSet puts the bundles in place, a start opens the main one and fires MSG_LuaInit,
 * requires open further bundles on demand, and Close fires MSG_LuaDispos and gives them back.
 * Progress is judged from outside, through message counts, bundle load and unload counts, log
 * lines and the Lua stack height, which is expected to be zero between calls.
 */
#include <gtest/gtest.h>

#include "LuaHostFixture.h"
#include "framework/CommonCShaperCallFun.h"
#include "platform/lua/Looper.h"
#include "script/LuaFileHelper.h"

namespace scripttest {
namespace {

using FrameWork::LuaManager;

class LuaManagerStartTest : public LuaHostFixture {
protected:
    // Counts the fires of `message` and runs `also` inside each.
    std::shared_ptr<int> Count(const char* message, std::function<void()> also = {}) {
        // The counter is shared between the caller and the callback, so it stays valid for as long
        // as either of them holds it. It is raised before also() runs.
        auto count = std::make_shared<int>(0);
        auto cb = std::make_shared<FrameWork::CommonCShaperCallFun>([count, also](const std::any&) {
            ++*count;
            if (also) also();
        });
        lua->RegisterMsg(message, cb);
        callbacks.push_back(cb);
        return count;
    }
    std::vector<std::shared_ptr<FrameWork::BaseCommonCallFun>> callbacks;
};

TEST_F(LuaManagerStartTest, StartsOnceFromTheBundlesWithTheNativeModulesAndAnEmptyStack) {
    WriteStandardSet();
    // -1 cannot be a stack height, so a 0 later proves that the handler ran and found the stack
    // empty.
    int topInInit = -1;
    auto inits = Count(LuaManager::MSG_LuaInit, [&] { topInInit = State().GetTop(); });
    lua->StartLuaVM();
    EXPECT_TRUE(lua->IsLuaVMComplete());
    EXPECT_EQ(*inits, 1);
    EXPECT_EQ(topInInit, 0);
    EXPECT_EQ(State().GetTop(), 0);

    State().DoString(R"(
        local cjson = require("cjson")
        local safe = require("cjson.safe")
        local pb = require("pb")
        encoded = cjson.encode({ a = 1 })
        bad = safe.decode("{")
        pbKind = type(pb.decode)
    )");
    EXPECT_EQ(Eval("encoded").AsString(), R"({"a":1})");
    EXPECT_TRUE(Eval("bad").IsNil());
    EXPECT_EQ(Eval("pbKind").AsString(), "function");
    EXPECT_TRUE(Eval("package.loaded.pb == require('pb')").AsBool());

    lua->StartLuaVM();
    EXPECT_EQ(*inits, 1);
    size_t duplicates = 0;
    for (const auto& line : logs.Lines())
        duplicates +=
            line.text == "LuaAssetBundleContainerNew game : key:lua/lua64/dup.bndl all ready in map";
    EXPECT_EQ(duplicates, 1u);
}

TEST_F(LuaManagerStartTest, OverFramesTheVmCountsAsStartedOnlyOneFrameAfterLuaInit) {
    WriteStandardSet();
    // A list instead of one flag also records how often the message fired: {false} means once, and
    // before completion.
    std::vector<bool> completeInInit;
    auto inits = Count(LuaManager::MSG_LuaInit, [&] { completeInInit.push_back(lua->IsLuaVMComplete()); });
    auto handle = lua->StartRoutine(lua->AsyStartLuaVM());
    ASSERT_NE(lua->GetState(), nullptr);  // the first step runs at once
    EXPECT_EQ(State().GetTop(), 0);
    int frames = 0;
    int initFrame = -1;
    // The limit of 20 frames ends the loop if the routine never finishes. The message is seen
    // after frame 5 and the routine ends at frame 6, so a MSG_LuaInit handler cannot count on
    // IsLuaVMComplete() being true.
    while (!handle->Finished() && frames < 20) {
        Frames(1);
        ++frames;
        if (*inits == 1 && initFrame < 0) initFrame = frames;
    }
    EXPECT_EQ(initFrame, 5);
    EXPECT_EQ(frames, 6);
    EXPECT_EQ(completeInInit, std::vector<bool>{false});
    EXPECT_TRUE(lua->IsLuaVMComplete());

    // A started VM makes a second asynchronous start end at once.
    auto again = lua->StartRoutine(lua->AsyStartLuaVM());
    EXPECT_TRUE(again->Finished());
    EXPECT_EQ(*inits, 1);
}

TEST_F(LuaManagerStartTest, CloseFiresDisposeWhileTheStateLivesThenReleasesEverything) {
    WriteStandardSet();
    lua->StartLuaVM();
    lua->Require("Game/GameApp");
    lua->InitUIUpdateFunc();
    ASSERT_TRUE(lua->UIUpdateFunction().IsPresent());
    EXPECT_EQ(BundleLoads("lua/lua64/game.bndl"), 1u);
    // Only a weak reference is kept, so the test does not itself prolong the looper's life and can
    // tell whether Close let go of it.
    std::weak_ptr<luab::Looper> looper = std::static_pointer_cast<luab::Looper>(
        std::shared_ptr<host::Component>(lua->Looper()->shared_from_this()));

    bool usable = false;
    // The lookup works only if the state is still open when the message fires. The function
    // reference is released inside the handler, before Close tears the state down.
    Count(LuaManager::MSG_LuaDispos, [&] {
        auto fn = lua->GetLuaFun("GameApp.InitModule");
        usable = fn.IsPresent();
        fn.Release();
    });
    lua->Close();
    EXPECT_TRUE(usable);
    EXPECT_FALSE(lua->IsLuaVMComplete());
    EXPECT_EQ(lua->GetState(), nullptr);
    EXPECT_EQ(lua->FileHelper(), nullptr);
    EXPECT_EQ(lua->Looper(), nullptr);
    EXPECT_TRUE(looper.expired() || looper.lock()->IsDestroyed());  // at once, not at the end of the frame
    EXPECT_FALSE(lua->UIUpdateFunction().IsPresent());
    EXPECT_FALSE(lua->GetLuaFun("GameApp.InitModule").IsPresent());
    EXPECT_EQ(BundleUnloads("lua/lua64/game.bndl"), 1u);
    EXPECT_EQ(luab::SourceLoader::Current(), nullptr);

    // A new start opens the routed bundle anew.
    lua->StartLuaVM();
    lua->Require("Game/GameApp");
    EXPECT_EQ(BundleLoads("lua/lua64/game.bndl"), 2u);
}

// No start came first, so handlers of MSG_LuaDispos have to cope with a null state.
TEST_F(LuaManagerStartTest, CloseWithoutAVmStillFiresDispose) {
    auto disposes = Count(LuaManager::MSG_LuaDispos);
    lua->Close();
    EXPECT_EQ(*disposes, 1);
    EXPECT_EQ(lua->GetState(), nullptr);
}

TEST_F(LuaManagerStartTest, AMissingMainBundleFailsTheStartWithAClearScriptError) {
    auto inits = Count(LuaManager::MSG_LuaInit);
    try {
        lua->StartLuaVM();
        FAIL() << "the start went through without Lua bundles";
    } catch (const luab::ScriptError& error) {
        EXPECT_NE(std::string(error.what()).find("main Lua bundle"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(lua->IsLuaVMComplete());
    EXPECT_EQ(*inits, 0);
    EXPECT_TRUE(logs.Contains("Failed to open the main Lua bundle 'lua/lua64.bndl'"));

    // Once the bundles are there the next start replaces what the failed one left.
    WriteStandardSet();
    lua->StartLuaVM();
    EXPECT_TRUE(lua->IsLuaVMComplete());
    EXPECT_EQ(*inits, 1);
}

TEST_F(LuaManagerStartTest, ResetDropsOnlyTheLoaderSoLoadedModulesWorkAndNewRequiresFail) {
    WriteStandardSet();
    lua->StartLuaVM();
    lua->Require("Game/GameApp");
    State().DoString("events = {}");
    lua->Reset();
    EXPECT_EQ(lua->FileHelper(), nullptr);
    EXPECT_TRUE(lua->IsLuaVMComplete());
    ASSERT_NE(lua->Looper(), nullptr);
    EXPECT_EQ(BundleUnloads("lua/lua64/game.bndl"), 1u);

    lua->CallFunction("GameApp.InitModule");
    EXPECT_EQ(Events(), std::vector<std::string>{"InitModule"});
    lua->Require("Game/GameApp");  // loaded already: not run again
    // Game/Later was not required before, so this needs a real read, which fails with the loader
    // gone.
    EXPECT_THROW(lua->Require("Game/Later"), luab::ScriptError);
    EXPECT_TRUE(lua->HasFile("Game/Later"));  // no loader: the host answers true

    // Reset has already given the bundle back; the unchanged count of 1 shows that Close does not
    // do it a second time.
    lua->Close();  // finds no loader
    EXPECT_EQ(BundleUnloads("lua/lua64/game.bndl"), 1u);
}

TEST_F(LuaManagerStartTest, WithoutAVmTheHelpersAnswerNothingAndTheRunnersRaise) {
    EXPECT_FALSE(lua->GetTable("package.loaded").IsPresent());
    EXPECT_TRUE(logs.Contains("Failed to find the table 'package.loaded': the Lua VM is not running."));
    EXPECT_FALSE(lua->GetLuaFun("Main").IsPresent());
    EXPECT_FALSE(lua->CallFunction("Main").has_value());
    EXPECT_FALSE(lua->NewLuaTable().IsPresent());
    EXPECT_EQ(lua->LuaMemory(), 0);
    lua->LuaFullGC();
    lua->LuaGCStep();
    lua->InUpdate(0.1f);
    lua->InitUIUpdateFunc();
    lua->OnSceneUnLoad("Main");
    // The unary plus turns both captureless lambdas into the same function pointer type; without
    // it the list has no common element type.
    for (auto run :
         {+[](LuaManager& m) { m.DoFile("Main.lua"); }, +[](LuaManager& m) { m.Require("Game/GameApp"); }}) {
        try {
            run(*lua);
            ADD_FAILURE() << "ran without a VM";
        } catch (const luab::ScriptError& error) {
            EXPECT_NE(std::string(error.what()).find("the Lua VM is not running"), std::string::npos);
        }
    }
}

TEST_F(LuaManagerStartTest, CallHelpersFindByDottedPathAndAnswerAllResults) {
    WriteStandardSet();
    lua->StartLuaVM();
    State().DoString(
        "T = { inner = { f = function(a, b) return a + b, 'x' end, nothing = function() end } }");
    auto results = lua->CallFunction("T.inner.f", {2, 3});
    ASSERT_TRUE(results.has_value());
    ASSERT_EQ(results->size(), 2u);
    EXPECT_EQ(results->at(0).AsInteger(), 5);
    EXPECT_EQ(results->at(1).AsString(), "x");
    // An empty list means the function ran and returned nothing; a missing function gives no value
    // at all, as checked below.
    auto none = lua->CallFunction("T.inner.nothing");
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
    EXPECT_FALSE(lua->CallFunction("T.inner.missing").has_value());
    EXPECT_GE(bridgeLog.Count("T.inner.missing"), 1u);
    EXPECT_TRUE(lua->GetTable("T.inner").IsPresent());
    EXPECT_FALSE(lua->GetTable("T.inner.f").IsPresent());
    EXPECT_GT(lua->LuaMemory(), 0);
    // The handle keeps one reference in the state for as long as it lives, which is why it is held
    // in a variable while counting.
    const int refs = State().LiveRefCount();
    auto table = lua->NewLuaTable();
    EXPECT_TRUE(table.IsTable());
    EXPECT_EQ(State().LiveRefCount(), refs + 1);
}

TEST_F(LuaManagerStartTest, UiManagerUpdateRunsEveryFrameOnlyWhenTheScriptsDefineIt) {
    WriteStandardSet();
    lua->StartLuaVM();
    lua->InitUIUpdateFunc();  // no script defines it yet
    EXPECT_EQ(bridgeLog.Count("uiManager.Update"), 1u);
    lua->InUpdate(0.1f);

    lua->Require("Game/GameApp");
    lua->InitUIUpdateFunc();
    for (int i = 0; i < 3; ++i) lua->InUpdate(0.1f);
    EXPECT_EQ(Eval("uiManager.updates").AsInteger(), 3);
    EXPECT_EQ(State().GetTop(), 0);

    // InitUIUpdateFunc is called again after the redefinition so that InUpdate runs the new
    // function. Its error reaches the caller, yet the stack must return to 0, or each failing
    // frame would leave values behind.
    State().DoString("function uiManager.Update() error('broken frame') end");
    lua->InitUIUpdateFunc();
    EXPECT_THROW(lua->InUpdate(0.1f), luab::ScriptError);
    EXPECT_EQ(State().GetTop(), 0);
}

TEST_F(LuaManagerStartTest, SocketModulesArePreloadedOnlyWithDebugLua) {
    WriteStandardSet();
    // In Lua the "and" keeps only the first result of the left pcall, so the first value returned
    // is true only if both modules load.
    const char* probe = "return pcall(require, 'socket.core') and pcall(require, 'mime.core')";
    lua->StartLuaVM();
    EXPECT_FALSE(State().DoString(probe).at(0).AsBool());
    lua->Close();

    // The flag is changed between Close and the next start, because the modules are preloaded when
    // a VM starts.
    config->DebugLua = true;
    lua->StartLuaVM();
    EXPECT_TRUE(State().DoString(probe).at(0).AsBool());
    EXPECT_TRUE(Eval("type(require('socket.core').tcp) == 'function'").AsBool());
}

TEST_F(LuaManagerStartTest, ABundleTheFacadeUnloadedUnderTheVmIsOpenedAgainOnTheNextRead) {
    WriteStandardSet();
    lua->StartLuaVM();
    lua->Require("Game/GameApp");
    EXPECT_EQ(BundleLoads("lua/lua64/game.bndl"), 1u);
    res->UnLoadAllAssetBundle(true);
    // Game/Later has not been loaded yet, so the require must read its bundle, whose earlier copy
    // the facade has just unloaded.
    EXPECT_EQ(Eval("require('Game/Later')").AsString(), "later");
    EXPECT_EQ(BundleLoads("lua/lua64/game.bndl"), 2u);
    lua->Close();
    // The reopened copy is the one given back.
    EXPECT_EQ(BundleUnloads("lua/lua64/game.bndl"), 2u);
}

}  // namespace
}  // namespace scripttest
