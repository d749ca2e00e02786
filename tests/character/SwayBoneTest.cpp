// Bone chains stepped by a real host frame by frame: the steps a frame
// takes, the particles a hierarchy gives, where springs settle, weights,
// nested chains, the distance rule, freeze planes, repeatability and bad
// data.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "character/CharacterBindings.h"
#include "character/DynamicBodyBoneColldier.h"
#include "character/SwayBone.h"
#include "character/SwayBoneCollider.h"
#include "character/SwayBonePlaneCollider.h"
#include "platform/graphics/Camera.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/host/DebugDraw.h"
#include "platform/host/Host.h"
#include "RigExpect.h"
#include "support/HostDriver.h"

namespace charactertest {
namespace {

using glm::vec3;
using host::ObjectPtr;
using namespace LMPhysics;

// Counts the steps and keeps the particles as the constraint step finds
// them, so a test sees what the integration produced.
class RecordingSwayBone : public SwayBone {
public:
    int steps = 0;
    // A log that several chains can share, not owned, so it has to outlive every step taken. Null
    // turns the logging off.
    std::vector<std::string>* order = nullptr;
    // Positions from before the constraints, which a test could not recover from m_Particles after
    // the frame.
    std::vector<vec3> atStep;
    using SwayBone::UpdateParticles2;

protected:
    // The base class calls this virtual once per step, which makes it the place to count steps and
    // to log their order across chains.
    void UpdateParticles2() override {
        ++steps;
        if (order) order->push_back(Object()->Name());
        atStep.clear();
        for (const Particle& p : m_Particles) atStep.push_back(p.m_Position);
        // Called last because the base version changes the positions just recorded. Without this
        // call the chain would run with no constraints.
        SwayBone::UpdateParticles2();
    }
};

struct Chain {
    ObjectPtr object;
    // The root bone first, then down the chain. With no exclusions, particle i belongs to bone i;
    // an end particle, if there is one, follows after them.
    std::vector<ObjectPtr> bones;
    std::shared_ptr<RecordingSwayBone> sway;
};

// The y difference is taken from the upper point to the lower one, so hanging down counts as
// positive: from (0, 0) to (1, -1) is 45 degrees. The z component is ignored.
float AngleBelowHorizontal(const vec3& from, const vec3& to) {
    return glm::degrees(std::atan2(from.y - to.y, to.x - from.x));
}

class SwayBoneTest : public ::testing::Test {
protected:
    host::Host& H() { return d.Host(); }

    // A chain object at `at` holding a root bone and `links` further bones,
    // each `step` from the one above it.
    Chain MakeChain(const std::string& name, int links, vec3 step = {1, 0, 0}, vec3 at = vec3(0.0f)) {
        Chain c;
        c.object = H().CreateObject(name);
        c.object->transform().localPosition = at;
        host::SceneObject* parent = c.object.get();
        // Runs to links inclusive, which makes links + 1 bones: the root and the further ones.
        for (int i = 0; i <= links; ++i) {
            auto bone = H().CreateObject(name + "_" + std::to_string(i), parent);
            // The root bone stays exactly on the chain object, so it has no direction from its
            // parent. Some end particle results depend on this.
            if (i > 0) bone->transform().localPosition = step;
            c.bones.push_back(bone);
            parent = bone.get();
        }
        c.sway = c.object->AddComponent<RecordingSwayBone>();
        // The root is set before any frame is pumped; tests adjust the other fields in the same
        // gap.
        c.sway->m_Root = c.bones[0];
        return c;
    }

    // A spring with no gravity and no stiffness, pulled down by `force`.
    static void Springs(SwayBone& s, float force, float elasticity) {
        s.m_Force = {0, -force, 0};
        s.m_Gravity = vec3(0.0f);
        s.m_Elasticity = elasticity;
        s.m_Stiffness = 0;
        // Damping slows the movement but has no effect once the chain is still, so the settling
        // angle does not depend on it.
        s.m_Damping = 0.1f;
        s.m_Inert = 0;
        // Matches frames of 1/60 s, so that such a frame makes one step.
        s.m_UpdateRate = 60;
    }

    // Stands for the host's animation: poses `bone` every frame after the
    // frame's updates.
    void Animate(const ObjectPtr& bone, const glm::quat& pose) {
        // The phase stays registered with the host, so it holds the bone weakly: a bone destroyed
        // later is skipped and not kept alive.
        std::weak_ptr<host::SceneObject> weak = bone;
        H().AddPhaseAfterRoutines([weak, pose] {
            if (auto b = weak.lock()) b->transform().localRotation = pose;
        });
    }

    // Errors and exceptions are logged under separate types, so both counts have to be zero.
    bool NoErrors() const {
        return d.CountLogs(host::LogType::Error) == 0 && d.CountLogs(host::LogType::Exception) == 0;
    }

    testsupport::HostDriver d{"swaybone"};
};

TEST_F(SwayBoneTest, StepsDueFollowTheRate) {
    struct Case {
        const char* what;
        float rate;
        double dt;
        // A frame takes at most one step. At 60 steps a second a frame of 1/120 s is half an
        // interval, so every second frame steps. A frame of 0.1 s holds six intervals and still
        // steps once. Rate 0 steps on every frame.
        std::vector<int> steps;  // steps taken by each frame
    };
    const std::vector<Case> cases = {
        {"frames of two intervals", 60, 1.0 / 30, {1, 1, 1, 1}},
        {"frames of half an interval", 60, 1.0 / 120, {0, 1, 0, 1, 0, 1}},
        {"a frame of six intervals", 60, 0.1, {1, 1}},
        {"rate 0", 0, 1.0 / 120, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        // A new chain for each row, so that no time saved up under one rate carries over to the
        // next.
        Chain chain = MakeChain(c.what, 2);
        chain.sway->m_UpdateRate = c.rate;
        for (size_t frame = 0; frame < c.steps.size(); ++frame) {
            int before = chain.sway->steps;
            d.PumpFrames(1, c.dt);
            EXPECT_EQ(c.steps[frame], chain.sway->steps - before) << c.what << ", frame " << frame;
        }
        if (c.dt == 0.1) {
            // Exactly zero: time left over would otherwise pile up and make later short frames
            // step too early.
            EXPECT_EQ(0.0f, chain.sway->m_Time) << "the rest of a long frame is dropped";
        }
        H().DestroyImmediate(chain.object.get());
    }
}

TEST_F(SwayBoneTest, TheRestPoseReturnsBeforeEachFrameOrEachFixedStep) {
    struct Case {
        SwayBone::UpdateMode mode;
        double dt;
        bool reset;
    };
    // The host's fixed step is 0.02 s: a frame of 0.01 s after a whole
    // number of fixed steps runs none.
    const std::vector<Case> cases = {{SwayBone::UpdateMode::Normal, 0.01, true},
                                     {SwayBone::UpdateMode::UnscaledTime, 0.01, true},
                                     {SwayBone::UpdateMode::AnimatePhysics, 0.01, false},
                                     {SwayBone::UpdateMode::AnimatePhysics, 0.05, true}};
    for (const auto& c : cases) {
        Chain chain = MakeChain("prepare", 1);
        chain.sway->m_UpdateMode = c.mode;
        // Two whole fixed steps, which leaves no remainder. The following 0.01 s then stays below
        // a fixed step, while 0.05 s holds two.
        d.PumpFrames(1, 0.04);
        // Moves the bone by hand after the frame. If the next frame restores the rest pose, the
        // move is gone; otherwise it is still there.
        chain.bones[0]->transform().localPosition = {0, 3, 0};
        d.PumpFrames(1, c.dt);
        EXPECT_EQ(c.reset ? vec3(0.0f) : vec3(0, 3, 0), chain.bones[0]->transform().localPosition)
            << static_cast<int>(c.mode) << " " << c.dt;
        H().DestroyImmediate(chain.object.get());
    }
}

TEST_F(SwayBoneTest, SkippedFramesCarryTheParticlesWithTheObject) {
    Chain chain = MakeChain("skip", 1);
    Springs(*chain.sway, 0.25f, 0.2f);
    for (int frame = 0; frame < 8; ++frame) {
        // Half a unit per frame, at half a step interval per frame, so stepped and skipped frames
        // alternate while the object keeps moving.
        chain.object->transform().localPosition += vec3(0.5f, 0, 0);
        int before = chain.sway->steps;
        d.PumpFrames(1, 1.0 / 120);
        const auto& p = chain.sway->m_Particles;
        // Whether stepped or skipped, the particle keeps its bone length and
        // the bone follows it.
        EXPECT_NEAR(1.0f, glm::length(p[1].m_Position - p[0].m_Position), 1e-5f) << frame;
        ExpectVec(p[1].m_Position, chain.bones[1]->transform().Position(), 1e-5f);
        if (chain.sway->steps == before) {
            // On a skipped frame the half interval waits in m_Time for the next frame to complete
            // it.
            EXPECT_NEAR(1.0f / 120, chain.sway->m_Time, 1e-6f);
        }
    }
    // Eight frames of half an interval give four steps.
    EXPECT_EQ(4, chain.sway->steps);
}

TEST_F(SwayBoneTest, LeavesAndExcludedChildrenGetEndParticles) {
    struct Case {
        const char* what;
        float endLength;
        vec3 endOffset;
        bool excludeLeaf;
        // Counts the bones' own particles and the end particle, if there is one.
        size_t particles;
        // An end length is a multiple of the last bone: 1 + 0.5 * 1 = 1.5. With the leaf excluded,
        // the end hangs on the root, which has zero length to its parent, so it lands on the root
        // itself. An offset has to reach a minimum length to count: 2e-5 does and 5e-6 does not.
        vec3 end;  // the last particle
    };
    const std::vector<Case> cases = {
        {"end length", 0.5f, vec3(0.0f), false, 3, {1.5f, 0, 0}},
        {"end offset", 0, {0, 0.2f, 0}, false, 3, {1, 0.2f, 0}},
        {"neither", 0, vec3(0.0f), false, 2, {1, 0, 0}},
        {"excluded, end length", 0.5f, vec3(0.0f), true, 2, {0, 0, 0}},
        {"excluded, offset long enough", 0, {0, 2e-5f, 0}, true, 2, {0, 2e-5f, 0}},
        {"excluded, offset too short", 0, {0, 5e-6f, 0}, true, 1, {0, 0, 0}},
        {"excluded, nothing", 0, vec3(0.0f), true, 1, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        Chain chain = MakeChain(c.what, 1);
        chain.sway->m_EndLength = c.endLength;
        chain.sway->m_EndOffset = c.endOffset;
        if (c.excludeLeaf) chain.sway->m_Exclusions = {chain.bones[1]};
        // Builds the particles directly from the bones, with no frame pumped, so no step has moved
        // them yet.
        chain.sway->SetupParticles();
        const auto& p = chain.sway->m_Particles;
        ASSERT_EQ(c.particles, p.size()) << c.what;
        ExpectVec(c.end, p.back().m_Position, 1e-6f, c.what);
        // The stored index has to equal the place in the list, because parents are referred to by
        // index.
        for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ(static_cast<int>(i), p[i].idx);
        H().DestroyImmediate(chain.object.get());
    }
}

TEST_F(SwayBoneTest, ParticlesComeParentsFirstInChildOrder) {
    // root -> a -> a1, root -> b (excluded subtree b -> b1), root -> c.
    auto object = H().CreateObject("tree");
    auto root = H().CreateObject("root", object.get());
    auto a = H().CreateObject("a", root.get());
    auto a1 = H().CreateObject("a1", a.get());
    auto b = H().CreateObject("b", root.get());
    H().CreateObject("b1", b.get());
    auto c = H().CreateObject("c", root.get());
    a->transform().localPosition = {1, 0, 0};
    a1->transform().localPosition = {1, 0, 0};
    b->transform().localPosition = {0, 1, 0};
    c->transform().localPosition = {0, 0, 3};
    auto sway = object->AddComponent<SwayBone>();
    sway->m_Root = root;
    // The whole subtree under b is dropped and replaced by one end particle on the root, so b1
    // leaves no trace.
    sway->m_Exclusions = {b};
    sway->m_EndLength = 1;
    sway->SetupParticles();

    std::vector<std::string> names;
    std::vector<int> parents;
    std::vector<float> lengths;
    for (const auto& p : sway->m_Particles) {
        // An end particle has no transform, so code walking the particles has to test for that
        // before touching a bone.
        names.push_back(p.m_Transform ? p.m_Transform->Name() : "end");
        parents.push_back(p.m_ParentIndex);
        // The length is added up from the root and is not the length of one bone: a1 has 1 + 1 =
        // 2.
        lengths.push_back(p.m_BoneLength);
    }
    EXPECT_EQ((std::vector<std::string>{"root", "a", "a1", "end", "end", "c", "end"}), names);
    // A parent comes before its children in the list, so one forward pass finds every parent
    // already handled.
    EXPECT_EQ((std::vector<int>{-1, 0, 1, 2, 0, 0, 5}), parents);
    // An end continues its bone's line by the bone's length: past a1 by 1,
    // past c by 3; the root sits on its own parent, so the end for the
    // excluded b sits on the root.
    EXPECT_EQ((std::vector<float>{0, 1, 2, 3, 0, 3, 6}), lengths);
    // The longest path from the root, here through c and its end: 3 + 3 = 6. A sum over all
    // branches would be larger.
    EXPECT_FLOAT_EQ(6.0f, sway->m_BoneTotalLength);
}

TEST_F(SwayBoneTest, CurvesScaleTheParametersAlongTheChainAndTheResultIsClamped) {
    Chain chain = MakeChain("curves", 2);
    SwayBone& s = *chain.sway;
    s.m_Damping = 0.8f;
    // The curve is read at the particle's length over the total: 0, 0.5 and 1 for three bones. It
    // gives 0, 1 and 2, so damping becomes 0, 0.8 and 1.6, the last cut to 1.
    s.m_DampingDistrib = host::AnimationCurve::Linear(0, 0, 1, 2);
    s.m_Radius = 0.3f;
    // Factors 3, 1 and -1 give radii of 0.9, 0.3 and -0.3; the last is raised to 0.
    s.m_RadiusDistrib = host::AnimationCurve::Linear(0, 3, 1, -1);
    s.m_Elasticity = 0.25f;  // its curve has no keys: ignored
    // Out of range on purpose and without a curve, so the limits must hold for plain values too:
    // stiffness drops to 1 and the negative inert rises to 0.
    s.m_Stiffness = 1.5f;
    s.m_Inert = -0.5f;
    s.SetupParticles();
    const auto& p = s.m_Particles;
    ASSERT_EQ(3u, p.size());
    struct Expected {
        float damping, radius;
    };
    const Expected expected[] = {{0.0f, 0.9f}, {0.8f, 0.3f}, {1.0f, 0.0f}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(expected[i].damping, p[i].m_Damping) << i;
        EXPECT_NEAR(expected[i].radius, p[i].m_Radius, 1e-6f) << i;
        EXPECT_FLOAT_EQ(0.25f, p[i].m_Elasticity);
        EXPECT_FLOAT_EQ(1.0f, p[i].m_Stiffness);
        EXPECT_FLOAT_EQ(0.0f, p[i].m_Inert);
    }

    s.m_UpdateRate = -5;
    s.m_Damping = 2;
    s.m_Radius = -1;
    // Here the component's own fields are limited, not the particles. A negative rate becomes 0,
    // which means a step on every frame.
    s.OnValidate();
    EXPECT_EQ(0.0f, s.m_UpdateRate);
    EXPECT_EQ(1.0f, s.m_Damping);
    EXPECT_EQ(0.0f, s.m_Radius);
}

TEST_F(SwayBoneTest, ASpringSettlesWhereForceAndElasticityBalance) {
    // The fixed point is tan(angle) = (1 - e) f / (e L).
    struct Case {
        // With force 0.25, elasticity 0.2 and length 1 the tangent is 0.8 * 0.25 / 0.2 = 1, so 45
        // degrees. With 0.05 and 0.1 it is 0.9 * 0.05 / 0.1 = 0.45, so 24.228 degrees.
        float force, elasticity, angle;
    };
    for (const Case& c : {Case{0.25f, 0.2f, 45.0f}, Case{0.05f, 0.1f, 24.228f}}) {
        Chain chain = MakeChain("spring", 1);
        Springs(*chain.sway, c.force, c.elasticity);
        // Four seconds at one step per frame, long enough for the swing to die down to within 0.01
        // degrees.
        d.PumpFrames(240, 1.0 / 60);
        const auto& p = chain.sway->m_Particles;
        EXPECT_NEAR(c.angle, AngleBelowHorizontal(p[0].m_Position, p[1].m_Position), 0.01f) << c.force;
        // The force stretches the link in each step, and the constraint has to bring it back to
        // the bone's length.
        EXPECT_NEAR(1.0f, glm::length(p[1].m_Position - p[0].m_Position), 1e-5f);
        ExpectVec(p[1].m_Position, chain.bones[1]->transform().Position(), 1e-5f, "the bone follows");
        EXPECT_EQ(240, chain.sway->steps);
        H().DestroyImmediate(chain.object.get());
    }
    // Each bone of a longer chain settles at that angle from its own rest
    // direction, which its parent's rest pose gives.
    Chain two = MakeChain("two", 2);
    Springs(*two.sway, 0.25f, 0.2f);
    d.PumpFrames(240, 1.0 / 60);
    const auto& p = two.sway->m_Particles;
    EXPECT_NEAR(45.0f, AngleBelowHorizontal(p[0].m_Position, p[1].m_Position), 0.01f);
    EXPECT_NEAR(45.0f, AngleBelowHorizontal(p[1].m_Position, p[2].m_Position), 0.01f);
}

TEST_F(SwayBoneTest, GravityActsOnlyBeyondTheRootsSetupFrame) {
    Chain chain = MakeChain("gravity", 1);
    Springs(*chain.sway, 0, 0.2f);
    chain.sway->m_Gravity = {0, -0.25f, 0};
    d.PumpFrames(120, 1.0 / 60);
    // The gravity has the same size as the force that bends a chain by 45 degrees, yet the bone
    // stays level, because its share along the setup direction is taken out.
    ExpectVec({1, 0, 0}, chain.sway->m_Particles[1].m_Position, 1e-5f, "at rest while the root is as set up");
    ExpectVec({1, 0, 0}, chain.bones[1]->transform().Position(), 1e-5f);

    // Turning about x leaves the bone pointing along x but carries the setup direction of gravity
    // into the horizontal. Nothing is taken out any more, and the full 0.25 bends the chain as the
    // plain force did.
    chain.object->transform().Rotate({1, 0, 0}, 90);
    d.PumpFrames(240, 1.0 / 60);
    const auto& p = chain.sway->m_Particles;
    EXPECT_NEAR(45.0f, AngleBelowHorizontal(p[0].m_Position, p[1].m_Position), 0.01f);
}

TEST_F(SwayBoneTest, WeightZeroKeepsTheAnimatedPoseAndRaisingItResets) {
    Chain chain = MakeChain("weight", 1);
    Springs(*chain.sway, 0.25f, 0.2f);
    // A pose different from the rest pose, so a bone that keeps the animation can be told from one
    // that was reset.
    const glm::quat pose = glm::angleAxis(glm::radians(20.0f), vec3(0, 0, 1));
    Animate(chain.bones[0], pose);
    d.PumpFrames(30, 1.0 / 60);
    // The absolute dot product of two unit quaternions is 1 for equal rotations, whichever sign
    // they carry. Below 0.999 the chain has visibly turned the root away from the pose.
    EXPECT_LT(std::abs(glm::dot(pose, chain.bones[0]->transform().localRotation)), 0.999f);

    chain.sway->SetWeight(0);
    EXPECT_EQ(0.0f, chain.sway->GetWeight());
    int before = chain.sway->steps;
    d.PumpFrames(5, 1.0 / 60);
    EXPECT_EQ(before, chain.sway->steps);
    // An exact comparison: at weight 0 nothing may be blended or written back, not even a rounding
    // error.
    EXPECT_EQ(pose, chain.bones[0]->transform().localRotation);

    // The reset happens inside this call, before another frame runs. Equal current and previous
    // positions mean no velocity from before the pause.
    chain.sway->SetWeight(1);
    const auto& p = chain.sway->m_Particles;
    for (size_t i = 0; i < p.size(); ++i) {
        EXPECT_EQ(p[i].m_Position, p[i].m_PrevPosition);
        ExpectVec(chain.bones[i]->transform().Position(), p[i].m_Position, 1e-6f);
    }
    d.PumpFrames(1, 1.0 / 60);
    EXPECT_EQ(before + 1, chain.sway->steps);
}

TEST_F(SwayBoneTest, NestedChainsStepRightAfterTheirParents) {
    // The template below names the recording class, so the registry has to know it before the tree
    // is built.
    H().Registry().Register<RecordingSwayBone>("RecordingSwayBone");
    // Each chain on its own object, its bones below it; listed youngest
    // first so that no chain is built after the one it names.
    auto chainObject = [](const char* name, const char* parent) {
        nlohmann::json c = {{"type", "RecordingSwayBone"}, {"m_Root", {{"ref", std::string(name) + "/b0"}}}};
        // Left out for the topmost chain, which then steps by itself.
        if (parent) c["parentDyanmicBone"] = {{"ref", parent}};
        return nlohmann::json{
            {"name", name},
            {"components", {c}},
            {"children", {{{"name", "b0"}, {"children", {{{"name", "b1"}, {"position", {1, 0, 0}}}}}}}}};
    };
    nlohmann::json tree = {{"name", "rig"},
                           {"children",
                            {chainObject("grandchild", "child"), chainObject("child", "parent"),
                             chainObject("parent", nullptr)}}};
    auto rig = H().InstantiateTree(tree);
    std::vector<std::string> order;
    auto of = [&](const char* name) {
        auto sway = rig->FindChild(name)->GetComponent<RecordingSwayBone>();
        // All three chains write into one log, which gives their order relative to each other.
        sway->order = &order;
        sway->m_Force = {0, -0.1f, 0};
        // Steps on every frame, so the log has one entry per chain and frame.
        sway->m_UpdateRate = 0;
        return sway;
    };
    auto parent = of("parent"), child = of("child"), grandchild = of("grandchild");
    ASSERT_EQ(parent, child->parentDyanmicBone.lock());
    ASSERT_EQ(child, grandchild->parentDyanmicBone.lock());
    // Only the direct child is listed; the grandchild is reached through the child.
    ASSERT_EQ(1u, parent->childBoneList.size());

    d.PumpFrames(3, 1.0 / 60);
    const std::vector<std::string> once = {"parent", "child", "grandchild"};
    std::vector<std::string> three;
    for (int i = 0; i < 3; ++i) three.insert(three.end(), once.begin(), once.end());
    // Three frames must repeat the same order, parents first, although the template lists the
    // chains the other way round.
    EXPECT_EQ(three, order);

    // A chain with a parent never steps by itself.
    parent->SetEnabled(false);
    order.clear();
    d.PumpFrames(2, 1.0 / 60);
    // Child and grandchild are still enabled here. Their silence shows that their steps come from
    // the parent.
    EXPECT_TRUE(order.empty());
    parent->SetEnabled(true);

    // Disabling puts the bones back and leaves the parent's list; enabling
    // starts again from the bones and registers again.
    d.PumpFrames(10, 1.0 / 60);
    auto childRoot = rig->FindChild("child/b0");
    // Guards the next check: if the bone had not turned, finding it at rest would prove nothing.
    ASSERT_NE(glm::quat(1, 0, 0, 0), childRoot->transform().localRotation);
    child->SetEnabled(false);
    EXPECT_EQ(glm::quat(1, 0, 0, 0), childRoot->transform().localRotation);
    EXPECT_TRUE(parent->childBoneList.empty());
    order.clear();
    d.PumpFrames(1, 1.0 / 60);
    // Leaving the parent's list cuts off the grandchild as well, since the child is what steps it.
    EXPECT_EQ((std::vector<std::string>{"parent"}), order);

    child->SetEnabled(true);
    // One entry and not two: registering again must not leave a stale or doubled entry, or the
    // child would step twice per frame.
    EXPECT_EQ(1u, parent->childBoneList.size());
    for (const auto& p : child->m_Particles) {
        ExpectVec(p.m_Transform->transform().Position(), p.m_Position, 1e-6f, "reset to the bones");
        EXPECT_EQ(p.m_Position, p.m_PrevPosition);
    }
    order.clear();
    d.PumpFrames(1, 1.0 / 60);
    EXPECT_EQ(once, order);
    EXPECT_TRUE(NoErrors());
}

TEST_F(SwayBoneTest, AFarCameraStopsTheChainAndComingNearStartsAfresh) {
    auto camera = H().CreateObject("camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<host::Camera>();
    camera->transform().localPosition = {5, 0, 0};
    Chain chain = MakeChain("distant", 1);
    Springs(*chain.sway, 0.25f, 0.2f);
    chain.sway->m_UpdateRate = 0;
    // Off unless set. The positions below bracket the limit: the chain runs at distances 5 and 19
    // and stops at 30 and 25.
    chain.sway->m_DistantDisable = true;
    const glm::quat pose = glm::angleAxis(glm::radians(30.0f), vec3(0, 0, 1));
    Animate(chain.bones[0], pose);
    d.PumpFrames(30, 1.0 / 60);
    EXPECT_EQ(30, chain.sway->steps);
    EXPECT_FALSE(chain.sway->m_DistantDisabled);

    camera->transform().localPosition = {30, 0, 0};
    d.PumpFrames(3, 1.0 / 60);
    EXPECT_TRUE(chain.sway->m_DistantDisabled);
    // The count stays where it was, and the bone shows the animated pose untouched, as at weight
    // 0.
    EXPECT_EQ(30, chain.sway->steps);
    EXPECT_EQ(pose, chain.bones[0]->transform().localRotation);

    camera->transform().localPosition = {0, 19, 0};
    d.PumpFrames(1, 1.0 / 60);
    EXPECT_FALSE(chain.sway->m_DistantDisabled);
    EXPECT_EQ(31, chain.sway->steps);
    // Reset to the animated bones, then one integration: bone + force.
    ExpectVec(pose * vec3(1, 0, 0) + vec3(0, -0.25f, 0), chain.sway->atStep[1], 1e-5f);

    // A reference object takes the camera's place.
    auto reference = H().CreateObject("reference");
    // The camera is still at distance 19, near enough for the chain to run, so only the object at
    // 25 can explain the stop.
    reference->transform().localPosition = {0, 0, 25};
    chain.sway->m_ReferenceObject = reference;
    d.PumpFrames(1, 1.0 / 60);
    EXPECT_TRUE(chain.sway->m_DistantDisabled);
}

TEST_F(SwayBoneTest, FreezeAxisKeepsEachParticleInItsParentsPlane) {
    struct Case {
        SwayBone::FreezeAxis axis;
        int frozen;  // the world component that must stay 0, or -1
    };
    for (const Case& c : {Case{SwayBone::FreezeAxis::None, -1}, Case{SwayBone::FreezeAxis::X, 0},
                          Case{SwayBone::FreezeAxis::Z, 2}}) {
        Chain chain = MakeChain("freeze", 2, {0, -1, 0});
        Springs(*chain.sway, 0, 0.1f);
        // Replaces the downward force with an equal push along x and z, both across the hanging
        // chain, so freezing one of them leaves the other visible.
        chain.sway->m_Force = {0.05f, 0, 0.05f};
        chain.sway->m_FreezeAxis = c.axis;
        d.PumpFrames(60, 1.0 / 60);
        // Starts at 1, because the root particle stays with its bone and would pass the frozen
        // check for the wrong reason.
        for (size_t i = 1; i < chain.sway->m_Particles.size(); ++i) {
            const vec3 pos = chain.sway->m_Particles[i].m_Position;
            // The y component is left out: it follows from the bone length and says nothing about
            // the plane.
            for (int k : {0, 2}) {
                if (k == c.frozen)
                    EXPECT_NEAR(0.0f, pos[k], 1e-5f) << static_cast<int>(c.axis);
                else
                    EXPECT_GT(std::abs(pos[k]), 0.01f) << static_cast<int>(c.axis);
            }
        }
        H().DestroyImmediate(chain.object.get());
    }
}

TEST_F(SwayBoneTest, OnlyAParentWithAtMostOneChildIsTurned) {
    // One rotation can aim a parent at one child but not at two that pull different ways, so with
    // two children the parent keeps its rotation.
    for (int children : {1, 2}) {
        auto object = H().CreateObject("branch");
        auto root = H().CreateObject("root", object.get());
        std::vector<ObjectPtr> leaves;
        for (int i = 0; i < children; ++i) {
            auto leaf = H().CreateObject("leaf", root.get());
            leaf->transform().localPosition = {i == 0 ? 1.0f : -1.0f, 0, 0};
            leaves.push_back(leaf);
        }
        auto sway = object->AddComponent<SwayBone>();
        sway->m_Root = root;
        Springs(*sway, 0.25f, 0.2f);
        d.PumpFrames(20, 1.0 / 60);
        const bool turned = root->transform().localRotation != glm::quat(1, 0, 0, 0);
        EXPECT_EQ(children == 1, turned) << children;
        for (size_t i = 0; i < leaves.size(); ++i) {
            // The leaves drop in both cases. Where the parent does not turn, their positions alone
            // have to bring them onto their particles.
            EXPECT_LT(leaves[i]->transform().Position().y, -0.1f);
            // Particle 0 is the root, so leaf i has particle i + 1.
            ExpectVec(sway->m_Particles[i + 1].m_Position, leaves[i]->transform().Position(), 1e-5f);
        }
        H().DestroyImmediate(object.get());
    }
}

TEST_F(SwayBoneTest, TheSameSceneRunsBitForBitTheSame) {
    auto run = [] {
        // Each run has a driver of its own, so nothing carried over in the fixture's host can make
        // the two runs alike or different.
        testsupport::HostDriver driver("swayrepeat");
        host::Host& h = driver.Host();
        auto body = h.CreateObject("body");
        auto sphere = h.CreateObject("sphere", body.get())->AddComponent<SwayBoneCollider>();
        sphere->transform().localPosition = {2, -1.5f, 0};
        sphere->m_Radius = 0.6f;
        auto capsule = h.CreateObject("capsule", body.get())->AddComponent<SwayBoneCollider>();
        capsule->transform().localPosition = {5, -2, 0};
        capsule->m_Radius = 0.4f;
        capsule->m_Height = 3;
        capsule->m_Direction = SwayBoneColliderBase::Direction::Z;
        auto plane = h.CreateObject("plane", body.get())->AddComponent<SwayBonePlaneCollider>();
        plane->transform().localPosition = {0, -4, 0};
        auto piece = h.CreateObject("piece", body.get())->AddComponent<DynamicBodyBoneColldier>();
        piece->transform().localPosition = {7, -1, -3};
        piece->ChildTransform = h.CreateObject("pieceEnd", piece->Object());
        // The piece runs along z from -3 to 3 and so lies across the whole row of chains, which
        // spans -2.5 to 2.4.
        piece->ChildTransform->transform().localPosition = {0, 0, 6};
        piece->m_BeginRadius = 0.5f;
        piece->m_EndRadius = 0.3f;
        std::vector<std::shared_ptr<SwayBone>> chains;
        for (int c = 0; c < 50; ++c) {
            auto object = h.CreateObject("chain" + std::to_string(c), body.get());
            object->transform().localPosition = {0, 0, 0.1f * static_cast<float>(c) - 2.5f};
            host::SceneObject* parent = object.get();
            ObjectPtr root;
            for (int b = 0; b < 10; ++b) {
                auto bone = h.CreateObject("bone", parent);
                // Three slightly different slopes, so neighbouring chains do not all meet the
                // colliders in the same way.
                if (b > 0) bone->transform().localPosition = {0.9f, 0.05f * static_cast<float>(c % 3), 0};
                if (!root) root = bone;
                parent = bone.get();
            }
            auto sway = object->AddComponent<SwayBone>();
            sway->m_Root = root;
            sway->m_Gravity = {0, -0.02f, 0};
            sway->m_Inert = 0.3f;
            sway->m_Radius = 0.1f;
            sway->m_EndLength = 0.5f;
            // All fifty chains share these four colliders, so state kept in a collider during one
            // chain's step could show up in the next.
            sway->m_Colliders = {sphere, capsule, plane, piece};
            chains.push_back(sway);
        }
        std::vector<vec3> positions;
        for (int frame = 0; frame < 300; ++frame) {
            // Chains and colliders hang below the body and are carried along together, in movement
            // computed from the frame number alone.
            body->transform().localPosition = {0.3f * std::sin(0.1f * static_cast<float>(frame)), 0, 0};
            body->transform().localRotation =
                glm::angleAxis(0.2f * std::sin(0.05f * static_cast<float>(frame)), vec3(1, 0, 0));
            // Uneven frame times bring the saved-up step time into the comparison as well.
            driver.PumpFrames(1, frame % 3 == 0 ? 1.0 / 45 : 1.0 / 70);
            for (const auto& s : chains)
                for (const auto& p : s->m_Particles) positions.push_back(p.m_Position);
        }
        return positions;
    };
    const std::vector<vec3> first = run();
    const std::vector<vec3> second = run();
    // Each chain has ten bones and one end particle, hence eleven positions per frame.
    ASSERT_EQ(300u * 50u * 11u, first.size());
    ASSERT_EQ(first.size(), second.size());
    // Compares bits and not values, so even 0 against -0 counts as a difference.
    EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size() * sizeof(vec3)));
    bool allFinite = true;
    for (const vec3& v : first) allFinite = allFinite && Finite(v);
    // Needed on top of the comparison, because two runs with the same NaN bits would pass it.
    EXPECT_TRUE(allFinite);
}

TEST_F(SwayBoneTest, DestroyedBonesAndCollidersStopQuietly) {
    auto blocker = H().CreateObject("blocker")->AddComponent<SwayBoneCollider>();
    blocker->transform().localPosition = {1, -0.5f, 0};
    blocker->m_Radius = 0.3f;
    Chain chain = MakeChain("destroyed", 3);
    Springs(*chain.sway, 0.25f, 0.2f);
    // An empty entry among the colliders has to be skipped and must not end the step.
    chain.sway->m_Colliders = {blocker, nullptr};
    d.PumpFrames(10, 1.0 / 60);
    const float pushed = glm::length(chain.sway->m_Particles[1].m_Position - vec3(1, -0.5f, 0));
    // The particle may rest on the surface, so a small rounding error below the radius is allowed.
    EXPECT_GE(pushed, 0.3f - 1e-5f);

    H().Destroy(blocker.get());
    d.PumpFrames(30, 1.0 / 60);
    // The chain still lists the destroyed collider, yet all thirty frames step: losing a collider
    // does not stop a chain.
    EXPECT_EQ(40, chain.sway->steps);

    // A bone in the middle goes (a later combine removed it) at the end of
    // the frame: no step after it.
    H().Destroy(chain.bones[2].get());
    d.PumpFrames(3, 1.0 / 60);
    // Removal waits for the end of the frame, so the first of the three frames still steps and the
    // other two do not: 40 + 1 = 41.
    EXPECT_EQ(41, chain.sway->steps);
    H().Destroy(chain.bones[0].get());
    d.PumpFrames(3, 1.0 / 60);
    EXPECT_EQ(41, chain.sway->steps);
    // With the root gone there is nothing to build from, so the list ends up empty. The weight
    // changes after it run the reset on that empty list.
    chain.sway->SetupParticles();
    chain.sway->SetWeight(0);
    chain.sway->SetWeight(1);
    d.PumpFrames(2, 1.0 / 60);
    EXPECT_TRUE(chain.sway->m_Particles.empty());
    EXPECT_TRUE(NoErrors());
}

TEST_F(SwayBoneTest, ABoneMovedElsewhereInTheHierarchyStillFollowsItsParticle) {
    Chain chain = MakeChain("moved", 3);
    Springs(*chain.sway, 0.25f, 0.2f);
    d.PumpFrames(2, 1.0 / 60);
    // Under another parent now, placed where it was.
    auto elsewhere = H().CreateObject("elsewhere");
    elsewhere->transform().localPosition = {0, 5, 0};
    // The scale and the offset make local and world positions differ, so a position written
    // without regard to the new parent would miss the particle.
    elsewhere->transform().localScale = vec3(2.0f);
    // Passing true keeps the world placement. The bone below comes along, so two links now hang
    // under the new parent.
    chain.bones[2]->transform().SetParent(elsewhere.get(), true);
    d.PumpFrames(30, 1.0 / 60);
    const auto& p = chain.sway->m_Particles;
    // Its rest pose now comes from the new parent, so the chain is bent;
    // whatever the shape, every bone stands on its particle.
    for (size_t i = 1; i < p.size(); ++i)
        ExpectVec(p[i].m_Position, chain.bones[i]->transform().Position(), 1e-4f, std::to_string(i));
}

TEST_F(SwayBoneTest, DegenerateBonesNeverTurnIntoNaN) {
    struct Case {
        const char* what;
        // Zero steps give bones without a direction, which cannot be normalised.
        vec3 step;
        // A zero scale cannot be undone when going from world back to local space, and a mirrored
        // one reverses an axis.
        vec3 objectScale;
    };
    const std::vector<Case> cases = {
        {"bones of zero length", vec3(0.0f), vec3(1.0f)},
        {"an object scaled to nothing", {1, 0, 0}, vec3(0.0f)},
        {"a mirrored object", {1, 0, 0}, {-1, 1, 1}},
    };
    for (const auto& c : cases) {
        Chain chain = MakeChain(c.what, 3, c.step);
        chain.object->transform().localScale = c.objectScale;
        Springs(*chain.sway, 0.25f, 0.2f);
        // Gravity, end particles and stiffness are switched on together, so that each of these
        // parts of the step meets the degenerate input.
        chain.sway->m_Gravity = {0, -1, 0};
        chain.sway->m_EndLength = 0.5f;
        chain.sway->m_Stiffness = 0.5f;
        d.PumpFrames(30, 1.0 / 60);
        for (const auto& bone : chain.bones) {
            const auto& t = bone->transform();
            // Local values are checked because they are what remains in the bones: a NaN written
            // once would feed every later frame.
            EXPECT_TRUE(Finite(t.localPosition)) << c.what;
            const glm::quat q = t.localRotation;
            EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w))
                << c.what;
        }
        for (const auto& p : chain.sway->m_Particles) EXPECT_TRUE(Finite(p.m_Position)) << c.what;
        H().DestroyImmediate(chain.object.get());
    }
    EXPECT_TRUE(NoErrors());
}

TEST_F(SwayBoneTest, TemplatesCarryTheChainsFields) {
    RegisterCharacterComponents(H().Registry());
    auto rig = H().InstantiateTree(nlohmann::json::parse(R"({
        "name": "rig",
        "components": [{"type": "SwayBone", "m_Root": {"ref": "hair"}, "m_UpdateRate": 30, "m_UpdateMode": 1,
                        "m_Damping": 0.2, "m_ElasticityDistrib": {"keys": [[0, 1, 0, 0], [1, 0.5, 0, 0]]},
                        "m_Colliders": [{"ref": "head"}, null], "m_Exclusions": [{"ref": "hair/tip"}],
                        "m_FreezeAxis": 2, "m_Gravity": [0, -9.8, 0], "m_DistantDisable": true,
                        "m_EndOffset": [0, 0.1, 0]}],
        "children": [
            {"name": "head", "components": [{"type": "SwayBoneCollider", "m_Radius": 0.2}]},
            {"name": "hair", "children": [{"name": "tip", "position": [0, -1, 0]}]}
        ]
    })"));
    auto sway = rig->GetComponent<SwayBone>();
    ASSERT_TRUE(sway);
    EXPECT_EQ(rig->FindChild("hair"), sway->m_Root.get());
    EXPECT_FLOAT_EQ(30.0f, sway->m_UpdateRate);
    EXPECT_EQ(SwayBone::UpdateMode::AnimatePhysics, sway->m_UpdateMode);
    EXPECT_FLOAT_EQ(0.2f, sway->m_Damping);
    EXPECT_EQ(2, sway->m_ElasticityDistrib.KeyCount());
    ASSERT_EQ(2u, sway->m_Colliders.size());
    EXPECT_EQ(rig->FindChild("head")->GetComponent<SwayBoneCollider>(), sway->m_Colliders[0]);
    // A null in the list keeps its slot, so the entries stay in the order of the template.
    EXPECT_EQ(nullptr, sway->m_Colliders[1]);
    ASSERT_EQ(1u, sway->m_Exclusions.size());
    EXPECT_EQ(SwayBone::FreezeAxis::Y, sway->m_FreezeAxis);
    EXPECT_TRUE(sway->m_DistantDisable);
    d.PumpFrames(2, 1.0 / 30);
    // The excluded tip left an end particle for the offset.
    EXPECT_EQ(2u, sway->m_Particles.size());
    EXPECT_TRUE(NoErrors());

    // One fault in each: a reference to an object that is not there, a freeze axis beyond the last
    // value, curve keys with falling times, and a single object where a list belongs.
    for (const char* bad :
         {R"({"type": "SwayBone", "m_Root": {"ref": "nowhere"}})",
          R"({"type": "SwayBone", "m_FreezeAxis": 4})",
          R"({"type": "SwayBone", "m_DampingDistrib": {"keys": [[1, 0, 0, 0], [0, 1, 0, 0]]}})",
          R"({"type": "SwayBone", "m_Colliders": {"ref": "x"}})"}) {
        nlohmann::json tree = {{"name", "broken"}, {"components", {nlohmann::json::parse(bad)}}};
        EXPECT_THROW(H().InstantiateTree(tree), std::exception) << bad;
    }
}

TEST_F(SwayBoneTest, TheDrawingPassShowsTheChainAndItsColliders) {
    Chain chain = MakeChain("drawn", 2);
    chain.sway->m_Radius = 0.1f;
    // Scales the radius to 0, 0.05 and 0.1 along the chain, so the root's sphere drops out.
    chain.sway->m_RadiusDistrib = host::AnimationCurve::Linear(0, 0, 1, 1);
    auto piece = H().CreateObject("piece")->AddComponent<DynamicBodyBoneColldier>();
    piece->ChildTransform = H().CreateObject("pieceEnd", piece->Object());
    chain.sway->m_Colliders = {piece};
    d.PumpFrames(1);
    // Frames alone record no shapes; they appear only once a drawing pass runs.
    EXPECT_TRUE(host::DebugDraw::Shapes().empty());

    auto count = [](host::DebugShape::Kind kind) {
        int n = 0;
        for (const auto& s : host::DebugDraw::Shapes()) n += s.kind == kind ? 1 : 0;
        return n;
    };
    host::DebugDraw::RunPass(H());
    // Two lines to the parents, spheres for the two particles with a radius
    // above 0; the body piece has no current piece yet.
    EXPECT_EQ(2, count(host::DebugShape::Kind::Line));
    EXPECT_EQ(2, count(host::DebugShape::Kind::WireSphere));
    piece->UpdateCollider();
    host::DebugDraw::RunPass(H());
    // Two spheres from the chain as before and four from the piece, now that UpdateCollider has
    // filled it.
    EXPECT_EQ(6, count(host::DebugShape::Kind::WireSphere));
    chain.sway->SetEnabled(false);
    host::DebugDraw::RunPass(H());
    // A disabled chain draws nothing. The zero also shows that a pass starts from an empty list,
    // as the lines of the earlier passes are gone.
    EXPECT_EQ(0, count(host::DebugShape::Kind::Line));
}

}  // namespace
}  // namespace charactertest
