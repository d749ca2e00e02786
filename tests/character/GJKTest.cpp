// The boolean GJK test: its decisions, its step budget and its agreement
// with libccd's own GJK on rig-scale pairs.
#include <ccd/ccd.h>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "character/ConeCapsule.h"
#include "character/GJK.h"
#include "character/LineSegment.h"
#include "character/Sphere.h"
#include "character/Triangle.h"
#include "character/ccdSeparateInvoke.h"
#include "support/RigPairs.h"

namespace charactertest {
namespace {

using glm::vec3;
using namespace LMPhysics;

// A shape that counts its support calls. A fixed one answers one point; a
// lying one is a unit sphere far from the origin that claims every support
// point passed the origin, so the search never stops on its own.
class CountingShape : public GJKInterface {
public:
    CountingShape(vec3 any, bool lying) : any_(any), lying_(lying) {}
    vec3 AnyPointFast() const override { return any_; }
    vec3 ExtremePoint(const vec3& dir, float& lenth) const override {
        ++calls;
        if (!lying_) {
            lenth = glm::dot(dir, any_);
            return any_;
        }
        // The first point lies inside the sphere, off the line from its
        // centre to the origin.
        lenth = 1.0f;
        return any_ + vec3(0, 0, 0.1f) + glm::normalize(dir);
    }
    mutable int calls = 0;

private:
    vec3 any_;
    bool lying_;
};

TEST(GJKTest, DecidesOverlapAndSeparation) {
    Sphere sphere(vec3(0, 0, 0), 0.5f);
    Triangle through(vec3(-1, 0.2f, -1), vec3(1, 0.2f, -1), vec3(0, 0.2f, 1));
    Triangle away(vec3(-1, 1.5f, -1), vec3(1, 1.5f, -1), vec3(0, 1.5f, 1));
    EXPECT_TRUE(GJK::GJKIntersect(sphere, through));
    EXPECT_FALSE(GJK::GJKIntersect(sphere, away));
    EXPECT_TRUE(GJK::GJKIntersect(through, sphere));
    EXPECT_FALSE(GJK::GJKIntersect(away, sphere));

    ConeCapsule cone(vec3(0, 0, 0), 0.1f, vec3(0, 1, 0), 0.1f);
    EXPECT_TRUE(GJK::GJKIntersect(cone, LineSegment(vec3(-1, 0.5f, 0), vec3(1, 0.5f, 0))));
    EXPECT_FALSE(GJK::GJKIntersect(cone, LineSegment(vec3(-1, 0.5f, 0.2f), vec3(1, 0.5f, 0.2f))));
}

TEST(GJKTest, CoincidentFirstPointsIntersectWithoutASupportStep) {
    CountingShape a(vec3(1, 2, 3), false);
    CountingShape b(vec3(1, 2, 3.0001f), false);
    EXPECT_TRUE(GJK::GJKIntersect(a, b));
    EXPECT_EQ(0, a.calls);
    EXPECT_EQ(0, b.calls);
}

TEST(GJKTest, GivesUpAfterFiftySupportSteps) {
    CountingShape wanderer(vec3(5, 0.3f, 0), true);
    CountingShape point(vec3(0, 0, 0), false);
    EXPECT_FALSE(GJK::GJKIntersect(wanderer, point));
    EXPECT_EQ(GJK::kMaxSteps, wanderer.calls);
}

TEST(GJKTest, TheSegmentStageKeepsItsNearMissThreshold) {
    // The segment stage compares the squared length of an unnormalised
    // direction (|d01|^4 x distance^2) with 1e-7: a short segment close to a
    // tiny sphere counts as touching, a long one at the same height does not.
    Sphere tiny(vec3(0, 0, 0), 0.001f);
    EXPECT_TRUE(GJK::GJKIntersect(LineSegment(vec3(-0.05f, 0.01f, 0), vec3(0.05f, 0.01f, 0)), tiny));
    EXPECT_FALSE(GJK::GJKIntersect(LineSegment(vec3(-0.5f, 0.01f, 0), vec3(0.5f, 0.01f, 0)), tiny));
}

bool CcdIntersect(const GJKInterface& a, const GJKInterface& b) {
    ccd_t ccd;
    CCD_INIT(&ccd);
    ccd.support1 = ccdSeparateInvoke::SupportOf;
    ccd.support2 = ccdSeparateInvoke::SupportOf;
    ccd.first_dir = ccdSeparateInvoke::FirstDirOf;
    ccd.max_iterations = 100;
    return ccdGJKIntersect(&a, &b, &ccd) != 0;
}

TEST(GJKTest, AgreesWithLibccdOnRigScalePairs) {
    rigpairs::Generator gen(20261228);
    int both = 0, onlyOurs = 0;
    for (int i = 0; i < 200000; ++i) {
        rigpairs::Pair p = gen.Next();
        ConeCapsule cone(p.bottom, p.bottomRadius, p.top, p.topRadius);
        Triangle tri(p.p0, p.p1, p.p2);
        bool ours = GJK::GJKIntersect(cone, tri);
        bool theirs = CcdIntersect(cone, tri);
        if (theirs) {
            ASSERT_TRUE(ours) << "pair " << i << " touches for libccd only";
            ++both;
        } else if (ours) {
            ++onlyOurs;
            // A near miss it calls touching lies within 3 cm.
            ConeCapsule grown(p.bottom, p.bottomRadius + 0.03f, p.top, p.topRadius + 0.03f);
            ASSERT_TRUE(CcdIntersect(grown, tri)) << "pair " << i << " is far from touching";
        }
    }
    EXPECT_GT(both, 20000);
    RecordProperty("only_ours", onlyOurs);
}

}  // namespace
}  // namespace charactertest
