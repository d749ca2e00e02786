// What the scripts reach of the toolbox, the scene manager and the loading
// indicator, called from real Lua in the logged-in system.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "GameFixture.h"
#include "app/UtilApp.h"
#include "platform/android/JavaObject.h"
#include "framework/Util.h"
#include "render/TextureDownloader.h"
#include "framework/ActivityBridge.h"
#include "support/LoopbackHttpServer.h"
#include "ui/UIHelper.h"

namespace apptest {
namespace {

using FrameWork::UIHelper;
using FrameWork::Util;
using FrameWork::UtilApp;

// Exercises the helpers offered to Lua, from scripts and from native code, in a game that is
// already logged in. Run executes a script and Eval brings the value of a Lua expression back to
// the test. Answers that arrive later are gathered in Lua globals such as got, saved and heard,
// and read once a callback has fired or frames have run; they vanish when the VM restarts. Effects
// outside the VM are checked through the host's records and the timeline. SetUp adds a small Tools
// module, and the static indicator state is reset before and after each test.
class ScriptToolboxTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        UIHelper::ResetCircleView();
        GameContent content;
        // Pair hands its arguments back, Nothing returns no value at all, and Count uses
        // select('#'), which counts nil arguments too.
        content.Script("game/tools.lua.bytes", R"(
            Tools = {}
            function Tools.Pair(a, b) return a, b end
            function Tools.Nothing() end
            function Tools.Count(...) return select('#', ...) end
            return Tools
        )");
        // A plain text asset, there to be refused by Util.Instantiate.
        content.File("ui/note/note.txt", "no template");
        StartAndLogIn(content);
        // The calls find their table by its global name, and Tools exists only once this module
        // has run.
        Run("require 'Game/Tools'");
    }
    void TearDown() override {
        GameFixture::TearDown();
        UIHelper::ResetCircleView();
    }
};

TEST_F(ScriptToolboxTest, CallsIntoLuaAnswerWhatTheFunctionReturns) {
    auto results = UtilApp::CallMethod("Tools", "Pair", {luab::Value(1), luab::Value("x")});
    ASSERT_TRUE(results);
    ASSERT_EQ(results->size(), 2u);
    // Native results count from 0, so at(1) is the second value. The list given to scripts counts
    // from 1, which is why the same value is read with [2] further down.
    EXPECT_EQ(results->at(1).AsString(), "x");
    // CallMethod tells a missing function by an empty result. CallLuaMethod answers nil both for a
    // missing function and for one that returns nothing, so its callers cannot tell the two apart.
    EXPECT_FALSE(UtilApp::CallMethod("Tools", "Missing"));
    EXPECT_TRUE(UtilApp::CallLuaMethod("Tools", "Missing").IsNil());
    EXPECT_TRUE(UtilApp::CallLuaMethod("Tools", "Nothing").IsNil());
    // Pair returns 7 and nil here; CallLuaMethod keeps the first value only.
    EXPECT_EQ(UtilApp::CallLuaMethod("Tools", "Pair", {luab::Value(7)}).AsInteger(), 7);
    // From the scripts the arguments come one by one.
    EXPECT_EQ(Eval("FrameWork.Util.CallLuaMethod('Tools', 'Count', 1, 2, 3)").AsInteger(), 3);
    // Without arguments the function gets none, not a single nil, which Count would report as 1.
    EXPECT_EQ(Eval("FrameWork.Util.CallLuaMethod('Tools', 'Count')").AsInteger(), 0);
    EXPECT_EQ(Eval("FrameWork.Util.CallMethod('Tools', 'Pair', 'a', 'b')[2]").AsString(), "b");  // as a list
    EXPECT_TRUE(Eval("FrameWork.Util.CallMethod('Tools', 'Missing')").IsNil());
    EXPECT_EQ(UtilApp::GetUiRoot(), nullptr);  // the sample's uiManager has no UI root
}

// A template the scripts load through the resource facade is copied into
// the scene by Util.Instantiate, under the parent given; an asset that is
// no template is refused with a message naming it.
TEST_F(ScriptToolboxTest, ALoadedTemplateInstantiatesUnderItsParent) {
    // The first copy has no parent and the second goes under the first. Finding 'Inside' in both
    // shows that children are copied along with the root.
    Run(R"(
        local function Template() return FrameWork.ResManager.Instance:Load('scene/MainScene/MainScenePrefab.prefab',
                                                                            FrameWork.AssetKind.Template) end
        Made = FrameWork.Util.Instantiate(Template(), nil)
        Below = FrameWork.Util.Instantiate(Template(), Made)
    )");
    EXPECT_TRUE(Eval("Made ~= nil and FrameWork.Util.Child(Made, 'Inside') ~= nil").AsBool());
    EXPECT_TRUE(Eval("Below.transform.parent == Made.transform").AsBool());
    EXPECT_TRUE(Eval("FrameWork.Util.Child(Below, 'Inside') ~= nil").AsBool());
    // pcall returns a status and then the error, so select(2, ...) picks the message.
    const std::string refused = Eval(R"(select(2, pcall(FrameWork.Util.Instantiate,
        FrameWork.ResManager.Instance:Load('ui/note/note.txt', FrameWork.AssetKind.Text), nil)))")
                                    .AsString();
    EXPECT_NE(refused.find("is no template"), std::string::npos) << refused;
}

TEST_F(ScriptToolboxTest, ConversionsFromTheScripts) {
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Cutting off
    // the fraction would give 3 for 3.5, and rounding away from zero would give 3 for 2.5.
    EXPECT_EQ(Eval("FrameWork.Util.Int(2.5)").AsInteger(), 2);
    EXPECT_EQ(Eval("FrameWork.Util.Int(3.5)").AsInteger(), 4);
    EXPECT_EQ(Eval("FrameWork.Util.Int(-2.5)").AsInteger(), -2);
    // Two decimals are kept, and the half in 0.125 goes down to 0.12. The tolerance allows for
    // single precision.
    EXPECT_NEAR(Eval("FrameWork.Util.Float(0.125)").AsNumber(), 0.12, 1e-6);
    // 1536 / 1024 is 1.5, printed with two decimals.
    EXPECT_EQ(Eval("FrameWork.Util.FormatByteSize(1536)").AsString(), "1.50Kb");
    EXPECT_EQ(Eval("FrameWork.Util.CompareVersion('1.0', '1.0.0')").AsBool(), false);
    // A version that is not a number raises an error, so scripts that pass unchecked text need a
    // pcall. The false read here is pcall's status, not the result of a comparison.
    EXPECT_EQ(Eval("select(1, pcall(FrameWork.Util.CompareVersion, 'x', '1.0'))").AsBool(), false);
    // Text outside ASCII has to survive the round trip byte for byte.
    EXPECT_EQ(Eval("FrameWork.Util.UnBase64String(FrameWork.Util.ToBase64String('登录'))").AsString(),
              "登录");
    // Encoding accepts nil and gives an empty string, whereas decoding malformed text raises an
    // error.
    EXPECT_EQ(Eval("FrameWork.Util.ToBase64String(nil)").AsString(), "");
    EXPECT_EQ(Eval("select(1, pcall(FrameWork.Util.UnBase64String, '!!!!'))").AsBool(), false);
    // The three checks accept strings without a single digit, so a true answer does not promise
    // that the text converts to a number.
    EXPECT_EQ(
        Eval("FrameWork.Util.IsNumeric('') and FrameWork.Util.IsInt('-') and FrameWork.Util.IsUnsign('.')")
            .AsBool(),
        true);
}

TEST_F(ScriptToolboxTest, ClearMemoryCollectsTheVMThenTheHostAssets) {
    // Leaves ten thousand unreachable tables behind, so that a collection has something to free
    // and the memory figure must fall.
    Run("garbage = {} for i = 1, 10000 do garbage[i] = {i} end garbage = nil");
    const int before = FrameWork::LuaManager::Instance()->LuaMemory();
    // Taken beforehand because starting and logging in may already have unloaded assets; only the
    // difference of one counts.
    const size_t unloads = Host().Records().Count("assets.unloadUnused");
    Run("FrameWork.Util.ClearMemory()");
    EXPECT_LT(FrameWork::LuaManager::Instance()->LuaMemory(), before);
    EXPECT_EQ(Host().Records().Count("assets.unloadUnused"), unloads + 1);
}

TEST_F(ScriptToolboxTest, ResourceHandlesGoToTheSoundBanksAndTheBundles) {
    Run("FrameWork.Util.UnloadResFileHandles() FrameWork.Util.LoadResFileHandles()");
    const auto all = Host().Records().All();
    std::vector<std::string> sound;
    // Drops the two Init records made when the sound system starts. What remains must be the
    // unload followed by the reload, in that order.
    for (const auto& r : all)
        if (r.kind == "sound" && r.what != "WwisePlayer.Init" && r.what != "WwiseSoundResManager.Init")
            sound.push_back(r.what);
    EXPECT_EQ(sound, (std::vector<std::string>{"WwiseSoundResManager.UnLoadAllSoudBank",
                                               "WwiseSoundResManager.ReLoadAllBank"}));
}

// An activity that starts the store's download service when asked.
class FetchingActivity : public android::JavaObject {
public:
    FetchingActivity() : JavaObject("com.tovira.lumara.MainActivity") {
        // The Java call itself returns nothing. The code arrives later through
        // ActivityBridge::OnFetchObbResult, which the test calls by hand.
        Define("FetchObb", [](const auto&) { return android::JavaValue(); });
    }
};

TEST_F(ScriptToolboxTest, FetchObbReportsTheCodeToTheScriptOnce) {
    auto activity = std::make_shared<FetchingActivity>();
    // The activity is looked up under this name, so it must be registered before a script asks for
    // the fetch.
    android::JavaBridge::RegisterObject(android::JavaBridge::CurrentActivityName, activity);
    Run(R"(
        got = {}
        local owner = { name = "owner" }
        FrameWork.Util.FetchObb(function(self, code) got[#got + 1] = self.name .. " " .. code end, owner)
    )");
    EXPECT_EQ(activity->CallCount("FetchObb"), 1u);
    EXPECT_EQ(Eval("#got").AsInteger(), 0);
    FrameWork::ActivityBridge::OnFetchObbResult(3);
    // The first result uses up the callback, so code 4 reaches nobody and the list stays at one
    // entry.
    FrameWork::ActivityBridge::OnFetchObbResult(4);
    EXPECT_EQ(Eval("#got").AsInteger(), 1);
    EXPECT_EQ(Eval("got[1]").AsString(), "owner 3");
    // Without an owner the function gets the code as its first argument; no nil is put in front of
    // it.
    Run("FrameWork.Util.FetchObb(function(code) got[#got + 1] = 'plain ' .. code end)");
    FrameWork::ActivityBridge::OnFetchObbResult(5);
    EXPECT_EQ(Eval("got[2]").AsString(), "plain 5");
    Run("FrameWork.Util.FetchObb()");  // no function, no report
    FrameWork::ActivityBridge::OnFetchObbResult(6);
    EXPECT_EQ(Eval("#got").AsInteger(), 2);
    // All three requests reach the activity, including the one made without a function.
    EXPECT_EQ(activity->CallCount("FetchObb"), 3u);
}

TEST_F(ScriptToolboxTest, DownloadTextureReportsTheSavePathWhateverHappens) {
    const std::string folder = Host().Settings().device.persistentDataPath;
    testsupport::LoopbackHttpServer server;
    server.Serve("/pics/a.png", "PNGDATA");
    server.Serve("/pics/missing.png", "", {.status = 404});
    // The callback gets the owner table first and then the save path. It is told nothing of
    // success or failure, so a script has to look for the file itself.
    Run("saved = {} function onSaved(self, path) saved[#saved + 1] = self.tag .. ' ' .. path end");
    Run("FrameWork.Util.DownloadTexture('" + server.Url("/pics/a.png?v=2") + "', '" + folder +
        "/a.png', onSaved, { tag = 'first' })");
    Run("FrameWork.Util.DownloadTexture('" + server.Url("/pics/missing.png") + "', '" + folder +
        "/b.png', onSaved, { tag = 'second' })");
    EXPECT_EQ(Eval("#saved").AsInteger(), 0);  // the request runs over frames
    // The downloads advance only as frames run, while the short sleep leaves time for the server
    // to answer. The deadline turns a lost callback into a failed check instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Eval("#saved").AsInteger() < 2 && std::chrono::steady_clock::now() < deadline) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(Eval("#saved").AsInteger(), 2);
    const std::string first = Eval("saved[1]").AsString(), second = Eval("saved[2]").AsString();
    // The two requests may finish in either order, so each expected report is looked for in both
    // places.
    EXPECT_TRUE(first == "first " + folder + "/a.png" || second == "first " + folder + "/a.png");
    EXPECT_TRUE(first == "second " + folder + "/b.png" || second == "second " + folder + "/b.png");
    std::ifstream in(folder + "/a.png");
    std::string body;
    in >> body;
    EXPECT_EQ(body, "PNGDATA");
    // The 404 is still reported with its path, but no file is written for it.
    EXPECT_FALSE(std::filesystem::exists(folder + "/b.png"));
    EXPECT_EQ(Host().Records().Count("texture", "DownloadAndSaveToLocal"), 2u);
    // This job is only constructed. It shows that the file name is the last part of the URL's
    // path, with the query and the fragment cut off.
    FrameWork::TextureDownloader job("https://cdn.example/pics/c.jpg?x=1#y", "/tmp/c.jpg", {}, {});
    EXPECT_EQ(job.FileName(), "c.jpg");
}

TEST_F(ScriptToolboxTest, SceneListenersFromLuaAreCalledWithTheirTableAndGoWithTheVM) {
    // Registers one progress listener with an owner and one without. Unlike FetchObb, the listener
    // without an owner still gets a first argument, which is nil, so p keeps its place.
    Run(R"(
        heard = {}
        local owner = { name = "owner" }
        local sm = FrameWork.SceneManager.Instance
        sm:AddSceneProgressListener(function(self, p) heard[#heard + 1] = tostring(self and self.name) .. " " .. p end, owner)
        sm:AddSceneProgressListener(function(self, p) heard[#heard + 1] = tostring(self) .. " " .. p end)
        sm:AddLoadSceneCompleteListener(function(self) heard[#heard + 1] = "complete " .. self.name end, owner)
        sm:SetResProgress(1)
    )");
    // The host part is 0 before any switch: 0.39999998 only.
    EXPECT_EQ(Eval("#heard").AsInteger(), 2);
    EXPECT_EQ(Eval("heard[1]:sub(1, 6)").AsString(), "owner ");
    EXPECT_EQ(Eval("heard[2]:sub(1, 4)").AsString(), "nil ");
    ASSERT_TRUE(SwitchTo("MainScene"));
    EXPECT_FALSE(Eval("heard[#heard] == 'complete owner'").AsBool());  // the scripts' part is back at 0
    // After the switch the host's part is full, so filling the scripts' part completes the total
    // and calls the complete listener.
    Scenes().SetResProgress(1.0f);
    EXPECT_TRUE(Eval("heard[#heard] == 'complete owner'").AsBool());

    // A VM restart empties the script listener lists; the native ones stay.
    int natives = 0;
    Scenes().AddSceneProgressListener([&natives](float) { ++natives; });
    FrameWork::UtilApp::ResetGame();
    // Lets the restarted VM come up before it is used again.
    Frames(8);
    Scenes().SetResProgress(0.5f);
    // The native listener outlived the restart and was called just once, by the SetResProgress
    // above.
    EXPECT_EQ(natives, 1);
    EXPECT_TRUE(Eval("heard == nil").AsBool());  // a new VM
}

TEST_F(ScriptToolboxTest, LoadingIndicatorCountsTagsAndAsksTheScriptsWindow) {
    const size_t from = Timeline().size();
    UIHelper::ShowHideCircleView(false, "never", true, nullptr, 15);  // not counted: nothing to remove
    EXPECT_FALSE(UIHelper::CircleViewShown());
    // The flag after the tag asks for a time-out timer: the first "a" and "b" add one, the second
    // "a" only raises the count. The counts are now a = 2 and b = 1.
    UIHelper::ShowHideCircleView(true, "a", true, nullptr, 15);
    UIHelper::ShowHideCircleView(true, "a", false, nullptr, 15);
    UIHelper::ShowHideCircleView(true, "b", true, nullptr, 5);
    EXPECT_EQ(UIHelper::CircleViewCount("a"), 2);
    EXPECT_TRUE(UIHelper::CircleViewShown());
    int timeouts = 0;
    UIHelper::ShowHideCircleView(
        false, "a", true, [&timeouts] { ++timeouts; }, 15);
    UIHelper::ShowHideCircleView(
        false, "b", false, [&timeouts] { ++timeouts; }, 15);
    EXPECT_EQ(timeouts, 1);                    // only a hide with the time-out flag runs the action
    EXPECT_TRUE(UIHelper::CircleViewShown());  // "a" is still counted once
    UIHelper::ShowHideCircleView(false, "a", false, nullptr, 15);
    EXPECT_FALSE(UIHelper::CircleViewShown());
    const auto events = Events(TimelineAfter(from));
    EXPECT_EQ(Count(events, "lua OpenWndByName LoadingCircleView"), 1u);  // one window for every tag
    EXPECT_EQ(Count(events, "lua AddTimeOutTimer a 15"), 1u);
    EXPECT_EQ(Count(events, "lua AddTimeOutTimer b 5"), 1u);
    // Each hide of "a" removes the timer, with or without the flag, hence two removals for one
    // timer added.
    EXPECT_EQ(Count(events, "lua RemoveTimeOutTimer a"), 2u);
    // Three shows and three hides give one appearance and one disappearance, because only the
    // first and the last counted tag change the window.
    EXPECT_EQ(Count(events, "indicator shown"), 1u);
    EXPECT_EQ(Count(events, "indicator hidden"), 1u);

    // A window kept from a VM that has gone is forgotten with its counts.
    UIHelper::ShowHideCircleView(true, "c", false, nullptr, 15);
    // The VM goes while "c" is still counted. The next show has to drop that count and open a
    // window in the new VM, which makes two openings since the mark.
    FrameWork::UtilApp::ResetGame();
    Frames(8);
    UIHelper::ShowHideCircleView(true, "d", false, nullptr, 15);
    EXPECT_EQ(UIHelper::CircleViewCount("c"), 0);
    EXPECT_EQ(UIHelper::CircleViewCount("d"), 1);
    EXPECT_EQ(Count(Events(TimelineAfter(from)), "lua OpenWndByName LoadingCircleView"), 2u);
}

TEST_F(ScriptToolboxTest, TheIndicatorDoesNothingWithoutARunningVM) {
    // With the VM closed there is no script window to ask, so the show must leave the tag
    // uncounted; otherwise a later hide would be owed for a window that never opened.
    FrameWork::LuaManager::Instance()->Close();
    UIHelper::ShowHideCircleView(true, "x", true, nullptr, 15);
    EXPECT_EQ(UIHelper::CircleViewCount("x"), 0);
    EXPECT_EQ(Host().Records().Count("ui", "ShowHideCircleView"), 1u);  // asked, and recorded as asked
}

}  // namespace
}  // namespace apptest
