/*
 * Runs one Lua script against real animation components to check the bindings between them. The
 * fixture registers the host and animation bindings, adds a small test module for finding objects
 * by name, and only then starts the Lua state. The test builds an actor in C++, lets the script
 * drive it, and checks the values the script returns.
 */
#include <gtest/gtest.h>

#include "platform/animation/AnimationBindings.h"
#include "platform/animation/Animator.h"
#include "platform/animation/SkeletalAnimation.h"
#include "platform/animation/TimelinePlayer.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/Module.h"
#include "platform/lua/State.h"
#include "support/HostDriver.h"

namespace {

class AnimationBindingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        luab::RegisterHostBindings(state);
        host::RegisterAnimationBindings(state);
        auto& h = d.Host();
        // Gives scripts a way to reach objects made in C++. The lambda keeps a reference to the
        // host, so the host must outlive the Lua state.
        luab::Module(state, "test").Function("Get", [&h](const std::string& name) { return h.Find(name); });
        state.Start();
    }
    std::vector<luab::Value> Run(const std::string& code) { return state.DoString(code); }

    // Declared before state, so it is destroyed after it; the functions registered in Lua still
    // refer to this driver's host.
    testsupport::HostDriver d{"lua-animation"};
    luab::State state;
};

TEST_F(AnimationBindingsTest, ScriptsDriveAnimatorsTimelinesAndSkeletons) {
    auto object = d.Host().CreateObject("Actor");
    auto animator = object->AddComponent<host::Animator>();
    // The transition has no exit time and waits only for the trigger, so the script can cause it
    // with a step of zero length.
    animator->SetController(host::AnimatorController::Read("a.controller", R"({
      "parameters": [{"name": "go", "type": "trigger"}],
      "clips": [{"name": "A", "length": 1}, {"name": "B", "length": 2}],
      "layers": [{"name": "Base", "states": [{"name": "A", "clip": "A"}, {"name": "B", "clip": "B"}],
                  "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "go"}]}]}]})"));
    auto player = object->AddComponent<host::TimelinePlayer>();
    player->playableAsset = host::TimelineAsset::Read("t.playable", R"({"duration": 4})");
    auto skeletal = object->AddComponent<host::SkeletalAnimation>();
    skeletal->skeletonDataAsset =
        host::SkeletonData::Read("s.skel", R"({"animations": [{"name": "idle", "duration": 0.5}]})");
    // The script uses the skeleton's state right away, so the component is initialized here
    // instead of waiting for a frame.
    skeletal->Initialize(true);

    // Clip A lasts 1 s, so Update(0.5) gives a normalized time of 0.5. Lua counts from 1, which
    // makes parameters[1] the "go" trigger.
    auto r = Run(R"(
        local go = test.Get("Actor")
        local anim = go:GetComponent("Animator")
        anim:Play("A", 0, 0)
        anim:Update(0.5)
        local info = anim:GetCurrentAnimatorStateInfo(0)
        local before = info:IsName("Base.A") and info.normalizedTime
        anim:SetTrigger("go")
        anim:Update(0)
        local after = anim:GetCurrentAnimatorStateInfo(0):IsName("B")
        local hash = host.Animator.StringToHash("go") == anim.parameters[1].nameHash

        local player = go:GetComponent("TimelinePlayer")
        local stops = 0
        player:AddStoppedHandler(function() stops = stops + 1 end)
        player:Play()
        player.time = 1.5
        local t = player.time
        player:Stop()

        local sk = go:GetComponent("SkeletalAnimation")
        local entry = sk.state:SetAnimation(0, "idle", false)
        entry.timeScale = 2
        local curve = host.AnimationCurve.Linear(0, 0, 1, 2)
        return before, after, hash, t, stops, player.duration, entry.animationName, curve:Evaluate(0.5)
    )");
    // The indices below follow the order of the script's return statement.
    ASSERT_EQ(r.size(), 8u);
    EXPECT_DOUBLE_EQ(r[0].AsNumber(), 0.5);
    EXPECT_TRUE(r[1].AsBool());
    EXPECT_TRUE(r[2].AsBool());
    EXPECT_DOUBLE_EQ(r[3].AsNumber(), 1.5);
    // The handler is a Lua function, and one Play followed by one Stop must call it once.
    EXPECT_EQ(r[4].AsInteger(), 1);
    EXPECT_DOUBLE_EQ(r[5].AsNumber(), 4.0);
    EXPECT_EQ(r[6].AsString(), "idle");
    // The line runs from 0 at time 0 to 2 at time 1, so halfway it gives 1.
    EXPECT_NEAR(r[7].AsNumber(), 1.0, 1e-6);
    // The script changed the entry through Lua; reading it in C++ shows that both sides share one
    // object, not a copy.
    EXPECT_FLOAT_EQ(skeletal->State()->GetCurrent(0)->timeScale, 2.0f);
}

}  // namespace
