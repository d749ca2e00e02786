#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "story/DiyRigFixture.h"

namespace storytest {
namespace {

using Lumara::DiyCameraController;

class DiyCameraControllerTest : public DiyRigFixture {};

TEST_F(DiyCameraControllerTest, DragsTurnTheHolderOrMoveThePivotByTheirAngle) {
    struct Case {
        glm::vec2 drag;
        float yaw;
        float realHeight;
    };
    const Case cases[] = {
        {{10, 5}, -1, 6},       // 26.57 degrees from the right axis: a turn
        {{5, 10}, 0, 5},        // 26.57 degrees from the up axis: the pivot goes down
        {{5, 8.7f}, 0, 5.13f},  // 60.1 degrees from the right axis: vertical
        {{10, 10}, 0, 6},       // diagonal
        {{8.66f, 5}, 0, 6},     // 30.0007 degrees, just past the limit
        {{1000, 0}, -60, 6},    // the largest turn in one frame
        {{-10, 0}, 1, 6},       // to the left turns the other way
        {{-10, -3}, 1, 6},      // near 180 degrees is horizontal too
        {{0, -10}, 0, 6.5f},    // downwards raises, up to the range's top
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "drag (" << c.drag.x << ", " << c.drag.y << ")");
        holder->transform().localRotation = glm::quat(1, 0, 0, 0);
        auto cam = Rig<DiyCameraController>();
        Drag({500, 500}, c.drag);
        EXPECT_NEAR(Yaw(holder), c.yaw, 1e-3);
        EXPECT_FLOAT_EQ(cam->RealHeight, c.realHeight);
        EXPECT_FLOAT_EQ(pivot->transform().localPosition.y, c.realHeight);
        // The turn is about the holder's own position.
        EXPECT_NEAR(glm::length(holder->transform().Position() - glm::vec3(3, 0, 2)), 0, 1e-4);
        d.Host().DestroyImmediate(cam.get());
        Frame();
    }
}

TEST_F(DiyCameraControllerTest, StartsThePlayerAndMeasuresTheFirstDragFromItsOwnStart) {
    auto cam = Rig<DiyCameraController>();
    EXPECT_EQ(cam->lastSingleTouchPosition, glm::vec2(0.0f));
    Frame();
    const float far = -std::numeric_limits<float>::infinity();
    EXPECT_EQ(cam->lastSingleTouchPosition, glm::vec2(far, far));
    EXPECT_EQ(player->State(), host::TimelinePlayState::Playing);
    // When one finger of a pinch lifts, the other measures its drag afresh
    // from where it is, not from where the pinch began.
    Frame({Began({500, 500}), Began({700, 500})});
    Frame({Still(), Moved({720, 500})});
    EXPECT_FALSE(cam->m_IsSingleFinger);
    Frame({Moved({540, 500})});  // the second finger lifts in this frame
    Frame({Moved({580, 500})});
    EXPECT_NEAR(Yaw(holder), 0, 1e-4);
    EXPECT_TRUE(cam->m_IsSingleFinger);
    Frame({Moved({590, 505})});
    EXPECT_NEAR(Yaw(holder), -1, 1e-3);
    Frame();
    EXPECT_FALSE(cam->m_IsSingleFinger);
}

TEST_F(DiyCameraControllerTest, APinchMovesTheTargetTimeAndStartsEasingPastTheThreshold) {
    auto cam = Rig<DiyCameraController>();
    player->SetTime(1);
    glm::vec2 a{400, 500}, b{600, 500};
    Frame({Began(a), Began(b)});
    const float expected[] = {1.2f, 1.4f, 1.6f};
    const bool easing[] = {false, false, true};
    for (int i = 0; i < 3; ++i) {
        a.x -= 6;
        b.x += 6;
        Frame({Moved(a), Moved(b)});
        EXPECT_NEAR(cam->targetTime, expected[i], 1e-5) << "frame " << i;
        EXPECT_EQ(cam->startLerp, easing[i]) << "frame " << i;
    }
    EXPECT_NEAR(cam->lastTargetTime, 1.6f, 1e-5);
    EXPECT_EQ(cam->oldPosition1, a);
    EXPECT_EQ(cam->oldPosition2, b);

    // Below one pixel a pinch is ignored.
    const float before = cam->targetTime;
    a.x -= 0.4f;
    b.x += 0.4f;
    Frame({Moved(a), Moved(b)});
    EXPECT_FLOAT_EQ(cam->targetTime, before);

    // However far the fingers spread, the target stays in the range.
    for (int i = 0; i < 30; ++i) {
        a.x -= 50;
        b.x += 50;
        Frame({Moved(a), Moved(b)});
    }
    EXPECT_FLOAT_EQ(cam->targetTime, 3);
    for (int i = 0; i < 30; ++i) {
        a.x += 50;
        b.x -= 50;
        Frame({Moved(a), Moved(b)});
    }
    EXPECT_FLOAT_EQ(cam->targetTime, 0);
}

TEST_F(DiyCameraControllerTest, EasingClosesOnTheTargetAndSnapsWithinATenThousandth) {
    auto cam = Rig<DiyCameraController>();
    cam->lerpSpeed = 3;
    Frame();
    player->SetTime(0);
    cam->targetTime = 2;
    cam->startLerp = true;
    const float rate = 3 * static_cast<float>(kFrame);
    float time = 0;
    int frames = 0;
    while (cam->startLerp && frames < 1000) {
        Frame();
        ++frames;
        if (std::abs(time - 2.0f) < 0.0001f)
            time = 2;
        else
            time += (2 - time) * rate;
        ASSERT_FLOAT_EQ(static_cast<float>(player->Time()), time) << "frame " << frames;
    }
    EXPECT_FALSE(cam->startLerp);
    EXPECT_EQ(player->Time(), 2.0);
    EXPECT_GT(frames, 50);
}

TEST_F(DiyCameraControllerTest, ThePivotFollowsTheHeightRangeOfTheTimeline) {
    auto cam = Rig<DiyCameraController>();
    cam->moveVerticleCurve = Flat(0);
    Frame();
    EXPECT_EQ(cam->curHeightOffset, glm::vec2(0, 0));
    EXPECT_FLOAT_EQ(pivot->transform().localPosition.y, 0);
    EXPECT_FLOAT_EQ(cam->RealHeight, 6);
    // The curve from the timeline position: 0 at the range's start, 1 at 1.5.
    cam->moveVerticleCurve =
        std::make_shared<host::AnimationCurve>(host::AnimationCurve::Linear(0, 0, 0.5f, 1));
    player->SetTime(0.75);
    Frame();
    EXPECT_NEAR(cam->curHeightOffset.x, -4, 1e-5);
    EXPECT_NEAR(cam->curHeightOffset.y, 3.25, 1e-5);
    EXPECT_NEAR(pivot->transform().localPosition.y, 3.25, 1e-5);
    player->SetTime(1.5);
    Frame();
    EXPECT_EQ(cam->curHeightOffset, glm::vec2(-8, 6.5f));
    EXPECT_FLOAT_EQ(pivot->transform().localPosition.y, 6);
    // A height left above the range snaps to its edge once the drag turns back.
    cam->moveVerticleCurve = Flat(0);
    Frame();
    Drag({500, 500}, {0, 10});
    EXPECT_FLOAT_EQ(cam->RealHeight, -1);
    EXPECT_FLOAT_EQ(pivot->transform().localPosition.y, 0);
}

TEST_F(DiyCameraControllerTest, UIWidgetsStopTheCameraOnlyWhenTwoAreHit) {
    auto cam = Rig<DiyCameraController>();
    Widgets(1, {500, 500});
    Widgets(2, {800, 500});
    Widgets(3, {200, 500}, "Default");
    Frame();
    // One UI hit, or hits on other layers, still turn the holder.
    Drag({500, 500}, {10, 0});
    EXPECT_NEAR(Yaw(holder), -1, 1e-3);
    Frame();
    Drag({200, 500}, {10, 0});
    EXPECT_NEAR(Yaw(holder), -2, 1e-3);
    Frame();

    // A drag from the scene onto two widgets stops there and goes on once it
    // slides off them.
    player->SetTime(0.5);
    cam->targetTime = 2;
    cam->startLerp = true;
    Frame({Began({740, 500})});
    const int evaluations = player->EvaluateCount();
    const double time = player->Time();
    Frame({Moved({800, 500})});
    EXPECT_TRUE(cam->dragUIBegin);
    EXPECT_EQ(player->EvaluateCount(), evaluations);
    EXPECT_EQ(player->Time(), time);
    EXPECT_NEAR(Yaw(holder), -2, 1e-3);
    // Measured from the last frame that was not stopped.
    Frame({Moved({860, 500})});
    EXPECT_FALSE(cam->dragUIBegin);
    EXPECT_EQ(player->EvaluateCount(), evaluations + 1);
    EXPECT_NE(player->Time(), time);
    EXPECT_NEAR(Yaw(holder), -14, 1e-3);

    // A transition waits while the finger is over them.
    cam->StartTransition(false, false);
    Frame({Moved({800, 500})});
    EXPECT_FLOAT_EQ(cam->m_transitionTimer, 0);
    Frame();
    EXPECT_FALSE(cam->isDragging);
    EXPECT_GT(cam->m_transitionTimer, 0);
}

TEST_F(DiyCameraControllerTest, WithoutAnEventCameraOrWithIgnoreUIOffEveryTouchMovesTheCamera) {
    auto cam = Rig<DiyCameraController>();
    auto events = EventCamera();
    Widgets(2, {500, 500});
    events->SetEnabled(false);
    Frame();
    Drag({490, 500}, {10, 0});
    EXPECT_NEAR(Yaw(holder), -1, 1e-3);
    EXPECT_FALSE(cam->isDragging);
    EXPECT_EQ(cam->uicamera(), nullptr);
    Frame();
    events->SetEnabled(true);
    EXPECT_EQ(cam->uicamera(), eventCamera);
    cam->ignoreUI = false;
    Drag({490, 500}, {10, 0});
    EXPECT_NEAR(Yaw(holder), -2, 1e-3);
}

TEST_F(DiyCameraControllerTest, ATransitionGlidesTheCameraHomeAndHandsTheTimelineBack) {
    auto cam = Rig<DiyCameraController>();
    camera->transform().localPosition = {4, 2, -6};
    camera->fieldOfView = 60;
    holder->transform().localRotation = glm::angleAxis(glm::radians(40.0f), glm::vec3(0, 1, 0));
    Frame({Began({500, 490})});
    pivot->transform().localPosition = {1, 3, -2};
    player->SetTime(2.5);
    cam->StartTransition(false, false);
    EXPECT_FALSE(player->Enabled());
    EXPECT_FLOAT_EQ(cam->targetTime, 1);
    EXPECT_FLOAT_EQ(cam->lastTargetTime, 1);

    const glm::vec3 target(0, 10, 44.2f);
    glm::vec3 position(4, 2, -6);
    glm::vec3 place(1, 3, -2);
    float fov = 60, timer = 0;
    int frames = 0;
    while (cam->isTransition && frames < 20) {
        // Touches do nothing meanwhile.
        Frame({Moved({500, 500 + 10.0f * frames})});
        ++frames;
        timer += static_cast<float>(kFrame);
        const float s = timer / 0.2f;
        if (s >= 1) break;
        position += s * (target - position);
        place += s * (glm::vec3(0.0f) - place);
        fov += s * (26.88888f - fov);
        ASSERT_NEAR(glm::length(camera->transform().localPosition - position), 0, 1e-4) << "frame " << frames;
        ASSERT_NEAR(glm::length(pivot->transform().localPosition - place), 0, 1e-4) << "frame " << frames;
        ASSERT_NEAR(camera->fieldOfView, fov, 1e-4) << "frame " << frames;
        EXPECT_FALSE(player->Enabled());
    }
    EXPECT_FALSE(cam->isTransition);
    EXPECT_GE(frames, 6);
    EXPECT_LE(frames, 7);
    EXPECT_EQ(camera->transform().localPosition, target);
    const glm::vec3 euler = camera->transform().LocalEulerAngles();
    EXPECT_NEAR(euler.x, 1.740743f, 1e-4);
    EXPECT_NEAR(euler.y, 180, 1e-4);
    EXPECT_NEAR(Signed(euler.z), 0, 1e-4);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 26.88888f);
    EXPECT_EQ(pivot->transform().localPosition, glm::vec3(0.0f));
    EXPECT_EQ(holder->transform().Rotation(), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(player->initialTime, 1.0);
    EXPECT_EQ(player->Time(), 1.0);
    EXPECT_TRUE(player->Enabled());
    EXPECT_FLOAT_EQ(cam->RealHeight, 6);
    // The next frame puts the pivot back at its height.
    Frame();
    EXPECT_FLOAT_EQ(pivot->transform().localPosition.y, 6);
}

TEST_F(DiyCameraControllerTest, MissingReferencesSkipTheirStepsWithOneErrorAndNoNaN) {
    auto cam = rig->AddComponent<DiyCameraController>();
    cam->curClipRange = {2, 2};
    Frame();
    Drag({500, 500}, {10, 0});
    Frame();
    Drag({500, 500}, {0, 10});
    cam->StartTransition(false, false, true);
    EXPECT_FALSE(cam->isTransition);
    EXPECT_EQ(d.CountLogs(host::LogType::Error), 1u);
    EXPECT_TRUE(d.LogContains("DiyCameraController has no"));

    // A range of no length puts the timeline at its start.
    auto other = Rig<DiyCameraController>();
    other->curClipRange = {2, 2};
    other->moveVerticleCurve =
        std::make_shared<host::AnimationCurve>(host::AnimationCurve::Linear(0, 0, 1, 1));
    player->SetTime(2);
    Frame();
    EXPECT_EQ(other->curHeightOffset, glm::vec2(0, 0));
    EXPECT_FLOAT_EQ(pivot->transform().localPosition.y, 0);
    // No length of transition ends it at once.
    other->transitionTime = 0;
    other->StartTransition(false, false);
    Frame();
    EXPECT_FALSE(other->isTransition);
    EXPECT_EQ(camera->transform().localPosition, other->originalCameraPos);
}

}  // namespace
}  // namespace storytest
