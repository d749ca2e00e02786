// The animation, timeline and list helpers as scripts see them: real
// LuaJIT calling the bound overloads and defaults, and stop callbacks into
// Lua on real timeline players.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <spdlog/sinks/ostream_sink.h>

#include "platform/animation/AnimationBindings.h"
#include "platform/animation/Animator.h"
#include "platform/animation/TimelinePlayer.h"
#include "platform/host/SceneObject.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/Log.h"
#include "platform/lua/ScriptError.h"
#include "platform/lua/State.h"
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

const char* kClips = R"({
  "clips": [{"name": "A", "length": 0.5}, {"name": "B", "length": 1.2}, {"name": "C", "length": 0.8}],
  "layers": [{"name": "Base", "default": "A",
              "states": [{"name": "A", "clip": "A"}, {"name": "B", "clip": "B"}, {"name": "C", "clip": "C"},
                         {"name": "Nope", "clip": "C"}]}]
})";

const char* kPlayable = R"({"duration": 2.5,
  "outputs": [{"streamName": "Camera", "source": "t1"}, {"streamName": "Anim", "source": "t2"},
              {"streamName": "Anim", "source": "t3"}],
  "tracks": [{"key": "t1", "name": "cam"}, {"key": "t2", "name": "anim"}, {"key": "t3", "name": "anim2"}]})";

class UIAnimationScriptTest : public uikittest::UikitFixture {
protected:
    void SetUp() override {
        luab::RegisterHostBindings(lua);
        host::RegisterAnimationBindings(lua);
        uikit::RegisterUikitBindings(lua);
        FrameWork::RegisterUIBindings(lua);
    }
    // Runs `code` with `args` bound to A, B, C.
    std::vector<luab::Value> RunWith(const std::string& code, std::vector<luab::Value> args) {
        auto fn = lua.DoString("return function(A, B, C) " + code + " end").at(0).AsRef();
        return lua.Call(fn, args);
    }
    template <class T>
    static luab::Value V(const std::shared_ptr<T>& p) {
        return luab::Value::Object(p);
    }
    luab::State lua;
};

TEST_F(UIAnimationScriptTest, PlayAnimationFormsFromLua) {
    auto window = Make("Window");
    window->AddComponent<uikit::UIPanel>();
    auto go = Make("Button", window.get());
    auto animator = go->AddComponent<host::Animator>();
    animator->SetController(host::AnimatorController::Read("ui/clips.controller", kClips));
    Frame();
    const int noEvent = d.Host().LayerTable().NameToLayer("Sivrel_NoEvent");
    d.Host().Time().timeScale = 2;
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
    d.PumpFrames(4, 0.05);
    lua.DoString(R"(
        assert(#calls == 1, "called " .. #calls)
        assert(calls[1][1] == caller and calls[1][2] == 7)
    )");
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

TEST_F(UIAnimationScriptTest, TimelineStopCallbacks) {
    auto go = Make("Director");
    auto player = go->AddComponent<host::TimelinePlayer>();
    auto bare = Make("NoPlayer");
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
    EXPECT_EQ(TimelineHelper::CallbackCount(bare.get()), 0u);

    // A second registration of the same function is refused, naming the
    // object, and attaches nothing.
    std::string message;
    try {
        RunWith("TimelineHelper.AddLuaCallbackOnStop(A, f, t)", {V(go)});
    } catch (const luab::ScriptError& e) {
        message = e.Message();
    }
    EXPECT_NE(message.find("'Director'"), std::string::npos) << message;
    EXPECT_EQ(player->StoppedHandlerCount(), 1u);
    player->Play();
    player->Stop();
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
    EXPECT_EQ(player->StoppedHandlerCount(), 0u);
    player->Play();
    player->Stop();
    EXPECT_EQ(lua.DoString("return #stops").at(0).AsNumber(), 2);
}

TEST_F(UIAnimationScriptTest, AStopHandlerOutlivingItsVMIsSkipped) {
    auto go = Make("Director");
    auto player = go->AddComponent<host::TimelinePlayer>();
    {
        luab::State other;
        luab::RegisterHostBindings(other);
        FrameWork::RegisterUIBindings(other);
        auto fn = other.DoString("return function() end").at(0).AsRef();
        TimelineHelper::AddLuaCallbackOnStop(go.get(), fn, luab::Ref{});
        other.Dispose();
    }
    std::ostringstream logged;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(logged);
    luab::Log().sinks().push_back(sink);
    player->Play();
    player->Stop();
    luab::Log().sinks().pop_back();
    EXPECT_NE(logged.str().find("its VM closed"), std::string::npos) << logged.str();
}

TEST_F(UIAnimationScriptTest, BindingAndDurationOfTimelines) {
    auto go = Make("Director");
    auto player = go->AddComponent<host::TimelinePlayer>();
    player->SetDuration(4);
    auto target = Make("Target");
    EXPECT_EQ(RunWith("return TimelineHelper.GetTimelineTime(A)", {V(go)}).at(0).AsNumber(), 4.0);
    player->playableAsset = host::TimelineAsset::Read("cut.playable", kPlayable);
    EXPECT_EQ(RunWith("return TimelineHelper.GetTimelineTime(A)", {V(go)}).at(0).AsNumber(), 2.5);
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
    EXPECT_EQ(player->GetGenericBinding("t2"), target);
    EXPECT_EQ(player->GetGenericBinding("t3"), nullptr);
    EXPECT_EQ(player->GetGenericBinding("t1"), nullptr);
}

TEST_F(UIAnimationScriptTest, ScriptsDriveAListOfUnequalItems) {
    auto view = Make("View");
    auto panel = view->AddComponent<uikit::UIPanel>();
    panel->SetClipping(uikit::Clipping::SoftClip);
    panel->SetBaseClipRegion({0, 0, 300, 100});
    auto scroll = view->AddComponent<uikit::UIScrollView>();
    scroll->SetMovement(0);
    scroll->contentPivot = uikit::Pivot::Left;
    auto listObject = Make("List", view.get());
    for (int i = 0; i < 5; ++i)
        Add<uikit::UIWidget>("Item" + std::to_string(i), listObject.get())->SetWidth(100);
    auto list = listObject->AddComponent<FrameWork::UIDynamicSizeWrapContent>();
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
    lua.DoString(R"(assert(#shown == 1 and shown[1] == "Item0:0:5", shown[1]))");
}

}  // namespace
}  // namespace uitest
