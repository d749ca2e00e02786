/*
 * Checks the rotation conventions of transforms and the identity and flags of objects and their
 * clones. The transform tests set angles, positions and scales on objects, some under a turned
 * parent, and compare the derived axes, points and angles with values worked out by hand. The
 * other tests create, destroy and clone objects to see which properties a copy shares with its
 * original. Each test has its own host.
 */
#include <set>

#include <gtest/gtest.h>

#include "platform/graphics/Camera.h"
#include "platform/host/Host.h"
#include "support/HostDriver.h"

namespace {

// Compares each axis with an absolute tolerance, so an angle of 359.9999 does not pass for 0.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

TEST(TransformTest, EulerAnglesReadBackWithinZeroTo360) {
    testsupport::HostDriver d("transform-euler");
    auto o = d.Host().CreateObject("o");
    // Angles come back in whole turns from zero: -90 reads as 270, -45 as 315 and 450 as 90, while
    // 360 must read as 0.
    const struct {
        glm::vec3 set, read;
    } cases[] = {
        {{0, 0, -90}, {0, 0, 270}},        {{0, 0, 360}, {0, 0, 0}},     {{30, 45, 60}, {30, 45, 60}},
        {{-30, -45, 450}, {330, 315, 90}}, {{10, 200, 0}, {10, 200, 0}},
    };
    for (const auto& c : cases) {
        o->transform().SetLocalEulerAngles(c.set);
        glm::vec3 got = o->transform().LocalEulerAngles();
        ExpectNear(got, c.read, "local");
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(got[i], 0.0f);
            EXPECT_LT(got[i], 360.0f);
        }
    }
    // Order: z first, then x, then y — a turn of 90 about y moves forward onto +x.
    o->transform().SetLocalEulerAngles({0, 90, 0});
    ExpectNear(o->transform().Forward(), {1, 0, 0}, "forward");
    o->transform().SetLocalEulerAngles({90, 90, 0});
    // The x turn takes forward from (0,0,1) to (0,-1,0), which lies on the y axis, so the y turn
    // leaves it there. With y first it would end at +x instead.
    ExpectNear(o->transform().Forward(), {0, -1, 0}, "forward after x then y");
    ExpectNear(o->transform().Right(), {0, 0, -1}, "right");
    // World angles under a turned parent.
    auto parent = d.Host().CreateObject("p");
    parent->transform().SetLocalEulerAngles({0, 0, 30});
    auto child = d.Host().CreateObject("c", parent.get());
    // Setting a world angle stores what is left after the parent's turn: 100 - 30 = 70.
    child->transform().SetEulerAngles({0, 0, 100});
    ExpectNear(child->transform().LocalEulerAngles(), {0, 0, 70}, "child local");
    ExpectNear(child->transform().EulerAngles(), {0, 0, 100}, "child world");
}

TEST(TransformTest, DirectionsAxesAndRotations) {
    testsupport::HostDriver d("transform-dirs");
    auto o = d.Host().CreateObject("o");
    o->transform().localPosition = {5, 0, 0};
    o->transform().localScale = {2, 2, 2};
    o->transform().SetLocalEulerAngles({0, 0, 90});
    // Directions ignore scale and position.
    ExpectNear(o->transform().TransformDirection({1, 0, 0}), {0, 1, 0}, "to world");
    ExpectNear(o->transform().InverseTransformDirection({0, 1, 0}), {1, 0, 0}, "to local");
    ExpectNear(o->transform().Up(), {-1, 0, 0}, "up");
    // Scale, then rotation, then position: (1,0,0) becomes (2,0,0), then (0,2,0), then (5,2,0).
    ExpectNear(o->transform().TransformPoint({1, 0, 0}), {5, 2, 0}, "point");

    // Round the origin about z by 90: (5,0,0) goes to (0,5,0) and turns too.
    o->transform().RotateAround({0, 0, 0}, {0, 0, 1}, 90);
    ExpectNear(o->transform().Position(), {0, 5, 0}, "rotate-around position");
    // The object had already turned by 90, and the orbit adds another 90.
    ExpectNear(o->transform().EulerAngles(), {0, 0, 180}, "rotate-around rotation");
    // About a world axis, in place, under a turned parent.
    auto parent = d.Host().CreateObject("p");
    parent->transform().SetLocalEulerAngles({90, 0, 0});
    auto child = d.Host().CreateObject("c", parent.get());
    // The axis is meant in world space: 90 about world z takes (0,-1,0) to (1,0,0). About the
    // child's own z, which is its forward, the direction would not change at all.
    child->transform().Rotate({0, 0, 1}, 90);  // forward starts at (0,-1,0)
    ExpectNear(child->transform().Forward(), {1, 0, 0}, "world-axis turn");
    ExpectNear(child->transform().Position(), {0, 0, 0}, "stays in place");
}

TEST(InstanceIdTest, ObjectsComponentsAndAssetsNeverShareAnId) {
    testsupport::HostDriver d("ids");
    std::set<int> seen;
    for (int i = 0; i < 50; ++i) {
        auto o = d.Host().CreateObject("o");
        auto c = o->AddComponent<host::Camera>();
        host::TextAsset text("t", "t.txt", "");
        // insert reports false for a value already present, and one set holds the ids of all three
        // kinds, so a clash between kinds fails too.
        EXPECT_TRUE(seen.insert(o->GetInstanceID()).second);
        EXPECT_TRUE(seen.insert(c->GetInstanceID()).second);
        EXPECT_TRUE(seen.insert(text.GetInstanceID()).second);
        // Destroying the object each round also shows that a freed id is not handed out again.
        d.Host().DestroyImmediate(o.get());
    }
    // A clone gets fresh ids, never its original's.
    auto original = d.Host().CreateObject("orig");
    auto clone = d.Host().Instantiate(*original);
    EXPECT_NE(clone->GetInstanceID(), original->GetInstanceID());
    EXPECT_FALSE(seen.count(clone->GetInstanceID()));
}

TEST(HideFlagsTest, ClonesKeepTheFlagsOfTheirOriginal) {
    testsupport::HostDriver d("hide");
    auto original = d.Host().CreateObject("helper");
    original->hideFlags = host::HideFlags::HideAndDontSave;
    auto clone = d.Host().Instantiate(*original);
    EXPECT_EQ(clone->hideFlags, host::HideFlags::HideAndDontSave);
    // HideAndDontSave is a combination, so the test for one of its single flags holds as well.
    EXPECT_TRUE(host::HasFlag(clone->hideFlags, host::HideFlags::DontSaveInBuild));
}

}  // namespace
