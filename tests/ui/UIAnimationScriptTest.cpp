// The animation, timeline and list helpers as scripts see them: real
// LuaJIT calling the bound overloads and defaults, and stop callbacks into
// Lua on real timeline players.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <spdlog/sinks/ostream_sink.h>

#include "framework/LMDebuger.h"
#include "platform/animation/AnimationBindings.h"
#include "platform/animation/AnimatorOverrideController.h"
#include "platform/animation/Animator.h"
#include "platform/animation/TimelinePlayer.h"
#include "platform/host/SceneObject.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/Log.h"
#include "platform/lua/ScriptError.h"
#include "platform/lua/State.h"
#include "platform/uikit/UIActiveAnimation.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIWidget.h"
#include "platform/uikit/UikitBindings.h"
#include "ui/TimelineHelper.h"
#include "ui/UIAnimationHelper.h"
#include "ui/UIBindings.h"
#include "ui/UIDynamicSizeWrapContent.h"
#include "uikit/UikitFixture.h"

namespace uitest {
namespace {

using FrameWork::TimelineHelper;

// The three lengths differ, so the time of a completion tells which one was used. Nope matches no
// clip by name and falls back to the longest, 1.2 s; Empty has no clip to override.
const char* kClips = R"({
  "clips": [{"name": "A", "length": 0.5}, {"name": "B", "length": 1.2}, {"name": "C", "length": 0.8}],
  "layers": [{"name": "Base", "default": "A",
              "states": [{"name": "A", "clip": "A"}, {"name": "B", "clip": "B"}, {"name": "C", "clip": "C"},
                         {"name": "Nope", "clip": "C"}, {"name": "Empty"}]}]
})";

// Two outputs share the stream name "Anim", with t2 ahead of t3, so a bind by name has to choose
// between them. An output's `source` is the key of its track, and bindings are looked up by that
// key.
const char* kPlayable = R"({"duration": 2.5,
  "outputs": [{"streamName": "Camera", "source": "t1"}, {"streamName": "Anim", "source": "t2"},
              {"streamName": "Anim", "source": "t3"}],
  "tracks": [{"key": "t1", "name": "cam"}, {"key": "t2", "name": "anim"}, {"key": "t3", "name": "anim2"}]})";

// Real scripts run in one VM per test against the host objects of the base fixture. C++ checks the
// host side, and asserts inside the Lua chunks check what the script receives; a failed assert
// raises an error that fails the test.
class UIAnimationScriptTest : public uikittest::UikitFixture {
protected:
    // The scripts use these types as globals, so all the bindings must be in place before a test
    // runs its first chunk.
    void SetUp() override {
        luab::RegisterHostBindings(lua);
        host::RegisterAnimationBindings(lua);
        uikit::RegisterUikitBindings(lua);
        FrameWork::RegisterUIBindings(lua);
    }
    // Runs `code` with `args` bound to A, B, C.
    std::vector<luab::Value> RunWith(const std::string& code, std::vector<luab::Value> args) {
        // The code is wrapped in a function so that objects can be passed in as parameters.
        // Arguments left out are nil in the script. Names assigned without `local` become globals
        // and stay for later chunks of the same test, which is how `calls`, `clips` or `f` are
        // shared.
        auto fn = lua.DoString("return function(A, B, C) " + code + " end").at(0).AsRef();
        return lua.Call(fn, args);
    }
    template <class T>
    static luab::Value V(const std::shared_ptr<T>& p) {
        return luab::Value::Object(p);
    }
    // A member of the derived class, so it is destroyed before the base fixture and what that
    // holds.
    luab::State lua;
};

// Covers the static form with a caller and a parameter, the instance form with defaults, and the
// form with a bool.
TEST_F(UIAnimationScriptTest, PlayAnimationFormsFromLua) {
    auto window = Make("Window");
    window->AddComponent<uikit::UIPanel>();
    auto go = Make("Button", window.get());
    auto animator = go->AddComponent<host::Animator>();
    animator->SetController(host::AnimatorController::Read("ui/clips.controller", kClips));
    Frame();
    const int noEvent = d.Host().LayerTable().NameToLayer("Sivrel_NoEvent");
    d.Host().Time().timeScale = 2;
    // The caller table comes back as the callback's first argument and 7 as its second. The length
    // waited for is 1.2 s, since "Nope" is not a clip's name.
    RunWith(R"(
        calls = {}
        caller = {}
        UIAnimationHelper.PlayAnimation(A, "Nope", function(who, p) calls[#calls + 1] = {who, p} end, caller, 7)
    )",
            {V(animator)});
    auto helper = go->GetComponent<FrameWork::UIAnimationHelper>();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(window->Layer(), noEvent);
    d.PumpFrames(10, 0.05);  // 1.0 s of game time
    EXPECT_EQ(lua.DoString("return #calls").at(0).AsNumber(), 0);
    // Now 14 frames, or 1.4 s of game time, which is past 1.2.
    d.PumpFrames(4, 0.05);
    // Lua compares tables by identity, so this proves that the very same caller table was handed
    // back and not a copy.
    lua.DoString(R"(
        assert(#calls == 1, "called " .. #calls)
        assert(calls[1][1] == caller and calls[1][2] == 7)
    )");
    // The type of the third argument picks the overload: a bool means a direct play with a
    // direction, while a function or nothing means a play with a completion. The nil calls must
    // return without raising an error.
    RunWith(R"(
        local h = B
        assert(h:IsPlaying() == false)
        assert(h:GetPlayingAnimName() == "Nope")
        -- The instance form, its trailing arguments left out.
        h:PlayAnimation("A")
        assert(h:IsPlaying())
        UIAnimationHelper.PlayAnimationStopBefore(nil, "A")
        UIAnimationHelper.StopAnim(nil)
        UIAnimationHelper.PlayAnimation(A, "B", true)
        assert(A.speed == -1)
        UIAnimationHelper.PlayAnimation(A, "C", false)
        assert(A.speed == 1)
    )",
            {V(animator), V(helper)});
    EXPECT_TRUE(animator->Enabled());
}

TEST_F(UIAnimationScriptTest, StopBeforeRestartsTheNamedStateFromLua) {
    auto window = Make("Window");
    window->AddComponent<uikit::UIPanel>();
    auto go = Make("Button", window.get());
    auto animator = go->AddComponent<host::Animator>();
    animator->SetController(host::AnimatorController::Read("ui/clips.controller", kClips));
    // The animator starts halfway through C, so a restart that kept the old position would show up
    // as B at 0.5 or later.
    animator->Play("C", 0, 0.5f);
    Frame();
    const int layer = window->Layer();
    // The parameter is 1 and is added up, so `calls` is a count of the calls. The caller is nil,
    // which the callback ignores.
    RunWith(R"(
        calls = 0
        UIAnimationHelper.PlayAnimationStopBefore(A, "B", function(_, p) calls = calls + p end, nil, 1, false)
    )",
            {V(animator)});
    EXPECT_TRUE(animator->Enabled());
    EXPECT_EQ(window->Layer(), layer);  // disableEvent false: input stays on
    Frame();
    const auto state = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(state.name, "B");
    EXPECT_LT(state.normalizedTime, 0.5f);
    // One second is short of B's 1.2 s, so nothing may have been called yet; the 4 frames after it
    // go past the end.
    d.PumpFrames(10, 0.1);
    EXPECT_EQ(lua.DoString("return calls").at(0).AsNumber(), 0);
    d.PumpFrames(4, 0.1);
    EXPECT_EQ(lua.DoString("return calls").at(0).AsNumber(), 1);
    EXPECT_EQ(window->Layer(), layer);
}

// The first play runs forwards with a callback, the second backwards with the trailing arguments
// left out.
TEST_F(UIAnimationScriptTest, ActivePlayFromLuaSwitchesTheAnimatorOffAtItsEnd) {
    auto go = Make("Button");
    auto animator = go->AddComponent<host::Animator>();
    animator->SetController(host::AnimatorController::Read("ui/clips.controller", kClips));
    Frame();
    RunWith(R"(
        ends = {}
        caller = {}
        UIAnimationHelper.StopAnim(A)
        assert(not A.enabled)
        UIAnimationHelper.SivrelActiveAnimation(A, "A", true, function(who, p) ends[#ends + 1] = {who, p} end,
                                                caller, 3)
        assert(A.enabled)
    )",
            {V(animator)});
    auto player = go->GetComponent<uikit::UIActiveAnimation>();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_TRUE(player->IsForward());
    // "A" lasts 0.5 s: at 0.3 s the end must not have been reported, and at 0.8 s it must have
    // been, once.
    d.PumpFrames(3, 0.1);
    EXPECT_EQ(lua.DoString("return #ends").at(0).AsNumber(), 0);
    d.PumpFrames(5, 0.1);
    lua.DoString(R"(
        assert(#ends == 1, "called " .. #ends)
        assert(ends[1][1] == caller and ends[1][2] == 3)
    )");
    // The end of the play disables the animator but leaves its object active.
    EXPECT_FALSE(animator->Enabled());
    EXPECT_TRUE(go->ActiveSelf());

    // The trailing defaults: backwards, nothing to call, the end still
    // switches the animator off.
    RunWith(R"(UIAnimationHelper.SivrelActiveAnimation(A, "B", false))", {V(animator)});
    EXPECT_TRUE(animator->Enabled());
    // The same player component is read again, so the second play reused it and only turned its
    // direction round.
    EXPECT_FALSE(player->IsForward());
    // 1.5 s covers the 1.2 s of B. The end count stays at 1 because this play was given no
    // callback.
    d.PumpFrames(15, 0.1);
    EXPECT_FALSE(animator->Enabled());
    EXPECT_EQ(lua.DoString("return #ends").at(0).AsNumber(), 1);
}

TEST_F(UIAnimationScriptTest, ClipOverridesFromLua) {
    std::ostringstream logged;
    // The stream is local to this test, so the sink has to be taken out again before the test
    // returns.
    FrameWork::LMDebuger::SetSink(std::make_shared<spdlog::sinks::ostream_sink_mt>(logged));
    auto go = Make("Button");
    auto animator = go->AddComponent<host::Animator>();
    animator->SetController(host::AnimatorController::Read("ui/clips.controller", kClips));
    Frame();  // in "A"
    auto base = animator->Controller();
    // Lua counts from 1, so clips[1] is "A", the clip already playing: a clip of the same name is
    // refused and no override controller appears. clips[2] is "B" and is accepted whatever state
    // name is passed, because the current state decides.
    RunWith(R"(
        clips = A.runtimeAnimatorController.animationClips
        assert(clips[1].name == "A" and clips[2].name == "B")
        assert(UIAnimationHelper.ReplaceAnimatorStateAnimClip(A, "A", clips[1], 0) == false)
        assert(A.overrideController == nil)
        assert(UIAnimationHelper.ReplaceAnimatorStateAnimClip(A, "ignored", clips[2], 0) == true)
        replaced = A.overrideController
        assert(replaced:Get("A").name == "B")
    )",
            {V(animator)});
    // Holding the first override here keeps it alive, so the later comparison with the second one
    // is between two living objects.
    auto replaced = animator->OverrideController();
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->Base(), base);

    // Over the running override the new one takes that one's base, not the
    // override itself.
    RunWith(R"(
        mine = host.AnimatorOverrideController.New()
        UIAnimationHelper.OverrideAnimatorController(A, mine)
        UIAnimationHelper.SetOverrideControllerClip(mine, "C", clips[2])
        assert(mine:Get("C").name == "B")
        UIAnimationHelper.SmoothSetAnimatorLayerWeight(A, 0, 0.25)
        assert(math.abs(A:GetLayerWeight(0) - 0.25) < 1e-6)
        assert(UIAnimationHelper.IsCurStateNameSame(A, 0, "A"))
        assert(not UIAnimationHelper.IsCurStateNameSame(A, 0, "B"))
    )",
            {V(animator)});
    // Read back from the animator, which shows that the object made in Lua is the one now
    // installed.
    auto mine = animator->OverrideController();
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(mine, replaced);
    EXPECT_EQ(mine->Base(), base);

    // A state without a clip: logged, refused, the running override kept.
    animator->Play("Empty", 0, 0.0f);
    // The frame makes "Empty" the current state; the replacement looks at the current state, not
    // at the name it is given.
    Frame();
    logged.str("");
    EXPECT_FALSE(RunWith(R"(return UIAnimationHelper.ReplaceAnimatorStateAnimClip(A, "Empty", clips[2], 0))",
                         {V(animator)})
                     .at(0)
                     .AsBool());
    EXPECT_NE(logged.str().find(" Can't get animClip to override"), std::string::npos) << logged.str();
    EXPECT_EQ(animator->OverrideController(), mine);
    // An empty animator answers false and changes nothing.
    EXPECT_FALSE(
        RunWith(R"(return UIAnimationHelper.ReplaceAnimatorStateAnimClip(nil, "A", clips[2], 0))", {})
            .at(0)
            .AsBool());
    // There is no result to check here; the chunk only must not raise an error.
    RunWith("UIAnimationHelper.OverrideAnimatorController(nil, mine)", {});
    FrameWork::LMDebuger::SetSink(nullptr);
}

// One object has a timeline player and the other has none. The same function is added, refused a
// second time and then removed, with the number of handlers on the player checked along the way.
TEST_F(UIAnimationScriptTest, TimelineStopCallbacks) {
    auto go = Make("Director");
    auto player = go->AddComponent<host::TimelinePlayer>();
    auto bare = Make("NoPlayer");
    // `f` and `t` are globals on purpose: later chunks need the same function to register it again
    // and to remove it. `t` is passed as the callback's `self`, so the stop must deliver that very
    // table.
    RunWith(R"(
        stops = {}
        t = {name = "t"}
        f = function(self) stops[#stops + 1] = self end
        TimelineHelper.AddLuaCallbackOnStop(A, f, t)
        TimelineHelper.AddLuaCallbackOnStop(B, f, t)
        assert(TimelineHelper.New() ~= nil)
        TimelineHelper.Play(A)
        TimelineHelper.Stop(A)
        assert(#stops == 1 and stops[1] == t)
    )",
            {V(go), V(bare)});
    // Without a player there is nothing to attach to, so no callback is recorded for the object.
    EXPECT_EQ(TimelineHelper::CallbackCount(bare.get()), 0u);

    // A second registration of the same function is refused, naming the
    // object, and attaches nothing.
    std::string message;
    // If no error is raised the message stays empty, and the search for the name below fails the
    // test.
    try {
        RunWith("TimelineHelper.AddLuaCallbackOnStop(A, f, t)", {V(go)});
    } catch (const luab::ScriptError& e) {
        message = e.Message();
    }
    EXPECT_NE(message.find("'Director'"), std::string::npos) << message;
    EXPECT_EQ(player->StoppedHandlerCount(), 1u);
    player->Play();
    player->Stop();
    // One stop before and one now make 2; a doubled handler would have made it 3.
    EXPECT_EQ(lua.DoString("return #stops").at(0).AsNumber(), 2);

    // Removed: nothing is called and the function is let go.
    RunWith(R"(
        TimelineHelper.RemoveLuaCallbackOnStop(A, f)
        TimelineHelper.RemoveLuaCallbackOnStop(A, f)
        TimelineHelper.RemoveLuaCallbackOnStop(B, f)
        watch = setmetatable({f}, {__mode = "v"})
        f = nil
        collectgarbage()
        collectgarbage()
        assert(watch[1] == nil, "the function is still referenced")
    )",
            {V(go), V(bare)});
    // The chunk above removes the function twice and also from an object without a player, and
    // neither may raise an error. Its weak table does not keep the function alive, so once the
    // global is cleared, an entry that survives collection would mean that the callback store
    // still holds it.
    EXPECT_EQ(player->StoppedHandlerCount(), 0u);
    player->Play();
    player->Stop();
    EXPECT_EQ(lua.DoString("return #stops").at(0).AsNumber(), 2);
}

// The handler belongs to the player, which lives on in the host after the second VM is closed.
// Stopping must then skip the dead function and log it instead of calling into a closed VM.
TEST_F(UIAnimationScriptTest, AStopHandlerOutlivingItsVMIsSkipped) {
    auto go = Make("Director");
    auto player = go->AddComponent<host::TimelinePlayer>();
    {
        luab::State other;
        luab::RegisterHostBindings(other);
        FrameWork::RegisterUIBindings(other);
        auto fn = other.DoString("return function() end").at(0).AsRef();
        // The empty reference means that no `self` table is given.
        TimelineHelper::AddLuaCallbackOnStop(go.get(), fn, luab::Ref{});
        other.Dispose();
    }
    std::ostringstream logged;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(logged);
    // The script log is a separate logger from the one used in the clip tests, so the sink is
    // added to its list.
    luab::Log().sinks().push_back(sink);
    player->Play();
    player->Stop();
    // Takes off the last sink, which is the one just added, before the stream it writes to goes
    // away. Nothing else may add a sink in between.
    luab::Log().sinks().pop_back();
    EXPECT_NE(logged.str().find("its VM closed"), std::string::npos) << logged.str();
}

TEST_F(UIAnimationScriptTest, BindingAndDurationOfTimelines) {
    auto go = Make("Director");
    auto player = go->AddComponent<host::TimelinePlayer>();
    // Without an asset the player's own duration is reported. Once the asset is set its 2.5 s take
    // over from the 4.
    player->SetDuration(4);
    auto target = Make("Target");
    EXPECT_EQ(RunWith("return TimelineHelper.GetTimelineTime(A)", {V(go)}).at(0).AsNumber(), 4.0);
    player->playableAsset = host::TimelineAsset::Read("cut.playable", kPlayable);
    EXPECT_EQ(RunWith("return TimelineHelper.GetTimelineTime(A)", {V(go)}).at(0).AsNumber(), 2.5);
    // B has no player, so it serves both as the object to bind and as the case of an object
    // without a timeline.
    RunWith(R"(
        TimelineHelper.SetBind(A, "Anim", B)
        TimelineHelper.SetBind(A, "Nothing", B)
        TimelineHelper.SetBind(nil, "Anim", B)
        -- An empty object, or one without a player, does nothing.
        local function nothing(go)
            TimelineHelper.Play(go)
            TimelineHelper.Stop(go)
            assert(TimelineHelper.GetTimelineTime(go) == 0)
            TimelineHelper.AddLuaCallbackOnStop(go, print, {})
            TimelineHelper.RemoveLuaCallbackOnStop(go, print)
        end
        nothing(nil)
        nothing(B)
    )",
            {V(go), V(target)});
    // Only the first output of the stream name is bound: t2 gets the target and t3 stays empty.
    // The unknown name "Nothing" binds no track, and t1 belongs to another stream.
    EXPECT_EQ(player->GetGenericBinding("t2"), target);
    EXPECT_EQ(player->GetGenericBinding("t3"), nullptr);
    EXPECT_EQ(player->GetGenericBinding("t1"), nullptr);
}

// A view 300 wide over five items of 100 leaves items outside the clip region that can be used
// again when it moves.
TEST_F(UIAnimationScriptTest, ScriptsDriveAListOfUnequalItems) {
    auto view = Make("View");
    auto panel = view->AddComponent<uikit::UIPanel>();
    panel->SetClipping(uikit::Clipping::SoftClip);
    panel->SetBaseClipRegion({0, 0, 300, 100});
    auto scroll = view->AddComponent<uikit::UIScrollView>();
    scroll->SetMovement(0);
    scroll->contentPivot = uikit::Pivot::Left;
    auto listObject = Make("List", view.get());
    // The names carry the child's number, so the text built by the callback tells which item was
    // used again.
    for (int i = 0; i < 5; ++i)
        Add<uikit::UIWidget>("Item" + std::to_string(i), listObject.get())->SetWidth(100);
    auto list = listObject->AddComponent<FrameWork::UIDynamicSizeWrapContent>();
    // The index range 0 to 9 allows ten entries on five items. After Init(5) the items stand for
    // indices 0 to 4, so the current end index is 4.
    RunWith(R"(
        shown = {}
        A.onInitializeItem = function(item, index, data) shown[#shown + 1] = item.name .. ":" .. index .. ":" .. data end
        A.minIndex = 0
        A.maxIndex = 9
        A:Init(5)
        assert(A.m_MaxItemCount == 5 and A.m_CurEndIndex == 4 and A.horizontal)
        assert(#A.children == 5)
    )",
            {V(list)});
    panel->SetClipOffset({250, 0});
    // Moving the clip region brings one item round: child 0 now stands for entry 5, the next after
    // 4. The list `shown` was emptied before Init, so a count of 1 also means that Init made no
    // call of its own.
    lua.DoString(R"(assert(#shown == 1 and shown[1] == "Item0:0:5", shown[1]))");
}

}  // namespace
}  // namespace uitest
