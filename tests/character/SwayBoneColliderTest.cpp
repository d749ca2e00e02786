// Colliders of the bone chains: where a particle ends up against spheres,
// capsules, planes and tapered body pieces, and how the body piece answers
// the cloth's triangle and edge queries.
#include <algorithm>
#include <any>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "character/BVT.h"
#include "character/CharacterBindings.h"
#include "character/DynamicBodyBoneColldier.h"
#include "character/SwayBoneCollider.h"
#include "character/SwayBonePlaneCollider.h"
#include "platform/host/Host.h"
#include "support/HostDriver.h"

namespace charactertest {
namespace {

using glm::vec3;
using namespace LMPhysics;
using Bound = SwayBoneColliderBase::Bound;
using Direction = SwayBoneColliderBase::Direction;

// The text names the table row in the failure message, since many rows share one loop.
void ExpectVec(const vec3& expected, const vec3& actual, float tolerance, const std::string& what) {
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own host and no
// colliders left over from another one.
class SwayBoneColliderTest : public ::testing::Test {
protected:
    // Height 0 gives a sphere. A height above twice the radius gives a capsule whose end centres
    // lie at height / 2 - radius from the middle: height 2 and radius 0.5 put them at 0.5 and
    // -0.5.
    std::shared_ptr<SwayBoneCollider> Sphere(float radius, float height, Bound bound) {
        auto c = d.Host().CreateObject("collider")->AddComponent<SwayBoneCollider>();
        c->m_Radius = radius;
        c->m_Height = height;
        c->m_Bound = bound;
        return c;
    }
    std::shared_ptr<SwayBonePlaneCollider> Plane(Bound bound) {
        auto c = d.Host().CreateObject("plane")->AddComponent<SwayBonePlaneCollider>();
        c->m_Bound = bound;
        return c;
    }
    // A body piece from the origin (own end) up to a child bone at (0, 2, 0),
    // optionally below a parent with the given scale.
    std::shared_ptr<DynamicBodyBoneColldier> Body(float begin, float end, vec3 parentScale = vec3(1.0f)) {
        // The scale sits on the parent, so it reaches both ends of the piece: with a scale of 2
        // the child at local (0, 2, 0) stands at world (0, 4, 0).
        auto parent = d.Host().CreateObject("parent");
        parent->transform().localScale = parentScale;
        auto own = d.Host().CreateObject("body", parent.get());
        auto child = d.Host().CreateObject("child", own.get());
        child->transform().localPosition = {0, 2, 0};
        auto c = own->AddComponent<DynamicBodyBoneColldier>();
        // The child bone defines the far end. Without it the collider has no piece and leaves
        // particles alone, as two rows of the table below show.
        c->ChildTransform = child;
        c->m_BeginRadius = begin;
        c->m_EndRadius = end;
        return c;
    }

    testsupport::HostDriver d{"swaycollider"};
};

TEST_F(SwayBoneColliderTest, ParticlesEndWhereEachColliderPutsThem) {
    struct Case {
        std::string what;
        // A factory instead of a finished collider, so a row can adjust fields and the loop can
        // build and destroy one collider at a time.
        std::function<std::shared_ptr<SwayBoneColliderBase>()> make;
        vec3 particle;
        float radius;
        vec3 expected;
    };
    // Outside spheres push to radius + particle radius (0.5 + 0.1 = 0.6), inside ones pull to the
    // difference (0.4). A particle exactly at the centre has no direction to go and stays. Planes
    // place the particle's centre on the plane, ignoring its radius. A body piece does the same
    // beside its axis (0.3), but adds the particle radius beyond its ends (0.3 + 0.05 = 0.35).
    const std::vector<Case> cases = {
        {"sphere outside, too close",
         [&] { return Sphere(0.5f, 0, Bound::Outside); },
         {0.2f, 0, 0},
         0.1f,
         {0.6f, 0, 0}},
        {"sphere outside, at the centre",
         [&] { return Sphere(0.5f, 0, Bound::Outside); },
         {0, 0, 0},
         0.1f,
         {0, 0, 0}},
        {"sphere outside, already out",
         [&] { return Sphere(0.5f, 0, Bound::Outside); },
         {0, 0.7f, 0},
         0.1f,
         {0, 0.7f, 0}},
        {"sphere inside, too far",
         [&] { return Sphere(0.5f, 0, Bound::Inside); },
         {0.9f, 0, 0},
         0.1f,
         {0.4f, 0, 0}},
        {"sphere inside, already in",
         [&] { return Sphere(0.5f, 0, Bound::Inside); },
         {0, 0.3f, 0},
         0.1f,
         {0, 0.3f, 0}},
        {"capsule beside its axis",
         [&] { return Sphere(0.5f, 2, Bound::Outside); },
         {0.2f, 0.3f, 0},
         0.1f,
         {0.6f, 0.3f, 0}},
        {"capsule beyond its upper centre",
         [&] { return Sphere(0.5f, 2, Bound::Outside); },
         {0, 0.9f, 0},
         0.1f,
         {0, 1.1f, 0}},
        {"capsule beyond its lower centre",
         [&] { return Sphere(0.5f, 2, Bound::Outside); },
         {0, -0.9f, 0},
         0.1f,
         {0, -1.1f, 0}},
        {"capsule inside, beside its axis",
         [&] { return Sphere(0.5f, 2, Bound::Inside); },
         {0.9f, 0.2f, 0},
         0.1f,
         {0.4f, 0.2f, 0}},
        {"capsule along x",
         [&] {
             auto c = Sphere(0.5f, 2, Bound::Outside);
             // The end centres now lie at x = 0.5 and -0.5. The particle at 0.9 is 0.4 from the
             // nearer one and has to be 0.6 away, which puts it at 1.1.
             c->m_Direction = Direction::X;
             return c;
         },
         {0.9f, 0, 0},
         0.1f,
         {1.1f, 0, 0}},
        {"height below twice the radius is a sphere",
         [&] { return Sphere(0.5f, 0.9f, Bound::Outside); },
         {0, 0.3f, 0},
         0.1f,
         {0, 0.6f, 0}},
        {"sphere with an offset centre",
         [&] {
             auto c = Sphere(0.5f, 0, Bound::Outside);
             // The offset moves the whole sphere, so the particle is 0.2 above the centre and goes
             // to 0.6 above it, with x unchanged.
             c->m_Center = {1, 0, 0};
             return c;
         },
         {1, 0.2f, 0},
         0.1f,
         {1, 0.6f, 0}},
        {"sphere under a scaled object",
         [&] {
             auto c = Sphere(0.5f, 0, Bound::Outside);
             // The radius grows with the size of the scale, not its sign: 0.5 * 2 + 0.1 = 1.1, on
             // the side where the particle already was.
             c->transform().localScale = {-2, 2, 2};
             return c;
         },
         {0.2f, 0, 0},
         0.1f,
         {1.1f, 0, 0}},
        {"plane outside, below", [&] { return Plane(Bound::Outside); }, {0.5f, -0.3f, 0}, 0.1f, {0.5f, 0, 0}},
        {"plane outside, above",
         [&] { return Plane(Bound::Outside); },
         {0.5f, 0.3f, 0},
         0.1f,
         {0.5f, 0.3f, 0}},
        {"plane inside, above", [&] { return Plane(Bound::Inside); }, {0.5f, 0.3f, 0}, 0.1f, {0.5f, 0, 0}},
        {"plane along x",
         [&] {
             auto c = Plane(Bound::Outside);
             // The plane now faces along x and passes through its centre at x = 1. The particle at
             // 0.5 is behind it and moves to x = 1, keeping its y.
             c->m_Direction = Direction::X;
             c->m_Center = {1, 0, 0};
             return c;
         },
         {0.5f, 2, 0},
         0.1f,
         {1, 2, 0}},
        {"body piece beside its middle", [&] { return Body(0.3f, 0.3f); }, {0.1f, 1, 0}, 0.05f, {0.3f, 1, 0}},
        {"body piece beyond its own end",
         [&] { return Body(0.3f, 0.3f); },
         {0, -0.2f, 0},
         0.05f,
         {0, -0.35f, 0}},
        {"body piece beyond the child end",
         [&] { return Body(0.3f, 0.3f); },
         {0, 2.2f, 0},
         0.05f,
         {0, 2.35f, 0}},
        {"tapered piece halfway", [&] { return Body(0.4f, 0.2f); }, {0.1f, 1, 0}, 0.05f, {0.3f, 1, 0}},
        {"tapered piece near the child end",
         [&] { return Body(0.4f, 0.2f); },
         {0, 1.5f, 0.1f},
         0.05f,
         {0, 1.5f, 0.25f}},
        {"body piece under a mirrored parent goes through the axis",
         [&] {
             // Unlike the sphere under a negative scale above, the piece sends the particle to the
             // opposite side, at the full radius of 0.3 from the axis.
             return Body(0.3f, 0.3f, {-1, 1, 1});
         },
         {0.1f, 1, 0},
         0.05f,
         {-0.3f, 1, 0}},
        {"body piece inside, beside its middle",
         [&] {
             auto c = Body(0.3f, 0.3f);
             // Beside the axis an inside piece pulls the particle in to the bare radius: from 0.5
             // to 0.3.
             c->m_Bound = Bound::Inside;
             return c;
         },
         {0.5f, 1, 0},
         0.05f,
         {0.3f, 1, 0}},
        {"body piece inside, beyond its own end",
         [&] {
             auto c = Body(0.3f, 0.3f);
             // Beyond an end the inside piece also uses radius + particle radius, so the particle
             // comes back from -1 to -0.35 and not to -0.25.
             c->m_Bound = Bound::Inside;
             return c;
         },
         {0, -1, 0},
         0.05f,
         {0, -0.35f, 0}},
        {"body piece without a child bone",
         [&] {
             auto c = Body(0.3f, 0.3f);
             // The particle lies well within the radius of 0.3, so its staying put shows that the
             // missing child turns the collider off.
             c->ChildTransform = nullptr;
             return c;
         },
         {0.1f, 1, 0},
         0.05f,
         {0.1f, 1, 0}},
        {"body piece whose child bone is destroyed",
         [&] {
             auto c = Body(0.3f, 0.3f);
             // The collider's own field is not reset here, so a null test alone would not notice
             // that the bone is gone.
             d.Host().DestroyImmediate(c->ChildTransform.get());
             return c;
         },
         {0.1f, 1, 0},
         0.05f,
         {0.1f, 1, 0}},
    };
    for (const auto& c : cases) {
        auto collider = c.make();
        // Collide writes the new position through its argument, so the row's value is copied
        // first.
        vec3 p = c.particle;
        // No UpdateCollider call comes before this: Collide takes the body piece from the bones as
        // they stand, while the triangle and edge queries need the stored piece.
        collider->Collide(p, c.radius);
        ExpectVec(c.expected, p, 1e-5f, c.what);
        d.Host().DestroyImmediate(collider->Object());
    }
}

TEST_F(SwayBoneColliderTest, PushingInADirectionUsesTheUnscaledPieceAndCanCrossTheAxis) {
    struct Case {
        std::string what;
        Bound bound;
        // Beside the axis the direction only chooses the side. If it points the particle's way,
        // the particle goes out on its own side, 0.2 to 0.3; at right angles or pointing away, it
        // crosses to -0.3. Beyond an end the direction has no say, and the particle leaves
        // radially to 0.3 + 0.05 = 0.35.
        vec3 dir;
        vec3 particle;
        vec3 expected;
    };
    // Scaled by 2 with the child end at (0, 2, 0): Collide would use
    // radius 0.6; CollideInDir keeps 0.3.
    const std::vector<Case> cases = {
        {"pointing the particle's way", Bound::Outside, {1, 0, 0}, {0.2f, 1, 0}, {0.3f, 1, 0}},
        {"pointing away", Bound::Outside, {-1, 0, 0}, {0.2f, 1, 0}, {-0.3f, 1, 0}},
        {"at right angles", Bound::Outside, {0, 0, 1}, {0.2f, 1, 0}, {-0.3f, 1, 0}},
        {"beyond the own end", Bound::Outside, {-1, 0, 0}, {0, -0.2f, 0}, {0, -0.35f, 0}},
        {"out of the unscaled piece", Bound::Outside, {-1, 0, 0}, {0.5f, 1, 0}, {0.5f, 1, 0}},
        {"an inside collider does nothing", Bound::Inside, {1, 0, 0}, {0.9f, 1, 0}, {0.9f, 1, 0}},
    };
    for (const auto& c : cases) {
        auto collider = Body(0.3f, 0.3f, vec3(2.0f));
        // Half the helper's distance, so that the parent's scale of 2 brings the child end back to
        // world y = 2. The particle at 0.5 then tells the two radii apart: it is inside 0.6 but
        // outside 0.3, and it stays.
        collider->ChildTransform->transform().localPosition = {0, 1, 0};
        collider->m_Bound = c.bound;
        vec3 p = c.particle;
        collider->CollideInDir(p, c.dir, 0.05f);
        ExpectVec(c.expected, p, 1e-5f, c.what);
        d.Host().DestroyImmediate(collider->Object()->transform().Parent());
    }
}

TEST_F(SwayBoneColliderTest, TheCurrentPieceHasItsNarrowEndOnTop) {
    struct Case {
        float begin, end;
        // The top is whichever end has the smaller radius, not a fixed bone: begin 0.2 and end 0.4
        // put it at the own end. Equal radii leave the child end on top. Radii are scaled with the
        // bones, so 0.4 becomes 0.8.
        vec3 top;
        float topRadius;
        vec3 bottom;
        float bottomRadius;
    };
    // Own end at the origin, child end at (0, 2, 0), scale 2 on the parent.
    const std::vector<Case> cases = {
        {0.4f, 0.2f, {0, 4, 0}, 0.4f, {0, 0, 0}, 0.8f},
        {0.2f, 0.4f, {0, 0, 0}, 0.4f, {0, 4, 0}, 0.8f},
        {0.5f, 0.5f, {0, 4, 0}, 1.0f, {0, 0, 0}, 1.0f},
    };
    for (const auto& c : cases) {
        auto collider = Body(c.begin, c.end, vec3(2.0f));
        // The piece is optional and stays empty until the first UpdateCollider, even though the
        // bones are already in place.
        EXPECT_FALSE(collider->mCone.has_value());
        collider->UpdateCollider();
        // A fatal check, because the lines after it dereference the optional.
        ASSERT_TRUE(collider->mCone.has_value());
        ExpectVec(c.top, collider->mCone->topPoint, 1e-5f, "top");
        ExpectVec(c.bottom, collider->mCone->bottomPoint, 1e-5f, "bottom");
        EXPECT_FLOAT_EQ(c.topRadius, collider->mCone->topRadius);
        EXPECT_FLOAT_EQ(c.bottomRadius, collider->mCone->bottomRadius);
        // Without a taper the sides are parallel, so the apex lies at infinity; code reading the
        // apex has to cope with that.
        if (c.begin == c.end) {
            EXPECT_TRUE(std::isinf(collider->mCone->virtualCone.V.y));
        }
        // A later call refills the same piece as the bones move.
        collider->transform().localPosition = {1, 0, 0};
        collider->UpdateCollider();
        // A local move of 1 under the parent's scale of 2 is 2 in the world. The child hangs below
        // the moved object, so the top shifts alike whichever end it is.
        EXPECT_FLOAT_EQ(c.top.x + 2.0f, collider->mCone->topPoint.x);
    }
}

TEST_F(SwayBoneColliderTest, TrianglesAndEdgesSeparateFromTheCurrentPieceOnly) {
    auto collider = Body(0.3f, 0.3f);
    // Starts nonzero, so the checks show that a miss writes zero into the vector instead of
    // leaving the old value.
    vec3 delta(1.0f);
    // No piece yet (and none without a child bone): nothing touches.
    vec3 a{-1, 1, 0}, b{1, 1, 0.1f}, c{0, 1, 1};
    collider->SeparateTriangle(a, b, c, delta);
    EXPECT_EQ(vec3(0.0f), delta);
    EXPECT_EQ(vec3(-1, 1, 0), a);
    EXPECT_FALSE(collider->CollideEdge(a, b, 0.05f, delta));
    EXPECT_EQ(vec3(0.0f), delta);
    // This overload also takes a direction; it has to give the same negative answer when there is
    // no piece.
    EXPECT_FALSE(collider->CollideEdge(a, b, vec3(1, 0, 0), 0.05f, delta));
    EXPECT_FALSE(collider->IntersectTriangle(a, b, c));
    auto noChild = Body(0.3f, 0.3f);
    noChild->ChildTransform = nullptr;
    // Updating without a child bone must leave the piece empty and not build one from a single
    // end.
    noChild->UpdateCollider();
    EXPECT_FALSE(noChild->mCone.has_value());

    collider->UpdateCollider();
    // Through the piece: every vertex moves by the vector, which takes the
    // triangle out.
    const vec3 a0 = a, b0 = b, c0 = c;
    EXPECT_TRUE(collider->IntersectTriangle(a, b, c));
    collider->SeparateTriangle(a, b, c, delta);
    EXPECT_GT(glm::length(delta), 0.1f);
    // All three vertices shift by one and the same vector, which keeps the shape of the triangle.
    ExpectVec(a0 + delta, a, 1e-6f, "v1");
    ExpectVec(b0 + delta, b, 1e-6f, "v2");
    ExpectVec(c0 + delta, c, 1e-6f, "v3");
    // After separation the triangle may just touch the surface, where rounding decides the answer.
    // Going one percent further along the vector makes the result definite.
    EXPECT_FALSE(collider->IntersectTriangle(a + delta * 0.01f, b + delta * 0.01f, c + delta * 0.01f));

    // Far away: untouched, zero.
    vec3 fa{5, 0, 0}, fb{6, 0, 0}, fc{5, 1, 0};
    // The vector still holds the previous push here, so this also checks that a miss clears it.
    collider->SeparateTriangle(fa, fb, fc, delta);
    EXPECT_EQ(vec3(0.0f), delta);
    EXPECT_EQ(vec3(5, 0, 0), fa);

    // Edges: the answer says whether they touch; the caller moves them.
    struct Edge {
        // The first edge crosses the axis at half height. The second passes at z = 3, far beyond
        // the radius of 0.3 plus the margin of 0.05.
        vec3 p1, p2;
        bool touches;
    };
    for (const Edge& e : std::vector<Edge>{{{-1, 1, 0}, {1, 1, 0}, true}, {{-1, 1, 3}, {1, 1, 3}, false}}) {
        for (int form = 0; form < 2; ++form) {
            vec3 p1 = e.p1, p2 = e.p2;
            // Both overloads run on the same edge and must agree on whether it touches; the second
            // gets a direction along z, at right angles to the edge.
            bool hit = form == 0 ? collider->CollideEdge(p1, p2, 0.05f, delta)
                                 : collider->CollideEdge(p1, p2, vec3(0, 0, 1), 0.05f, delta);
            EXPECT_EQ(e.touches, hit) << form;
            EXPECT_EQ(e.touches, glm::length(delta) > 0.1f) << form;
            // Unlike SeparateTriangle, the edge query leaves its points alone and reports the push
            // only through the vector.
            EXPECT_EQ(e.p1, p1);
            EXPECT_EQ(e.p2, p2);
        }
    }
}

TEST_F(SwayBoneColliderTest, EdgeTestsAgainstTheEndSpheres) {
    struct Case {
        vec3 c;
        // The limit depends on where the centre falls along the segment. Between the ends the
        // distance has to be below R: 0.25 passes and 0.35 does not. Past an end it is R + q =
        // 0.4: 0.35 passes and 0.45 does not. A centre exactly on the segment counts as no hit.
        float R, q;
        bool expected;
    };
    // The segment from (0, 0, 0) to (2, 0, 0).
    const std::vector<Case> cases = {
        {{1, 0.25f, 0}, 0.3f, 0.1f, true},   // beside the segment, inside R
        {{1, 0.35f, 0}, 0.3f, 0.1f, false},  // beside, only inside R + q
        {{-0.35f, 0, 0}, 0.3f, 0.1f, true},  // before p0, inside R + q
        {{2.45f, 0, 0}, 0.3f, 0.1f, false},  // beyond p1, outside R + q
        {{1, 0, 0}, 0.3f, 0.1f, false},      // on the segment: distance 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected,
                  DynamicBodyBoneColldier::SphereEdgeIntersect({0, 0, 0}, {2, 0, 0}, c.c, c.R, c.q))
            << c.c.x << "," << c.c.y;

    auto collider = Body(0.3f, 0.3f);
    EXPECT_FALSE(collider->TopAndBottomHalfSphereIntersectEdge({-1, 2.2f, 0}, {1, 2.2f, 0}, 0.05f));
    collider->UpdateCollider();
    // The edge passes 0.2 above the child end, inside its radius of 0.3.
    EXPECT_TRUE(collider->TopAndBottomHalfSphereIntersectEdge({-1, 2.2f, 0}, {1, 2.2f, 0}, 0.05f));
    // The edge at y = 1 cuts the middle of the piece but is 1 away from both ends, so this query
    // says no. It covers the end spheres and not the side.
    EXPECT_FALSE(collider->TopAndBottomHalfSphereIntersectEdge({-1, 1, 0}, {1, 1, 0}, 0.05f));
}

TEST_F(SwayBoneColliderTest, TreeQueryFindsTheLeavesAlongThePiece) {
    // A leaf carries its box and an arbitrary payload; here the payload is an int, which the
    // any_cast below has to name exactly.
    auto leaf = [](vec3 lo, vec3 hi, int id) {
        return std::make_shared<BVTNode>(AABB(lo, hi), std::any(id));
    };
    // Leaf 0 straddles the axis at half height, leaf 1 is far off, and leaf 2 lies beside the own
    // end, starting at x = 0.2 and so within the radius of 0.3.
    std::vector<std::shared_ptr<BVTNode>> leaves = {leaf({-0.1f, 0.9f, -0.1f}, {0.1f, 1.1f, 0.1f}, 0),
                                                    leaf({3, 3, 3}, {4, 4, 4}, 1),
                                                    leaf({0.2f, -0.1f, 0}, {0.25f, 0.1f, 0.1f}, 2)};
    auto tree = BVT::BuildBVT(leaves);
    auto collider = Body(0.3f, 0.3f);
    // With no current piece the query returns an empty list rather than the whole tree.
    EXPECT_TRUE(collider->CollideBVT(*tree).empty());
    collider->UpdateCollider();
    auto found = collider->CollideBVT(*tree);
    std::vector<int> ids;
    for (const auto& n : found) ids.push_back(std::any_cast<int>(n->prim));
    // The order depends on how the tree is built and walked, so the ids are sorted before
    // comparing.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ((std::vector<int>{0, 2}), ids);
}

TEST_F(SwayBoneColliderTest, APinnedStepKeepsThePlacementItStartedWith) {
    auto collider = Sphere(0.5f, 0, Bound::Outside);
    // From here to EndStep the collider answers from the placement it had at this call.
    collider->BeginStep();
    collider->transform().localPosition = {5, 0, 0};
    vec3 p{0.2f, 0, 0};
    // Had the move to x = 5 counted, the particle at 0.2 would be far outside the sphere and stay.
    // Its going to 0.6 shows that the old placement is in use.
    collider->Collide(p, 0.1f);
    ExpectVec({0.6f, 0, 0}, p, 1e-5f, "pinned at the origin");
    collider->EndStep();
    p = {5.2f, 0, 0};
    collider->Collide(p, 0.1f);
    ExpectVec({5.6f, 0, 0}, p, 1e-5f, "follows the move");
}

TEST_F(SwayBoneColliderTest, TemplatesCarryTheColliders) {
    // The type names in the template are looked up in the registry, so registration has to come
    // first.
    LMPhysics::RegisterCharacterComponents(d.Host().Registry());
    // The component refers to "knee", a child that the same template lists further down, so the
    // reference has to resolve within the tree being built.
    auto root = d.Host().InstantiateTree(nlohmann::json::parse(R"({
        "name": "body",
        "components": [
            {"type": "SwayBoneCollider", "m_Radius": 0.25, "m_Height": 1.5, "m_Direction": 0,
             "m_Center": [0, 1, 0], "m_Bound": 1},
            {"type": "DynamicBodyBoneColldier", "ChildTransform": {"ref": "knee"}, "EndVector": [0, 0.1, 0],
             "m_BeginRadius": 0.2, "m_EndRadius": 0.1}
        ],
        "children": [{"name": "knee", "position": [0, -1, 0]}]
    })"));
    auto sphere = root->GetComponent<SwayBoneCollider>();
    ASSERT_TRUE(sphere);
    EXPECT_FLOAT_EQ(0.25f, sphere->m_Radius);
    EXPECT_FLOAT_EQ(1.5f, sphere->m_Height);
    // Enums travel as integers: direction 0 is X, and bound 1 is Inside.
    EXPECT_EQ(Direction::X, sphere->m_Direction);
    EXPECT_EQ(Bound::Inside, sphere->m_Bound);
    EXPECT_EQ(vec3(0, 1, 0), sphere->m_Center);
    auto body = root->GetComponent<DynamicBodyBoneColldier>();
    ASSERT_TRUE(body);
    EXPECT_EQ(root->FindChild("knee"), body->ChildTransform.get());
    EXPECT_EQ(vec3(0, 0.1f, 0), body->EndVector);

    // One fault in each template: an enum value out of range, a reference to an object that is not
    // in the tree, and a vector with two numbers instead of three. Each must throw rather than
    // fall back to a default.
    for (const char* bad : {R"({"type": "SwayBoneCollider", "m_Bound": 2})",
                            R"({"type": "DynamicBodyBoneColldier", "ChildTransform": {"ref": "nowhere"}})",
                            R"({"type": "SwayBoneCollider", "m_Center": [0, 1]})"}) {
        nlohmann::json tree = {{"name", "broken"}, {"components", {nlohmann::json::parse(bad)}}};
        EXPECT_THROW(d.Host().InstantiateTree(tree), std::exception) << bad;
    }

    sphere->m_Radius = -1;
    sphere->m_Height = -2;
    // The fields were written directly, so the negative values stand until OnValidate raises them
    // to 0.
    sphere->OnValidate();
    EXPECT_EQ(0.0f, sphere->m_Radius);
    EXPECT_EQ(0.0f, sphere->m_Height);
}

}  // namespace
}  // namespace charactertest
