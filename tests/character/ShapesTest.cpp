// Support points, boxes and the half cone of the rig's convex shapes.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "character/AABB.h"
#include "character/Capsule.h"
#include "character/ConeCapsule.h"
#include "character/LMHalfCone.h"
#include "character/LineSegment.h"
#include "character/Sphere.h"
#include "character/Triangle.h"

namespace charactertest {
namespace {

using glm::vec3;
using namespace LMPhysics;

// Compares one component at a time with an absolute tolerance, so a failure names the axis that is
// off. Callers pass a looser tolerance where the value comes out of a division, as the apex of the
// half cone does.
void ExpectVec(const vec3& expected, const vec3& actual, float tolerance = 1e-6f) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

TEST(ShapesTest, SupportPointsFollowTheirTieRulesAndReportTheProjection) {
    LineSegment segment(vec3(0, 0, 0), vec3(1, 0, 0));
    Capsule capsule(vec3(0, 0, 0), vec3(0, 1, 0), 0.5f);
    ConeCapsule cone(vec3(0, 0, 0), 0.2f, vec3(0, 1, 0), 0.1f);
    Sphere sphere(vec3(1, 2, 3), 2.0f);
    Triangle triangle(vec3(0, 0, 0), vec3(1, 1, 0), vec3(1, -1, 0));
    // Ties differ by shape: segment and capsule take their second end, the triangle its later
    // vertex. With no tie the larger projection wins: straight up, the cone's top candidate
    // reaches 1 + 0.1 = 1.1 and the bottom one 0.2.
    struct Case {
        const char* what;
        // A reference to a shape declared above, so the shapes have to outlive the table.
        const GJKInterface& shape;
        vec3 dir;
        vec3 expected;
    } cases[] = {
        {"segment, perpendicular direction selects b", segment, vec3(0, 1, 0), vec3(1, 0, 0)},
        {"segment, backwards selects a", segment, vec3(-1, 0, 0), vec3(0, 0, 0)},
        {"capsule, unnormalised direction", capsule, vec3(0, 4, 0), vec3(0, 1.5f, 0)},
        {"capsule, perpendicular direction takes the top end", capsule, vec3(2, 0, 0), vec3(0.5f, 1, 0)},
        {"cone capsule, wider bottom wins sideways", cone, vec3(1, 0, 0), vec3(0.2f, 0, 0)},
        {"cone capsule, top wins upwards", cone, vec3(0, 1, 0), vec3(0, 1.1f, 0)},
        {"sphere", sphere, vec3(0, 0, 5), vec3(1, 2, 5)},
        {"sphere, direction too short gives the centre", sphere, vec3(0, 0, 5e-6f), vec3(1, 2, 3)},
        {"triangle, tie between v2 and v3 selects the later", triangle, vec3(1, 0, 0), vec3(1, -1, 0)},
        {"triangle, strict best", triangle, vec3(0, 1, 0), vec3(1, 1, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // No row projects to -99, so a shape that leaves the output unset fails the check below.
        float lenth = -99.0f;
        vec3 p = c.shape.ExtremePoint(c.dir, lenth);
        ExpectVec(c.expected, p);
        // The projection is measured along the direction as passed, not along its unit vector: the
        // capsule row gives 4 * 1.5 = 6.
        EXPECT_FLOAT_EQ(glm::dot(c.dir, p), lenth);
    }
    EXPECT_EQ(vec3(0, 0, 0), segment.AnyPointFast());
    EXPECT_EQ(vec3(0, 0, 0), capsule.AnyPointFast());
    EXPECT_EQ(vec3(0, 0, 0), cone.AnyPointFast());
    EXPECT_EQ(vec3(1, 2, 3), sphere.AnyPointFast());
    EXPECT_EQ(vec3(0, 0, 0), triangle.AnyPointFast());
}

TEST(ShapesTest, AConeCapsuleTieSelectsTheBottomCandidate) {
    // Equal radii and a direction perpendicular to the axis: both candidates
    // project to the same value.
    ConeCapsule cone(vec3(0, 0, 0), 0.1f, vec3(0, 1, 0), 0.1f);
    float lenth = 0.0f;
    ExpectVec(vec3(0.1f, 0, 0), cone.ExtremePoint(vec3(1, 0, 0), lenth));
    EXPECT_FLOAT_EQ(0.1f, lenth);
}

TEST(ShapesTest, BoxesEncloseAndIgnoreEmptyInput) {
    AABB box;
    std::vector<vec3> points = {vec3(0, 0, 0), vec3(2, -1, 5), vec3(1, 3, 1)};
    box.SetFrom(points);
    EXPECT_EQ(vec3(0, -1, 0), box.minPoint);
    EXPECT_EQ(vec3(2, 3, 5), box.maxPoint);
    EXPECT_EQ(vec3(2, 4, 5), box.Size());

    // An empty list leaves the earlier bounds standing instead of collapsing the box.
    box.SetFrom({});
    EXPECT_EQ(vec3(0, -1, 0), box.minPoint);
    EXPECT_EQ(vec3(2, 3, 5), box.maxPoint);

    AABB empty;
    // The box starts inverted, minimum above maximum, so the first point merged by min and max
    // replaces both corners. The limits are the largest finite floats, not infinities.
    empty.SetNegativeInfinity();
    EXPECT_EQ(vec3(3.4028235e38f), empty.minPoint);
    EXPECT_EQ(vec3(-3.4028235e38f), empty.maxPoint);
    EXPECT_TRUE(std::isfinite(empty.minPoint.x));

    AABB joint = AABB::MinimalEnclosingAABB(AABB(vec3(0), vec3(1)), AABB(vec3(-1, 2, 0), vec3(0, 3, 0.5f)));
    EXPECT_EQ(vec3(-1, 0, 0), joint.minPoint);
    EXPECT_EQ(vec3(1, 3, 1), joint.maxPoint);

    float lenth = 0.0f;
    // The sign of each direction component picks the corner: x takes the maximum, y the minimum,
    // and the zero z falls to the maximum. The projection is 1 * 1 - 1 * 0 + 0 = 1.
    EXPECT_EQ(vec3(1, 0, 1), AABB(vec3(0), vec3(1)).ExtremePoint(vec3(1, -1, 0), lenth));
    EXPECT_FLOAT_EQ(1.0f, lenth);
    EXPECT_EQ(vec3(0), AABB(vec3(0), vec3(1)).AnyPointFast());
}

TEST(ShapesTest, TriangleVertexOutsideZeroToTwoIsZero) {
    Triangle t(vec3(1), vec3(2), vec3(3));
    EXPECT_EQ(vec3(1), t.Vertex(0));
    EXPECT_EQ(vec3(3), t.Vertex(2));
    // An index out of range yields the zero vector rather than an error; the vertices are all
    // nonzero, so the two cannot be confused.
    EXPECT_EQ(vec3(0), t.Vertex(3));
    EXPECT_EQ(vec3(0), t.Vertex(-1));
}

TEST(ShapesTest, HalfConePutsItsApexWhereTheTaperMeets) {
    // The top end comes first here, the bottom end second. The radius shrinks by 0.1 per unit of
    // height, so from 0.1 at y = 1 it reaches zero at y = 2, which is 2 above the bottom.
    LMHalfCone cone(vec3(0, 1, 0), 0.1f, vec3(0, 0, 0), 0.2f);
    ExpectVec(vec3(0, 2, 0), cone.virtualCone.V, 1e-5f);
    ExpectVec(vec3(0, -1, 0), cone.virtualCone.A);
    EXPECT_NEAR(std::atan(0.1f), cone.virtualCone.theta, 1e-6f);
    EXPECT_NEAR(2.0f, cone.virtualCone.length, 1e-5f);

    // Equal radii have no meeting point: the apex goes to infinity along the axis, while x must
    // stay 0 and not become NaN. The same object is refilled in place.
    cone.UpdatePos(vec3(0, 1, 0), 0.1f, vec3(0, 0, 0), 0.1f);
    EXPECT_TRUE(std::isinf(cone.virtualCone.V.y));
    EXPECT_EQ(0.0f, cone.virtualCone.V.x);
    EXPECT_EQ(0.0f, cone.virtualCone.theta);
    EXPECT_EQ(vec3(0, 1, 0), cone.topPoint);
    EXPECT_EQ(vec3(0, 0, 0), cone.bottomPoint);
    EXPECT_EQ(0.1f, cone.topRadius);
    EXPECT_EQ(0.1f, cone.bottomRadius);
}

}  // namespace
}  // namespace charactertest
