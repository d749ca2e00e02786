/*
 * Checks which trigger the pose switch chooses for an animator state, first directly and then
 * through a running animator. The direct test builds a controller from JSON for each case and
 * compares hashes. The other test pumps frames so that states are really entered and left, then
 * reads the triggers back from the animator and from the host's records. Frames must be pumped
 * after Play before the triggers are read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "character/CharacterBindings.h"
#include "character/SwitchPoseBehaviour.h"
#include "platform/animation/Animator.h"
#include "platform/host/ComponentRegistry.h"
#include "support/HostDriver.h"

namespace {

using host::Animator;
using LMPhysics::SwitchPoseBehaviour;
using nlohmann::json;

// A controller of trigger parameters and one layer "Base Layer" whose
// states all carry the pose switch.
std::shared_ptr<host::AnimatorController> PoseController(const std::vector<std::string>& triggers) {
    json parameters = json::array();
    for (const auto& t : triggers) parameters.push_back({{"name", t}, {"type", "trigger"}});
    json states = json::array();
    // Each state gets a one-element list of behaviours. No case has a parameter for "run", so that
    // state stands for the unmatched one.
    for (const char* s : {"walk", "empty", "idon", "run"})
        states.push_back({{"name", s}, {"behaviours", {{{"type", "SwitchPoseBehaviour"}}}}});
    json doc = {{"parameters", parameters},
                {"layers", {{{"name", "Base Layer"}, {"default", "run"}, {"states", states}}}}};
    return host::AnimatorController::FromJson("anim/pose.controller", doc);
}

// Both hashes are filled because a parameter may match by short name or by full path: "Base
// Layer.walkpose" has to match the state "walk".
host::AnimatorStateInfo StateInfo(const std::string& name) {
    host::AnimatorStateInfo info;
    info.name = name;
    info.layerName = "Base Layer";
    info.shortNameHash = Animator::StringToHash(name);
    info.fullPathHash = Animator::StringToHash("Base Layer." + name);
    return info;
}

class PoseSwitchTest : public ::testing::Test {
protected:
    // The controller names its behaviour by type, so the character components are registered
    // before a test makes an animator.
    void SetUp() override {
        host::ComponentRegistry registry;
        LMPhysics::RegisterCharacterComponents(registry);
    }
    std::shared_ptr<Animator> MakeAnimator(const std::vector<std::string>& triggers) {
        auto object = d.Host().CreateObject("character");
        auto animator = object->AddComponent<Animator>();
        animator->SetController(PoseController(triggers));
        return animator;
    }
    testsupport::HostDriver d{"pose-switch"};
};

// The expected matches fit removing every "pose" from the parameter: "poseidonpose" leaves "idon"
// and "walkposepose" leaves "walk". Case counts, and a parameter without "pose" matches nothing.
TEST_F(PoseSwitchTest, LeavingAStateNamesTheLastParameterThatMatchesIt) {
    struct Case {
        std::vector<std::string> parameters;
        std::string state;
        std::string expected;  // empty: hash 0
    };
    const std::vector<Case> cases = {
        {{"walkpose", "emptypose", "poseidonpose"}, "walk", "walkpose"},
        {{"walkpose", "emptypose", "poseidonpose"}, "empty", "emptypose"},
        {{"walkpose", "emptypose", "poseidonpose"}, "idon", "poseidonpose"},
        {{"walkpose", "emptypose", "poseidonpose"}, "run", ""},
        {{"Base Layer.walkpose"}, "walk", "Base Layer.walkpose"},
        {{"walkpose", "walkposepose"}, "walk", "walkposepose"},
        {{"walkposepose", "walkpose"}, "walk", "walkpose"},
        {{"walkPose"}, "walk", ""},
        {{"walk"}, "walk", ""},
    };
    for (const auto& c : cases) {
        auto animator = MakeAnimator(c.parameters);
        EXPECT_EQ(SwitchPoseBehaviour::PoseTriggerFor(*animator, StateInfo(c.state)),
                  c.expected.empty() ? 0 : Animator::StringToHash(c.expected))
            << c.state << " with " << json(c.parameters).dump();
    }
}

TEST_F(PoseSwitchTest, TheAnimatorsStatesSetTheEmptyPoseOnEntryAndTheirOwnPoseOnExit) {
    EXPECT_EQ(SwitchPoseBehaviour::EmptyPose(), Animator::StringToHash("emptypose"));
    auto animator = MakeAnimator({"walkpose", "emptypose", "poseidonpose"});
    d.PumpFrames(1);
    EXPECT_TRUE(animator->GetBool("emptypose")) << "entering the default state";
    // Cleared so that the next check proves a fresh set on entering walk, not the one left from
    // the default state.
    animator->ResetTrigger("emptypose");

    ASSERT_TRUE(animator->Play("walk", 0));
    d.PumpFrames(1);
    EXPECT_TRUE(animator->GetBool("emptypose"));
    EXPECT_FALSE(animator->GetBool("walkpose")) << "leaving run sets only the trigger of hash 0";
    const auto triggers = d.Host().Records().OfKind("animator.trigger");
    ASSERT_FALSE(triggers.empty());
    bool zero = false;
    // Entering a state records a trigger too, so the records are searched for the zero hash
    // instead of relying on its position.
    for (const auto& r : triggers) zero = zero || r.detail == "0";
    EXPECT_TRUE(zero);

    ASSERT_TRUE(animator->Play("idon", 0));
    d.PumpFrames(1);
    EXPECT_TRUE(animator->GetBool("walkpose"));
    // The state idon has only been entered here. Its own pose follows when the next Play leaves
    // it.
    EXPECT_FALSE(animator->GetBool("poseidonpose"));
    ASSERT_TRUE(animator->Play("walk", 0));
    d.PumpFrames(1);
    EXPECT_TRUE(animator->GetBool("poseidonpose"));
}

}  // namespace
