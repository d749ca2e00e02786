// Cloths of parallel bone chains stepped by a real host: what the setup
// links and triangulates, the crash report of a broken chain, the triangle
// push rule, the springs, the order of the constraint step, a ring skirt
// keeping its shape and staying outside a real tapered body piece, and the
// operations the toolbox and the editor call.
#include <algorithm>
#include <cstdio>
#include <any>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "character/CharacterBindings.h"
#include "character/DynamicBodyBoneColldier.h"
#include "character/LMSwayBone.h"
#include "character/SwayBoneCollider.h"
#include "character/ccdSeparateInvoke.h"
#include "platform/host/Host.h"
#include "publisher/KivoAdvertisementSDK.h"
#include "RigExpect.h"
#include "support/HostDriver.h"

namespace charactertest {
namespace {

using glm::vec3;
using host::ObjectPtr;
using namespace LMPhysics;

// Gives every triangle the same separation, whatever it touches.
class FixedDeltaCollider : public SwayBoneColliderBase {
public:
    // Handed back as the separation on each call; a zero vector stands for no contact.
    vec3 fixed{0.0f};
    int separations = 0;
    // Moves the corners it is given as well as reporting the delta. The push tests expect movement
    // along the triangle's normal, so these sideways moves must not reach the particles.
    void SeparateTriangle(vec3& v1, vec3& v2, vec3& v3, vec3& delta) override {
        ++separations;
        delta = fixed;
        v1 += delta;
        v2 += delta;
        v3 += delta;
    }
};

// Records the steps of the constraint step as they run.
class RecordingCloth : public LMSwayBone {
public:
    // Each override notes its name and then calls the base, so the cloth still does its real work
    // while the order is recorded.
    std::vector<std::string> calls;
    void CollideParticleTriangles() override {
        calls.push_back("triangles");
        LMSwayBone::CollideParticleTriangles();
    }
    void CollideBoneMeshs() override {
        calls.push_back("bonemesh");
        LMSwayBone::CollideBoneMeshs();
    }

protected:
    void ReleaseQueryScratch() override {
        calls.push_back("release");
        LMSwayBone::ReleaseQueryScratch();
    }
    void UpdateColliders() override {
        calls.push_back("colliders");
        LMSwayBone::UpdateColliders();
    }
    void KeepShapes() override {
        calls.push_back("shape");
        LMSwayBone::KeepShapes();
    }
    void ResolveLinks() override {
        calls.push_back("links");
        LMSwayBone::ResolveLinks();
    }
    void ClearSums() override {
        calls.push_back("clear");
        LMSwayBone::ClearSums();
    }
    void ConstrainParticles() override {
        calls.push_back("particles");
        LMSwayBone::ConstrainParticles();
    }
};

// World position of chain c's bone j.
using Placement = std::function<vec3(int c, int j)>;

// The ring skirt of the checks: chain c's bone j on a cone opening downwards.
vec3 RingPlace(int c, int j) {
    // Eight chains stand 45° apart. The radius grows 0.03 and the height falls 0.1 per bone, so
    // the first bone sits at radius 0.2 and height 0, the fifth at radius 0.32 and height -0.4.
    const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(c) / 8.0f;
    const float r = 0.2f + 0.03f * static_cast<float>(j);
    return {r * std::cos(angle), -0.1f * static_cast<float>(j), -r * std::sin(angle)};
}

// `chains[c][j]` is bone j of chain c, counted from the top. The root is kept apart because it is
// a particle of its own without belonging to a chain.
struct Cloth {
    ObjectPtr root;
    std::vector<std::vector<ObjectPtr>> chains;
    std::shared_ptr<LMSwayBone> cloth;
};

// Each test gets its own host, so object names and records do not carry over from one test to
// another.
class LMSwayBoneTest : public ::testing::Test {
protected:
    host::Host& H() { return d.Host(); }

    // A root object at the origin carrying the cloth, with `lengths.size()`
    // chains of the given bone counts below it; chain c is named "chain" +
    // letter and its bones letter + 1, 2, ... With `holders` each chain's
    // first bone sits below an object named after the chain.
    template <class T = LMSwayBone>
    Cloth Make(const std::string& rootName, const std::vector<int>& lengths, const Placement& at,
               bool holders = false) {
        Cloth out;
        out.root = H().CreateObject(rootName);
        for (size_t c = 0; c < lengths.size(); ++c) {
            const std::string letter(1, static_cast<char>('a' + c));
            host::SceneObject* parent = out.root.get();
            if (holders)
                parent = H().CreateObject("chain" + std::string(1, static_cast<char>('A' + c)), parent).get();
            // The root and the holders stay at the origin, so a chain's first bone has its world
            // position as its local one.
            vec3 above(0.0f);
            std::vector<ObjectPtr> bones;
            for (int j = 0; j < lengths[c]; ++j) {
                auto bone = H().CreateObject(letter + std::to_string(j + 1), parent);
                const vec3 world = at(static_cast<int>(c), j);
                // A bone hangs below the previous one and nothing is rotated, so the local
                // position is the plain difference of world positions. On the grid that is (0,
                // -0.1, 0) for every bone after the first.
                bone->transform().localPosition = world - above;
                above = world;
                bones.push_back(bone);
                parent = bone.get();
            }
            out.chains.push_back(bones);
        }
        // The component is added once the bones exist, and it does its setup in the first pumped
        // frame. Tests can therefore still change settings, exclusions and colliders between this
        // call and that frame.
        auto cloth = out.root->AddComponent<T>();
        cloth->m_Root = out.root;
        for (const auto& bones : out.chains) cloth->m_ChainRoot.push_back(bones.front());
        out.cloth = cloth;
        return out;
    }

    // Chains stand 0.3 apart along x and bones hang 0.1 apart: chain 2's bone 3 is at (0.6, -0.3,
    // 0).
    static vec3 Grid(int c, int j) {
        return {0.3f * static_cast<float>(c), -0.1f * static_cast<float>(j), 0.0f};
    }

    // The particle index of a bone, or -1 when the bone is no particle. Ask only after the first
    // frame, since the particles are made at the start.
    int P(const Cloth& c, size_t chain, size_t bone) {
        return c.cloth->FindParticle(c.chains[chain][bone].get());
    }

    testsupport::HostDriver d{"lmswaybone"};
};

// ------------------------------------------------------------------ setup

TEST_F(LMSwayBoneTest, ThreeChainsAreLinkedAsARingAndSplitIntoTriangles) {
    // Four bones give three levels with a child below them, so three chain pairs give 3 x 3 = 9
    // links. Each link's level also yields two triangles, or six indices, which makes 54.
    Cloth c = Make("skirt", {4, 4, 4}, Grid);
    // Set to something else on purpose: the start is expected to put 0.1 back, whatever was stored
    // before.
    c.cloth->collideDelta = 0.7f;
    c.cloth->timestep = 0.5f;
    c.cloth->m_Stiffness = 0.3f;
    d.PumpFrames(1);
    LMSwayBone& s = *c.cloth;
    EXPECT_FLOAT_EQ(0.1f, s.collideDelta);
    // The squared timestep is worked out at the start: 0.5 x 0.5 = 0.25.
    EXPECT_FLOAT_EQ(0.25f, s.tssq);
    EXPECT_TRUE(s.Enabled());

    // Chain pairs A-B, B-C, C-A, each on levels 0 to 2.
    ASSERT_EQ(9u, s.m_Links.size());
    // Links are listed pair by pair and, within a pair, from the top level down, so k simply runs
    // along with both loops.
    size_t k = 0;
    for (size_t chain = 0; chain < 3; ++chain)
        for (size_t level = 0; level < 3; ++level, ++k) {
            const LMLinks& link = s.m_Links[k];
            const Particle& a = s.m_Particles[static_cast<size_t>(P(c, chain, level))];
            const Particle& b = s.m_Particles[static_cast<size_t>(P(c, (chain + 1) % 3, level))];
            // Links, neighbours and children point straight into `m_Particles`, so that vector
            // must not reallocate once they are set.
            EXPECT_EQ(&a, link.p1) << k;
            EXPECT_EQ(&b, link.p2) << k;
            EXPECT_FLOAT_EQ(glm::length(b.m_Position - a.m_Position), link.originLength) << k;
            EXPECT_FLOAT_EQ(0.3f, link.stiff);
            EXPECT_EQ(&b, a.neighbour);
            EXPECT_EQ(&s.m_Particles[static_cast<size_t>(P(c, chain, level + 1))], a.child);
        }

    // Each level's quad is cut into (a, a's child, b) and (a's child, b's child, b). Keeping this
    // winding matters, because the triangle pushes follow the normal it gives.
    std::vector<int> expected;
    for (size_t chain = 0; chain < 3; ++chain)
        for (size_t level = 0; level < 3; ++level) {
            const size_t next = (chain + 1) % 3;
            for (int i : {P(c, chain, level), P(c, chain, level + 1), P(c, next, level),
                          P(c, chain, level + 1), P(c, next, level + 1), P(c, next, level)})
                expected.push_back(i);
        }
    EXPECT_EQ(expected, s.tris);
    EXPECT_EQ(54u, s.tris.size());
}

TEST_F(LMSwayBoneTest, ChainsOfUnequalLengthStopPairingAtTheShorterOnesLastBoneWithAChild) {
    Cloth c = Make("skirt", {4, 2, 3}, Grid);
    d.PumpFrames(1);
    const LMSwayBone& s = *c.cloth;
    // A-B: level 0 only (b2 has no child); B-C: level 0; C-A: levels 0, 1.
    ASSERT_EQ(4u, s.m_Links.size());
    // The ring's closing pair reads C first and A second. It gets two levels because c1 and c2
    // both have children, while c3 has none.
    const std::vector<std::pair<int, int>> pairs = {{P(c, 0, 0), P(c, 1, 0)},
                                                    {P(c, 1, 0), P(c, 2, 0)},
                                                    {P(c, 2, 0), P(c, 0, 0)},
                                                    {P(c, 2, 1), P(c, 0, 1)}};
    for (size_t i = 0; i < pairs.size(); ++i) {
        EXPECT_EQ(pairs[i].first, s.m_Links[i].p1->idx) << i;
        EXPECT_EQ(pairs[i].second, s.m_Links[i].p2->idx) << i;
    }
    // Three indices for each of two triangles on each of the four linked levels, 24 in all.
    EXPECT_EQ(3u * 2u * 4u, s.tris.size());
}

TEST_F(LMSwayBoneTest, AChainBoneThatIsNoParticleDisablesTheClothWithOneReport) {
    // The flag is set on the shared instance and not on this test's host, so it is switched off
    // again at the end.
    auto ads = KivoAdvertisementSDK::shareInstance();
    ads->FireBaseInited(true);
    auto& records = H().Records();
    {
        // b1 is left out of the particles: the link setup meets it as a.
        Cloth c = Make("skirt", {4, 4, 4}, Grid, /*holders=*/true);
        // Set before the first frame, since the particles are chosen at the start.
        c.cloth->m_Exclusions = {c.chains[1][0]};
        d.PumpFrames(1);
        EXPECT_FALSE(c.cloth->Enabled());
        ASSERT_EQ(1u, records.Count("crashreporter", "LogException"));
        // The text runs together the bone's name, its parent's and the cloth root's: b1, chainB,
        // skirt. The holders are there to make the parent's name differ from the root's.
        EXPECT_EQ("LMSwayBone Error: b1chainBskirt", records.OfKind("crashreporter")[0].detail);
        EXPECT_EQ(0u, c.cloth->tris.size() % 3);
        for (int i : c.cloth->tris) EXPECT_GE(i, 0);
        H().Destroy(c.root.get());
    }
    {
        // c4 is left out: only a triangle needs it, which stops the cloth
        // without a report and keeps every listed triangle whole.
        Cloth c = Make("skirt2", {4, 4, 4}, Grid, true);
        // Links stop at the third bone, so all nine can still be made without c4. The triangles of
        // level 2 need it as the child of c3.
        c.cloth->m_Exclusions = {c.chains[2][3]};
        d.PumpFrames(1);
        EXPECT_FALSE(c.cloth->Enabled());
        // Still the one report of the first cloth: the records belong to the host and keep
        // counting across both blocks.
        EXPECT_EQ(1u, records.Count("crashreporter", "LogException"));
        ASSERT_EQ(0u, c.cloth->tris.size() % 3);
        for (int i : c.cloth->tris) EXPECT_GE(i, 0);
        // Callers may still run these on the stopped cloth.
        c.cloth->BuildBVTTree();
        // One leaf per listed triangle, so a half-written triple or a -1 index would show up here.
        EXPECT_EQ(c.cloth->tris.size() / 3, c.cloth->leafNodes.size());
        for (size_t i = 0; i < c.cloth->m_Particles.size(); ++i)
            c.cloth->CollideParticleTriangle(static_cast<int>(i));
    }
    ads->FireBaseInited(false);
}

// ----------------------------------------------------------- pushes, links

class ClothPushTest : public LMSwayBoneTest {
protected:
    // A started and then stopped cloth whose triangles and particle
    // positions the test sets, with one fixed-delta collider.
    void SetUp() override {
        // Single-bone chains have no children and so give no links or triangles. With the root
        // they make four particles, and the test supplies its own triangles.
        c = Make("flat", {1, 1, 1}, Grid);
        d.PumpFrames(1);
        // Stopped only after the frame that creates the particles. From here on no update moves
        // them, and only direct calls do.
        c.cloth->SetEnabled(false);
        collider = H().CreateObject("piece")->AddComponent<FixedDeltaCollider>();
        c.cloth->m_Colliders = {collider};
        ASSERT_EQ(4u, c.cloth->m_Particles.size());
        // Particles 1, 2, 3 as a triangle with normal +y; 0 beside it.
        const vec3 corners[] = {{5, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
        // For (1, 2, 3) the edges from the first corner are +z and +x, and z cross x is +y. For
        // (0, 2, 3) they are (-5, 0, 1) and (-4, 0, 0), whose cross product points to -y.
        for (size_t i = 0; i < 4; ++i) c.cloth->m_Particles[i].m_Position = corners[i];
    }
    vec3 At(size_t i) const { return c.cloth->m_Particles[i].m_Position; }

    Cloth c;
    std::shared_ptr<FixedDeltaCollider> collider;
};

// Only the length of the separation counts, its direction does not. In the first case (0.024,
// -0.032, 0) has length 0.04 and lifts the corners by 0.04 along +y, although it points downwards
// itself.
TEST_F(ClothPushTest, TrianglePushesGoAlongTheNormalAveragedAndCappedPerParticle) {
    struct Case {
        const char* what;
        vec3 delta;
        std::vector<int> tris;
        std::vector<vec3> moved;  // of particles 0..3
    };
    const std::vector<Case> cases = {
        {"one push of 0.04 sideways",
         {0.024f, -0.032f, 0},
         {1, 2, 3},
         {{0, 0, 0}, {0, 0.04f, 0}, {0, 0.04f, 0}, {0, 0.04f, 0}}},
        {"pushes summing to 0.3 are capped at 0.1",
         {0.1f, 0, 0},
         {1, 2, 3, 1, 2, 3, 1, 2, 3},
         {{0, 0, 0}, {0, 0.1f, 0}, {0, 0.1f, 0}, {0, 0.1f, 0}}},
        {"two pushes of 0.04 are averaged",
         {0, 0, 0.04f},
         {1, 2, 3, 1, 2, 3},
         {{0, 0, 0}, {0, 0.04f, 0}, {0, 0.04f, 0}, {0, 0.04f, 0}}},
        // (0, 2, 3) faces -y.
        {"particle 0 moves too",
         {0, 0.05f, 0},
         {0, 2, 3},
         {{0, -0.05f, 0}, {0, 0, 0}, {0, -0.05f, 0}, {0, -0.05f, 0}}},
        {"no contact moves nothing", {0, 0, 0}, {1, 2, 3}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    };
    for (const auto& k : cases) {
        // Runs the fixture's setup again so that each case has a new cloth with fresh positions
        // and empty sums. It also replaces the collider, so the delta has to be set afterwards.
        SetUp();
        collider->fixed = k.delta;
        c.cloth->tris = k.tris;
        std::vector<vec3> before;
        for (size_t i = 0; i < 4; ++i) before.push_back(At(i));
        c.cloth->CollideParticleTriangles();
        // All four particles are compared, so a push that leaks to a particle outside the triangle
        // fails as well.
        for (size_t i = 0; i < 4; ++i)
            ExpectVec(before[i] + k.moved[i], At(i), 1e-6f, std::string(k.what) + " p" + std::to_string(i));
    }
}

TEST_F(ClothPushTest, DisabledOrMissingCollidersPushNothing) {
    collider->fixed = {0, 0.05f, 0};
    c.cloth->tris = {1, 2, 3};
    collider->SetEnabled(false);
    // The null entry follows the disabled collider, so one call goes past both kinds.
    c.cloth->m_Colliders.push_back(nullptr);
    c.cloth->CollideParticleTriangles();
    EXPECT_EQ(0, collider->separations);
    ExpectVec({0, 0, 0}, At(1), 0);
    // With no colliders at all the pass leaves the push sums unfilled.
    c.cloth->m_Colliders.clear();
    c.cloth->CollideParticleTriangles();
    EXPECT_TRUE(c.cloth->sumPos.empty());
}

// The stretched link does not return to its rest length in one call: both ends move 0.1 inwards,
// so the distance goes from 2 to 1.8.
TEST(LMLinksTest, AStretchedLinkPullsBothEndsTogetherAndADegenerateOneIsLeft) {
    Particle a, b;
    b.m_Position = {1, 0, 0};
    // The rest length is measured when the link is made, so b is put in place first and stretched
    // afterwards.
    LMLinks link(&a, &b, 0.1f);
    EXPECT_FLOAT_EQ(1.0f, link.originLength);
    b.m_Position = {2, 0, 0};
    link.Resolve();
    // 5% of the current distance (2) each.
    ExpectVec({0.1f, 0, 0}, a.m_Position, 1e-6f);
    ExpectVec({1.9f, 0, 0}, b.m_Position, 1e-6f);

    Particle same1, same2;
    // Both ends coincide here, so the rest length is zero. The link must stay inert even after its
    // ends are moved apart, or a division by that length could spread non-finite positions.
    LMLinks degenerate(&same1, &same2, 0.5f);
    same2.m_Position = {0, 1, 0};
    degenerate.Resolve();
    EXPECT_TRUE(Finite(same1.m_Position));
    ExpectVec({0, 0, 0}, same1.m_Position, 0);
    ExpectVec({0, 1, 0}, same2.m_Position, 0);
}

// With all switches on the links are resolved twice, before the sums are cleared and again after
// the particles are constrained, so the springs have the last word. Clearing has to come before
// the two passes that gather pushes.
TEST_F(LMSwayBoneTest, TheConstraintStepRunsItsStepsInOrder) {
    struct Case {
        bool springs, triangles, boneMesh;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {true,
         true,
         true,
         {"release", "colliders", "shape", "links", "clear", "triangles", "bonemesh", "particles", "links"}},
        {false, false, false, {"release", "colliders", "shape", "clear", "particles"}},
    };
    for (const auto& k : cases) {
        Cloth c = Make<RecordingCloth>("order", {3, 3}, Grid);
        // The cast holds because `Make` was asked for this very type.
        auto& rec = static_cast<RecordingCloth&>(*c.cloth);
        rec.bEnableSpringConstraint = k.springs;
        rec.bEnableTriangleCollide = k.triangles;
        rec.bEnableBoneMeshCollide = k.boneMesh;
        d.PumpFrames(1, 1.0 / 60);
        // The first frame contains the start, so its calls are dropped. The next frame, at 1/60 s,
        // is expected to hold exactly one constraint step.
        rec.calls.clear();
        d.PumpFrames(1, 1.0 / 60);
        EXPECT_EQ(k.calls, rec.calls);
        H().Destroy(c.root.get());
    }
}

// ---------------------------------------------------- callers' operations

TEST_F(LMSwayBoneTest, GetCollidersFindsPiecesAndPartnersByNameBreadthFirst) {
    Cloth c = Make("skirt", {3, 3}, Grid);
    auto character = H().CreateObject("character");
    auto deep = H().CreateObject("holder", character.get());
    // "leg" twice: the shallower one wins, breadth first.
    auto deepLeg = H().CreateObject("leg", deep.get());
    auto leg = H().CreateObject("leg", character.get());
    deepLeg->AddComponent<SwayBoneCollider>();
    // Two colliders on one object: both are expected in the list, in the order they were added.
    auto legPiece = leg->AddComponent<DynamicBodyBoneColldier>();
    auto legSphere = leg->AddComponent<SwayBoneCollider>();
    auto partnerCloth = H().CreateObject("cape", deep.get())->AddComponent<LMSwayBone>();
    auto selfPiece = character->AddComponent<SwayBoneCollider>();

    LMSwayBone& s = *c.cloth;
    // Names without a match add nothing, not even a null entry. The results follow the order of
    // the names.
    s.m_ColliderNames = {"leg", "nowhere", "character"};
    s.m_MeshColliderNames = {"cape", "nobody"};
    // The null entry must be gone after the call, which shows that the list is replaced and not
    // extended.
    s.m_Colliders = {nullptr};
    s.GetColliders(character.get());
    ASSERT_EQ(3u, s.m_Colliders.size());
    EXPECT_EQ(legPiece, s.m_Colliders[0]);
    EXPECT_EQ(legSphere, s.m_Colliders[1]);
    EXPECT_EQ(selfPiece, s.m_Colliders[2]) << "the start object itself counts";
    ASSERT_EQ(1u, s.boneMeshColliders.size());
    // Partners are held weakly, so listing a cloth does not keep it alive and a reader has to lock
    // it first.
    EXPECT_EQ(partnerCloth, s.boneMeshColliders[0].lock());

    // A second call rebuilds the lists.
    s.m_ColliderNames = {"character"};
    s.GetColliders(character.get());
    ASSERT_EQ(1u, s.m_Colliders.size());
    EXPECT_EQ(selfPiece, s.m_Colliders[0]);
    // The partner names were not changed, so the rebuilt list has one entry again and not two.
    ASSERT_EQ(1u, s.boneMeshColliders.size());

    // The names saved back are the objects' names, in list order.
    s.m_Colliders = {legSphere, nullptr, selfPiece};
    s.SaveColliderNames();
    EXPECT_EQ((std::vector<std::string>{"leg", "character"}), s.m_ColliderNames);
    EXPECT_EQ((std::vector<std::string>{"cape"}), s.m_MeshColliderNames);
}

TEST_F(LMSwayBoneTest, CopyConfigTakesTheCurvesAndValuesButNotTheRadius) {
    Cloth c = Make("skirt", {2, 2}, Grid);
    auto source = H().CreateObject("source")->AddComponent<SwayBone>();
    source->m_Damping = 0.2f;
    source->m_Elasticity = 0.3f;
    source->m_Stiffness = 0.4f;
    source->m_Inert = 0.6f;
    source->m_Radius = 0.9f;
    source->m_DampingDistrib.AddKey(0, 1);
    source->m_ElasticityDistrib.AddKey(0.5f, 2);
    source->m_StiffnessDistrib.AddKey(1, 3);
    source->m_InertDistrib.AddKey(0.25f, 4);
    LMSwayBone& s = *c.cloth;
    // Given a value unlike the source's 0.9, so that a copied radius would be noticed.
    s.m_Radius = 0.05f;
    s.CopyConfig(nullptr);
    // A null source leaves the cloth as it was, here with its default damping.
    EXPECT_FLOAT_EQ(0.1f, s.m_Damping);
    s.CopyConfig(source.get());
    EXPECT_FLOAT_EQ(0.2f, s.m_Damping);
    EXPECT_FLOAT_EQ(0.3f, s.m_Elasticity);
    EXPECT_FLOAT_EQ(0.4f, s.m_Stiffness);
    EXPECT_FLOAT_EQ(0.6f, s.m_Inert);
    EXPECT_FLOAT_EQ(0.05f, s.m_Radius);
    EXPECT_FLOAT_EQ(3.0f, s.m_StiffnessDistrib.Evaluate(1));
    EXPECT_FLOAT_EQ(4.0f, s.m_InertDistrib.Evaluate(0.25f));
    // New curves: changing the source's afterwards leaves the copy.
    source->m_DampingDistrib.AddKey(1, 7);
    // Still one key, although the source's curve has two by now.
    EXPECT_EQ(1, s.m_DampingDistrib.KeyCount());
}

TEST_F(LMSwayBoneTest, TreeForcesParticleLookupsAndOffsets) {
    Cloth c = Make("skirt", {3, 3, 3}, Grid);
    d.PumpFrames(1);
    LMSwayBone& s = *c.cloth;
    s.SetEnabled(false);
    // Three chain pairs, two levels each, two triangles a level and three indices a triangle: 36
    // indices, or 12 triangles.
    ASSERT_EQ(3u * 2u * 2u * 3u, s.tris.size());

    s.BuildBVTTree();
    ASSERT_EQ(12u, s.leafNodes.size());
    // Leaf n carries the three particle indices of triangle n, so leaf 1 holds entries 3 to 5 of
    // `tris`.
    EXPECT_EQ((std::vector<int>{s.tris[3], s.tris[4], s.tris[5]}),
              std::any_cast<std::vector<int>>(s.leafNodes[1]->prim));
    const vec3 corner = s.m_Particles[static_cast<size_t>(s.tris[0])].m_Position;
    EXPECT_LE(s.leafNodes[0]->GetAABB().minPoint.x, corner.x);
    EXPECT_GE(s.leafNodes[0]->GetAABB().maxPoint.x, corner.x);
    ASSERT_TRUE(s.bvt);
    s.BuildBVTTree();
    EXPECT_EQ(24u, s.leafNodes.size()) << "the leaves are not cleared";

    // AddForce then ApplyForce: velocity 0.99 of the last move plus acc t^2.
    s.tssq = 0.25f;
    const int i = P(c, 1, 1);
    Particle& p = s.m_Particles[static_cast<size_t>(i)];
    p.m_Position = {1, 0, 0};
    p.lastPos = {0.9f, 0, 0};
    // Forces add up until they are applied: 2 + 2 = 4, times 0.25 gives 1 along y. Along x, 0.99
    // of the last move of 0.1 brings 1 to 1.099. The call with index -1 is ignored.
    s.AddForce(i, {0, 2, 0});
    s.AddForce(i, {0, 2, 0});
    s.AddForce(-1, {0, 2, 0});
    s.ApplyForce(p);
    ExpectVec({1.099f, 1.0f, 0}, p.m_Position, 1e-6f);
    // Applying also brings the last position up to the new one and clears the acceleration, so the
    // same force is not used twice.
    ExpectVec(p.m_Position, p.lastPos, 0);
    ExpectVec({0, 0, 0}, p.acc, 0);

    EXPECT_EQ(-1, s.FindParticle(nullptr));
    EXPECT_EQ(-1, s.FindParticle(H().CreateObject("stranger").get()));
    // The root is the first particle, so 0 is a valid answer and only -1 means not found.
    EXPECT_EQ(0, s.FindParticle(c.root.get()));

    const int count = static_cast<int>(s.m_Particles.size());
    // Offsets are taken for indices from 1 to count - 1. The root at 0 is refused just like an
    // index past the end or a negative one.
    s.AddParticleOffset(0, {1, 0, 0});
    s.AddParticleOffset(count, {1, 0, 0});
    s.AddParticleOffset(-3, {1, 0, 0});
    EXPECT_TRUE(s.sumPos.empty());
    s.AddParticleOffset(count - 1, {1, 0, 0});
    s.AddParticleOffset(count - 1, {0, 1, 0});
    // This returns the plain sum of the offsets. Their number is counted separately, which is what
    // an average needs.
    ExpectVec({1, 1, 0}, s.GetParticleOffset(count - 1), 0);
    EXPECT_EQ(2, s.sumCnt[count - 1]);
    ExpectVec({0, 0, 0}, s.GetParticleOffset(1), 0);
    // Starts non-zero to show that the call overwrites it with zero instead of leaving it alone.
    vec3 delta{5, 5, 5};
    s.CollideLineSegmentV0({0, 0, 0}, {1, 0, 0}, delta);
    ExpectVec({0, 0, 0}, delta, 0);
}

TEST_F(LMSwayBoneTest, EdgesFollowTheLineColliderRootsAndSkipBonesThatAreNoParticles) {
    Cloth c = Make("skirt", {3, 3}, Grid);
    // An excluded object below b3 makes the chain's last edge run from a particle to an object
    // that is none.
    c.cloth->m_Exclusions = {H().CreateObject("stranger", c.chains[1][2].get())};
    c.cloth->m_LineColliderRoot = {c.chains[1][0], nullptr};
    auto body = H().CreateObject("body")->AddComponent<SwayBoneCollider>();
    c.cloth->m_Colliders = {body};
    d.PumpFrames(1);
    LMSwayBone& s = *c.cloth;
    s.SetEnabled(false);
    // Indices come in pairs, parent then child: b1-b2, b2-b3, and b3 with the excluded object as
    // -1. The null root adds nothing, and neither does chain a, which is not listed.
    EXPECT_EQ((std::vector<int>{P(c, 1, 0), P(c, 1, 1), P(c, 1, 1), P(c, 1, 2), P(c, 1, 2), -1}),
              s.m_EdgePoints);
    // Nothing reads the -1 end.
    for (size_t i = 0; i < s.m_Particles.size(); ++i) s.CollideParticleEdge(static_cast<int>(i));
    s.CollideParticleEdges();
    for (const Particle& p : s.m_Particles) EXPECT_TRUE(Finite(p.m_Position));
}

TEST_F(LMSwayBoneTest, TheBoneMeshPassVisitsPartnersAndSkipsStrangers) {
    Cloth c = Make("skirt", {3, 3}, Grid);
    Cloth partner = Make("cape", {3, 3}, Grid);
    // Puts an excluded child beside a3 below a2, so that a walk down from the listed root a1 meets
    // an object without a particle.
    c.cloth->m_Exclusions = {H().CreateObject("stranger", c.chains[0][1].get())};
    c.cloth->collideBoneMeshRoot = {c.chains[0][0]};
    // The cloth is also listed as its own partner, which must neither stop it nor spoil its
    // positions.
    c.cloth->boneMeshColliders = {partner.cloth, c.cloth};
    d.PumpFrames(3, 1.0 / 60);
    EXPECT_TRUE(c.cloth->Enabled());
    for (const Particle& p : c.cloth->m_Particles) EXPECT_TRUE(Finite(p.m_Position));
    // The sphere query never reports contact, so a push moves nothing.
    vec3 pos = partner.cloth->m_Particles[1].m_Position;
    const vec3 before = pos;
    partner.cloth->CollideParticle(pos, 0.5f);
    ExpectVec(before, pos, 0);
}

// ------------------------------------------------------------ whole cloths

class RingTest : public LMSwayBoneTest {
protected:
    Cloth Ring(bool springs) {
        Cloth c = Make("ring", std::vector<int>(8, 5), RingPlace);
        LMSwayBone& s = *c.cloth;
        s.m_Stiffness = 0.5f;
        s.m_Elasticity = 0.1f;
        s.m_Damping = 0.1f;
        // A steady sideways force, so the ring is pushed out of shape and does not merely hang.
        s.m_Force = {0.005f, 0, 0};
        // Matches the 1/60 s frames that these tests pump.
        s.m_UpdateRate = 60;
        s.bEnableSpringConstraint = springs;
        return c;
    }

    // The largest relative change of any link, longer or shorter: 0.10 means a link is 10% off its
    // rest length. It gives 0 for a cloth without links.
    static float MaxStretch(const LMSwayBone& s) {
        float worst = 0.0f;
        for (const LMLinks& link : s.m_Links)
            worst = std::max(
                worst,
                std::abs(glm::length(link.p2->m_Position - link.p1->m_Position) / link.originLength - 1.0f));
        return worst;
    }

    // The deepest cut of any triangle into the body piece this frame.
    static float DeepestCut(const LMSwayBone& s, const DynamicBodyBoneColldier& body) {
        // Measured straight from the separation query, not from what the cloth itself reports.
        // Only results with code 0 count, and the length of the vector is the depth.
        float deepest = 0.0f;
        const LMHalfCone& cone = *body.mCone;
        for (size_t t = 0; t + 2 < s.tris.size(); t += 3) {
            int code = -1;
            const vec3 v = ccdSeparateInvoke::GetConecapTriSepVector(
                cone.bottomPoint, cone.bottomRadius, cone.topPoint, cone.topRadius,
                s.m_Particles[static_cast<size_t>(s.tris[t])].m_Position,
                s.m_Particles[static_cast<size_t>(s.tris[t + 1])].m_Position,
                s.m_Particles[static_cast<size_t>(s.tris[t + 2])].m_Position, code, 15);
            if (code == 0) deepest = std::max(deepest, glm::length(v));
        }
        return deepest;
    }

    std::shared_ptr<DynamicBodyBoneColldier> BodyPiece() {
        auto own = H().CreateObject("body");
        // The piece runs from y = -0.55 up to 0.05, so it covers the whole height of the skirt,
        // which starts between 0 and -0.4.
        own->transform().localPosition = {0, -0.55f, 0};
        auto top = H().CreateObject("bodyTop", own.get());
        top->transform().localPosition = {0, 0.6f, 0};
        auto body = own->AddComponent<DynamicBodyBoneColldier>();
        body->ChildTransform = top;
        body->m_BeginRadius = 0.31f;
        body->m_EndRadius = 0.17f;
        return body;
    }
};

TEST_F(RingTest, SpringsKeepTheRingsShape) {
    for (bool springs : {true, false}) {
        Cloth c = Ring(springs);
        float worst = 0.0f;
        for (int frame = 0; frame < 120; ++frame) {
            d.PumpFrames(1, 1.0 / 60);
            // The links exist only after the first frame. Counting 8 pairs x 4 levels here also
            // keeps `MaxStretch` from passing on an empty list.
            if (frame == 0) {
                ASSERT_EQ(32u, c.cloth->m_Links.size());
            }
            worst = std::max(worst, MaxStretch(*c.cloth));
        }
        // Both runs are needed: the loose ring must distort by more than 25%, or the 10% limit
        // would say nothing about the springs.
        if (springs)
            EXPECT_LT(worst, 0.10f) << "with springs";
        else
            EXPECT_GT(worst, 0.25f) << "without springs";
        RecordProperty(springs ? "stretch_with_springs" : "stretch_without_springs", std::to_string(worst));
        std::printf("ring stretch %s springs: %.4f\n", springs ? "with" : "without", worst);
        H().Destroy(c.root.get());
        // Lets the destruction take effect before the next ring is built.
        d.PumpFrames(1);
    }
}

TEST_F(RingTest, TrianglePushesKeepTheSkirtOutsideTheBodyPiece) {
    for (bool triangles : {true, false}) {
        auto body = BodyPiece();
        Cloth c = Ring(true);
        // Assigned before the first frame, like the other settings, so the piece is present from
        // the start.
        c.cloth->m_Colliders = {body};
        c.cloth->bEnableTriangleCollide = triangles;
        float deepest = 0.0f;
        bool finite = true;
        for (int frame = 0; frame < 120; ++frame) {
            d.PumpFrames(1, 1.0 / 60);
            for (const Particle& p : c.cloth->m_Particles) finite = finite && Finite(p.m_Position);
            // The first 60 frames are left for the skirt to settle, so only the second half counts
            // for the depth. Positions are checked for being finite in every frame.
            if (frame >= 60) deepest = std::max(deepest, DeepestCut(*c.cloth, *body));
        }
        EXPECT_TRUE(finite);
        // Without the pass the same skirt has to cut deeper than 0.1, which shows that the
        // triangle pushes are what keep it under 0.05.
        if (triangles)
            EXPECT_LT(deepest, 0.05f) << "with the triangle pass";
        else
            EXPECT_GT(deepest, 0.1f) << "without the triangle pass";
        std::printf("deepest cut %s triangles: %.4f\n", triangles ? "with" : "without", deepest);
        H().Destroy(c.root.get());
        H().Destroy(body->Object());
        d.PumpFrames(1);
    }
}

}  // namespace
}  // namespace charactertest
