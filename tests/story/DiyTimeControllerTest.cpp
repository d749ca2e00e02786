/*
 * Plays touches into DiyTimeController frame by frame and compares the holder, gyro, camera and
 * player with values worked out by hand. One finger turns the holder; two fingers pinch, which
 * moves the target time, or turn the gyro within limits that depend on the timeline position.
 * Limits and easing are worked out as frames run, so a value set by a test shows its effect after
 * the next Frame. The last test builds the controller from a JSON template instead of Rig.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "story/DiyRigFixture.h"

namespace storytest {
namespace {

using Lumara::DiyTimeController;

class DiyTimeControllerTest : public DiyRigFixture {
protected:
    // Signed, so that a turn of -3 degrees reads as -3 and not as 357.
    static float GyroYaw(const host::ObjectPtr& g) { return Signed(g->transform().EulerAngles().y); }
    static float GyroPitch(const host::ObjectPtr& g) { return Signed(g->transform().EulerAngles().x); }
};

TEST_F(DiyTimeControllerTest, TheUIDecisionIsMadeWhenTheTouchBegins) {
    auto cam = Rig<DiyTimeController>();
    Widgets(2, {800, 500});
    Frame();
    // Begun on the scene: it keeps turning over the widgets.
    Frame({Began({740, 500})});
    // Sixty pixels at a tenth of a degree each turn the holder by -6, although the finger is now
    // over both widgets.
    Frame({Moved({800, 500})});
    EXPECT_NEAR(Yaw(holder), -6, 1e-3);
    EXPECT_TRUE(cam->isDragging);
    EXPECT_FALSE(cam->dragUIBegin);
    Frame();

    // Begun over them: frozen, off them too, until every finger lifts.
    player->SetTime(1);
    // Easing under way would move the player in a frame that is not frozen, so an unchanged Time
    // and EvaluateCount show the freeze.
    cam->targetTime = 2;
    cam->startLerp = true;
    const int evaluations = player->EvaluateCount();
    Frame({Began({800, 500})});
    Frame({Moved({900, 500})});
    Frame({Moved({900, 600}), Began({300, 300})});
    EXPECT_TRUE(cam->dragUIBegin);
    EXPECT_EQ(player->EvaluateCount(), evaluations);
    EXPECT_EQ(player->Time(), 1.0);
    EXPECT_NEAR(Yaw(holder), -6, 1e-3);
    // With fingers down this pumps two frames, the lift and one with no finger, yet the evaluation
    // count grows by just one.
    Frame();
    EXPECT_FALSE(cam->isDragging);
    EXPECT_EQ(player->EvaluateCount(), evaluations + 1);
    EXPECT_GT(player->Time(), 1.0);
    Drag({900, 500}, {10, 0});
    EXPECT_NEAR(Yaw(holder), -7, 1e-3);
}

TEST_F(DiyTimeControllerTest, APinchInFirstRaisesALoweredGyroTargetThenRewinds) {
    auto cam = Rig<DiyTimeController>();
    gyro->transform().localPosition.y = -5;
    cam->targetTime = 2;
    cam->lastTargetTime = 2;
    player->SetTime(2);
    glm::vec2 a{300, 500}, b{700, 500};
    Frame({Began(a), Began(b)});
    EXPECT_EQ(cam->curHeightOffset, glm::vec2(-13.5f, 0.5f));
    float height = -5;
    int frames = 0;
    // Each frame brings the fingers 12 pixels closer and raises the gyro by 0.14 while it is below
    // -2. From -5 that takes 22 frames, since 21 reach -2.06 and 22 reach -1.92. The target time
    // waits at 2 meanwhile.
    while (height < -2 && frames < 40) {
        a.x += 6;
        b.x -= 6;
        Frame({Moved(a), Moved(b)});
        ++frames;
        height += 0.14f;
        ASSERT_NEAR(gyro->transform().localPosition.y, height, 1e-4) << "frame " << frames;
        ASSERT_FLOAT_EQ(cam->targetTime, 2) << "frame " << frames;
    }
    EXPECT_EQ(frames, 22);
    // With the gyro up, the same 12 pixels take 0.2 off the target time and leave the height
    // alone.
    for (float expected : {1.8f, 1.6f}) {
        a.x += 6;
        b.x -= 6;
        Frame({Moved(a), Moved(b)});
        EXPECT_NEAR(cam->targetTime, expected, 1e-5);
        EXPECT_NEAR(gyro->transform().localPosition.y, height, 1e-4);
    }
}

TEST_F(DiyTimeControllerTest, TwoFingerMovesTurnTheGyroWithinTheOuterLimits) {
    struct Case {
        const char* what;
        Finger first, second;
        float yaw, pitch;
    };
    // Ten pixels make one degree. The second finger's move counts when the first is still, and
    // half a pixel turns nothing.
    const Case cases[] = {
        {"first finger right", Moved({510, 500}), Still(), 1, 0},
        {"first finger up", Moved({500, 510}), Still(), 0, 1},
        {"too small", Moved({500.5f, 500.5f}), Moved({700.5f, 900}), 0, 0},
        {"first still, second moves", Still(), Moved({690, 900}), -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gyro->transform().localRotation = glm::quat(1, 0, 0, 0);
        auto cam = Rig<DiyTimeController>();
        Frame({Began({500, 500}), Began({700, 900})});
        Frame({c.first, c.second});
        EXPECT_NEAR(GyroYaw(gyro), c.yaw, 1e-3);
        EXPECT_NEAR(GyroPitch(gyro), c.pitch, 1e-3);
        // Components stay on the rig, so without this the next case would have two controllers
        // turning the same gyro. The Frame after it lifts the fingers.
        d.Host().DestroyImmediate(cam.get());
        Frame();
    }

    // The current limits come from the sets from the first frame on, and the
    // outer ones hold the turn.
    gyro->transform().localRotation = glm::quat(1, 0, 0, 0);
    auto cam = Rig<DiyTimeController>();
    Frame();
    EXPECT_FLOAT_EQ(cam->gyroMinYEulerAngle, -2);
    EXPECT_FLOAT_EQ(cam->gyroMaxYEulerAngle, 2);
    EXPECT_FLOAT_EQ(cam->gyroMinYBounceAngle, -3);
    EXPECT_FLOAT_EQ(cam->gyroMaxYBounceAngle, 3);
    glm::vec2 a{500, 500};
    Frame({Began(a), Began({700, 900})});
    // Fifty pixels ask for 5 degrees and are held at 3. The way back asks for 8, which from 3
    // would end at -5 and is held at -3.
    for (int i = 0; i < 5; ++i) {
        a.x += 10;
        Frame({Moved(a), Still()});
    }
    EXPECT_NEAR(GyroYaw(gyro), 3, 1e-3);
    for (int i = 0; i < 8; ++i) {
        a.x -= 10;
        Frame({Moved(a), Still()});
    }
    EXPECT_NEAR(GyroYaw(gyro), -3, 1e-3);
}

TEST_F(DiyTimeControllerTest, TheLimitsFollowTheTimelineBetweenTheirSets) {
    auto cam = Rig<DiyTimeController>();
    // Set 1 keeps its defaults, -2 and 3. Halfway to the new values lie (-2 - 10) / 2 = -6 and (3
    // + 9) / 2 = 6.
    cam->gyroMinYEulerAngle2 = -10;
    cam->gyroMaxXBounceAngle2 = 9;
    player->SetTime(1.25);  // halfway through (0, 2.5)
    Frame();
    // It starts the player too, and keeps its last finger position as it was.
    EXPECT_EQ(player->State(), host::TimelinePlayState::Playing);
    EXPECT_EQ(cam->lastSingleTouchPosition, glm::vec2(0.0f));
    EXPECT_FLOAT_EQ(cam->gyroMinYEulerAngle, -6);
    EXPECT_FLOAT_EQ(cam->gyroMaxXBounceAngle, 6);
    player->SetTime(20);  // past the range: set 2
    Frame();
    EXPECT_FLOAT_EQ(cam->gyroMinYEulerAngle, -10);
}

TEST_F(DiyTimeControllerTest, LimitAngleWorksOnSignedAnglesAndAnswersOneOfZeroTo360) {
    struct Case {
        float angle, min, max, expected;
    };
    // Angles from 180 up count as negative: 350 is -10, is held at -3 and comes back as 357. 180
    // itself counts as -180, so it ends at the lower limit and not at 3.
    const Case cases[] = {
        {359, -3, 3, 359}, {350, -3, 3, 357}, {10, -3, 3, 3}, {2, -3, 3, 2}, {180, -3, 3, 357}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(DiyTimeController::LimitAngle(c.angle, c.min, c.max), c.expected) << c.angle;
}

TEST_F(DiyTimeControllerTest, ALiftedGyroSpringsBackSlowlyToTheRestLimit) {
    auto cam = Rig<DiyTimeController>();
    glm::vec2 a{500, 500};
    Frame({Began(a), Began({700, 900})});
    // These 29 pixels turn the gyro by 2.9 degrees, past the rest limit of 2 but inside the outer
    // 3, which leaves something to spring back from.
    for (float step : {10.0f, 10.0f, 9.0f}) {
        a.x += step;
        Frame({Moved(a), Still()});
    }
    ASSERT_NEAR(GyroYaw(gyro), 2.9f, 1e-4);
    EXPECT_FALSE(cam->startBounce);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_TRUE(cam->startBounce);
    // About a second of frames takes roughly 0.018 off the 0.9 degrees above the rest limit.
    EXPECT_NEAR(GyroYaw(gyro), 2.882f, 0.002f);
    EXPECT_LT(GyroYaw(gyro), 2.9f);
    // A drag stops it.
    Drag({100, 100}, {10, 0});
    EXPECT_FALSE(cam->startBounce);
}

TEST_F(DiyTimeControllerTest, TransitionsGoToTheCentreOrTheDefaultPose) {
    auto cam = Rig<DiyTimeController>();
    holder->transform().localRotation = glm::angleAxis(glm::radians(40.0f), glm::vec3(0, 1, 0));
    gyro->transform().localRotation = glm::angleAxis(glm::radians(2.0f), glm::vec3(0, 1, 0));
    gyro->transform().localPosition = {0, -3, 1};
    Frame();
    cam->StartTransition(true, false);
    EXPECT_EQ(cam->curClipRange, glm::vec2(3, 5.5f));
    EXPECT_FLOAT_EQ(cam->targetTime, 3);
    EXPECT_FLOAT_EQ(cam->lastTargetTime, 3);
    EXPECT_FALSE(player->Enabled());
    for (int i = 0; i < 10 && cam->isTransition; ++i) Frame();
    EXPECT_FALSE(cam->isTransition);
    EXPECT_EQ(camera->transform().localPosition, glm::vec3(1.4f, 10.26f, 34.65f));
    EXPECT_FLOAT_EQ(camera->fieldOfView, 35);
    EXPECT_EQ(gyro->transform().localPosition, glm::vec3(0.0f));
    EXPECT_EQ(gyro->transform().Rotation(), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(holder->transform().Rotation(), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(player->initialTime, 0.0);
    EXPECT_EQ(player->Time(), 3.0);
    EXPECT_TRUE(player->Enabled());

    // At once, leaving the holder where it is.
    const glm::quat turned = glm::angleAxis(glm::radians(25.0f), glm::vec3(0, 1, 0));
    holder->transform().localRotation = turned;
    // No frame runs between this call and the checks, so the third argument must make the whole
    // move happen inside it.
    cam->StartTransition(false, true, true);
    EXPECT_FALSE(cam->isTransition);
    EXPECT_EQ(camera->transform().localPosition, glm::vec3(-0.3f, 10.26f, 34.5f));
    const glm::vec3 euler = camera->transform().LocalEulerAngles();
    EXPECT_NEAR(euler.x, 1.4372f, 1e-3);
    EXPECT_NEAR(Signed(euler.y), -178.044f, 1e-3);
    EXPECT_NEAR(Signed(euler.z), -0.0651f, 1e-3);
    EXPECT_EQ(cam->curClipRange, glm::vec2(0, 2.5f));
    EXPECT_EQ(player->Time(), 0.0);
    EXPECT_EQ(holder->transform().localRotation, turned);
}

}  // namespace
}  // namespace storytest

namespace storytest {
namespace {

TEST_F(DiyTimeControllerTest, ASceneTemplateSetsTheRigAndItsTuning) {
    // Refs are paths from the template's root, so Tilt is reached as Gyro/Tilt. Rig is not used
    // here, so the references can come from the template alone.
    const nlohmann::json stage = {{"name", "Stage"},
                                  {"children",
                                   {{{"name", "Timeline"}, {"components", {{{"type", "TimelinePlayer"}}}}},
                                    {{"name", "Holder"}},
                                    {{"name", "Gyro"}, {"children", {{{"name", "Tilt"}}}}}}},
                                  {"components",
                                   {{{"type", "DiyTimeController"},
                                     {"player", {{"ref", "Timeline"}}},
                                     {"HolderGo", {{"ref", "Holder"}}},
                                     {"gyroTarget", {{"ref", "Gyro"}}},
                                     {"rotateTarget", {{"ref", "Gyro/Tilt"}}},
                                     {"bounceSpeed", 0.5},
                                     {"gyroMaxYBounceAngle2", 8},
                                     {"clipRange", {0, 2, 2, 4}},
                                     {"anotherCameraRot", {0, 0, 0, 1}},
                                     {"moveVerticleCurve", {{"keys", {{0, 0.25, 0, 0}}}}},
                                     {"ignoreUI", false}}}}};
    auto root = d.Host().InstantiateTree(stage);
    ASSERT_TRUE(root);
    auto cam = root->GetComponent<DiyTimeController>();
    ASSERT_TRUE(cam);
    Frame();
    EXPECT_EQ(cam->player, root->transform().Find("Timeline")->GetComponent<host::TimelinePlayer>());
    EXPECT_EQ(cam->HolderGo.get(), root->transform().Find("Holder"));
    EXPECT_EQ(cam->gyroTarget.get(), root->transform().Find("Gyro"));
    EXPECT_EQ(cam->rotateTarget.get(), root->transform().Find("Gyro/Tilt"));
    EXPECT_FLOAT_EQ(cam->bounceSpeed, 0.5f);
    EXPECT_FLOAT_EQ(cam->gyroMaxYBounceAngle2, 8);
    EXPECT_EQ(cam->clipRange, glm::vec4(0, 2, 2, 4));
    // The template lists a rotation as x, y, z, w while glm::quat takes w first, so {0, 0, 0, 1}
    // is no rotation. originalCameraRot is not in the template and keeps its default.
    EXPECT_EQ(cam->anotherCameraRot, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(cam->originalCameraRot, DiyTimeController::DefaultCameraRotation());
    ASSERT_TRUE(cam->moveVerticleCurve);
    EXPECT_FLOAT_EQ(cam->moveVerticleCurve->Evaluate(0.7f), 0.25f);
    EXPECT_FALSE(cam->ignoreUI);

    // A malformed field fails the build instead of leaving a default.
    for (const nlohmann::json& bad : {nlohmann::json{{"clipRange", {0, 2}}}, nlohmann::json{{"ignoreUI", 1}},
                                      nlohmann::json{{"bounceSpeed", "fast"}},
                                      nlohmann::json{{"moveVerticleCurve", {{"keys", {{1, 0}, {0, 0}}}}}}}) {
        // Each entry holds one bad field and gets its type below, so that field is what makes the
        // build throw.
        nlohmann::json tree = {{"name", "Broken"}, {"components", {bad}}};
        tree["components"][0]["type"] = "DiyTimeController";
        EXPECT_THROW(d.Host().InstantiateTree(tree), std::exception) << bad.dump();
    }
}

}  // namespace
}  // namespace storytest
