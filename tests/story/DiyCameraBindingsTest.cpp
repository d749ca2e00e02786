/*
 * Drives the camera controllers from Lua and checks the outcome on the C++ side, so that a binding
 * is tested together with the field or method it reaches. Each test adds a controller with Rig,
 * runs chunks through Run, then reads the returned values or the component itself. The chunks of a
 * test share one Lua state, so a global such as C set in one is there in the next.
 */
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/animation/AnimationBindings.h"
#include "platform/graphics/GraphicsBindings.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/Module.h"
#include "platform/lua/State.h"
#include "platform/lua/Value.h"
#include "story/DiyRigFixture.h"
#include "story/StoryBindings.h"

namespace storytest {
namespace {

using Lumara::DiyCameraController;
using Lumara::DiyTimeController;

// Scripts find the cameras on the rig and reach the stage's objects through
// test.Get(name).
class DiyCameraBindingsTest : public DiyRigFixture {
protected:
    void SetUp() override {
        DiyRigFixture::SetUp();
        luab::RegisterHostBindings(state);
        host::RegisterGraphicsBindings(state);
        host::RegisterAnimationBindings(state);
        Lumara::RegisterStoryBindings(state);
        auto& h = d.Host();
        // The lambda keeps a reference to the host, so the host must outlive the Lua state. It
        // does: d belongs to the base class and is destroyed after this class's members.
        luab::Module(state, "test").Function("Get", [&h](const std::string& name) { return h.Find(name); });
        state.Start();
    }
    std::vector<luab::Value> Run(const std::string& code) { return state.DoString(code); }
    // The error a chunk raises, "" when it runs.
    std::string ErrorOf(const std::string& code) {
        // The chunk is pasted into a function on one line, so a trailing Lua comment in it would
        // swallow the closing end. An empty string counts as true in Lua, so success gives '' and
        // not tostring(nil).
        return Run("local ok, e = pcall(function() " + code + " end) return ok and '' or tostring(e)")
            .at(0)
            .AsString();
    }

    luab::State state;
};

TEST_F(DiyCameraBindingsTest, StartTransitionTakesTwoOrThreeBooleansAndWordsItsOwnRefusal) {
    auto cam = Rig<DiyCameraController>();
    auto time = Rig<DiyTimeController>();
    Frame();
    Run(R"(C = test.Get("Rig"):GetComponent("DiyCameraController")
           T = test.Get("Rig"):GetComponent("DiyTimeController"))");
    // None, one and four booleans lie on either side of the accepted counts. The %s takes the
    // global's name, so the patterns serve both C and T.
    const char* const wrong[] = {"%s:StartTransition()", "%s:StartTransition(true)",
                                 "%s:StartTransition(true, false, true, false)"};
    for (const auto& [name, label, component] :
         {std::tuple<const char*, const char*, Lumara::DiyControllerBase*>{"C", "DiyCameraController",
                                                                           cam.get()},
          {"T", "DiyTimeController", time.get()}}) {
        for (const char* pattern : wrong) {
            char code[96];
            std::snprintf(code, sizeof code, pattern, name);
            SCOPED_TRACE(code);
            EXPECT_EQ(ErrorOf(code),
                      std::string("invalid arguments to method: ") + label + ".StartTransition");
            // A refused call must leave no trace: a started transition would set isTransition and
            // disable the shared player.
            EXPECT_FALSE(component->isTransition);
            EXPECT_TRUE(player->Enabled());
        }
    }
    Run("T:StartTransition(true, false)");
    EXPECT_TRUE(time->isTransition);
    EXPECT_FALSE(time->isHideUI);
    EXPECT_EQ(time->curClipRange, glm::vec2(3, 5.5f));
    EXPECT_FALSE(player->Enabled());
    // A third argument of true finishes within the call, with no frame run. Both controllers share
    // one player, so this finish enables it again although T's transition was still under way.
    Run("C:StartTransition(false, true, true)");
    EXPECT_FALSE(cam->isTransition);
    EXPECT_TRUE(cam->isHideUI);
    EXPECT_EQ(camera->transform().localPosition, glm::vec3(0, 10, 44.2f));
    EXPECT_TRUE(player->Enabled());
}

TEST_F(DiyCameraBindingsTest, TheCamerasAreFoundOnceAndKept) {
    Rig<DiyCameraController>();
    Frame();
    Run(R"(C = test.Get("Rig"):GetComponent("DiyCameraController"))");
    // No event camera yet: nil, and it is looked for again.
    EXPECT_TRUE(Run("return C.uicamera == nil").at(0).AsBool());
    EventCamera("UI Camera", 1);
    // first and firstMain are read before the tags are swapped, so both lookups have found their
    // cameras by then. A new search by tag would now take the UI camera for the main one, and the
    // next chunk would show it.
    auto r = Run(R"(
        local ui = test.Get("UI Camera"):GetComponent("Camera")
        local main = test.Get("Main Camera"):GetComponent("Camera")
        local first = C.uicamera
        local firstMain = C.mainCamera
        test.Get("Main Camera").tag = "Untagged"
        test.Get("UI Camera").tag = "MainCamera"
        return first == ui, firstMain == main
    )");
    // An event camera that comes first later does not replace the kept one.
    EventCamera("Front UI Camera", 5);
    auto kept = Run(R"(return C.uicamera == test.Get("UI Camera"):GetComponent("Camera"),
                              C.mainCamera == test.Get("Main Camera"):GetComponent("Camera"))");
    r.insert(r.end(), kept.begin(), kept.end());
    ASSERT_EQ(r.size(), 4u);
    for (const auto& v : r) EXPECT_TRUE(v.AsBool());
}

TEST_F(DiyCameraBindingsTest, ScriptsTuneTheCameras) {
    auto cam = Rig<DiyCameraController>();
    auto other = d.Host().CreateObject("Other Holder");
    // The defaults go into a table before the fields are changed, so the old numbers are returned.
    // The booleans become 1 or 0 because the loop below reads numbers.
    auto r = Run(R"(
        local c = test.Get("Rig"):GetComponent("DiyCameraController")
        local defaults = { c.scaleFactor, c.MobieScaleFactor, c.MoveVerticleMultiplier, c.RotateScale,
                           c.MoveVerticalScale, c.lerpSpeed, c.threshold, c.transitionTime, c.RealHeight,
                           c.originalCameraFov, c.clipRange.w, c.curClipRange.y, c.heightOffsetRange.z,
                           c.originalCameraPos.z, c.originalCameraRot.x, c.useMouse and 1 or 0,
                           c.ignoreUI and 1 or 0 }
        c.RotateScale = 0.2
        c.MoveVerticalScale = 0.5
        c.HolderGo = test.Get("Other Holder")
        c.moveVerticleCurve = host.AnimationCurve.Linear(0, 1, 1, 1)
        return unpack(defaults)
    )");
    const float expected[] = {1,         0.5f, 7, 0.1f, 0.1f,  1,         0.5f, 0.2f, 6,
                              26.88888f, 5.5f, 3, -8,   44.2f, 1.740743f, 1,    1};
    ASSERT_EQ(r.size(), std::size(expected));
    for (size_t i = 0; i < r.size(); ++i) EXPECT_NEAR(r[i].AsNumber(), expected[i], 1e-5) << "value " << i;
    EXPECT_EQ(cam->HolderGo, other);
    // Ten pixels at the new RotateScale of 0.2 turn by -2 degrees, and the scripted holder turns
    // instead of the one Rig assigned.
    Drag({500, 500}, {10, 5});
    EXPECT_NEAR(Yaw(other), -2, 1e-3);
    EXPECT_NEAR(Yaw(holder), 0, 1e-4);
    Frame();
    // A steep drag moves the height: 6 - 10 * 0.5 = 1. The frame before it lifts the finger, so
    // this drag starts afresh.
    Drag({500, 500}, {5, 10});
    EXPECT_FLOAT_EQ(cam->RealHeight, 1);
    EXPECT_FLOAT_EQ(pivot->transform().localPosition.y, 1);

    // The curve is a value: a script that edits its copy changes nothing.
    Run(R"(local c = test.Get("Rig"):GetComponent("DiyCameraController")
           c.moveVerticleCurve:AddKey(0.5, 0))");
    EXPECT_EQ(cam->moveVerticleCurve->KeyCount(), 2);

    auto time = Rig<DiyTimeController>();
    // Scripts hand over a Transform while the C++ field holds its object; reading the field back
    // in Lua gives the Transform again.
    Run(R"(
        local t = test.Get("Rig"):GetComponent("DiyTimeController")
        t.gyroTarget = test.Get("Pivot").transform
        t.rotateTarget = test.Get("Tilt").transform
        t.gyroMaxYBounceAngle1 = 7
        t.gyroMinXEulerAngle2 = -9
        t.bounceSpeed = 0.5
        t.rotateCameraXScale = 0.3
    )");
    EXPECT_EQ(time->gyroTarget, pivot);
    EXPECT_EQ(time->rotateTarget, tilt);
    EXPECT_FLOAT_EQ(time->gyroMaxYBounceAngle1, 7);
    EXPECT_FLOAT_EQ(time->gyroMinXEulerAngle2, -9);
    EXPECT_FLOAT_EQ(time->bounceSpeed, 0.5f);
    EXPECT_FLOAT_EQ(time->rotateCameraXScale, 0.3f);
    EXPECT_TRUE(Run(R"(return test.Get("Rig"):GetComponent("DiyTimeController").gyroTarget ==
                       test.Get("Pivot").transform)")
                    .at(0)
                    .AsBool());
}

}  // namespace
}  // namespace storytest
