#pragma once
#include "story/DiyControllerBase.h"

namespace Lumara {

// The dress-up camera of the scenes with two poses: the drags, pinch and
// easing of the one-pose camera, plus a gyro target that two-finger moves
// turn within outer limits and that springs back inside inner limits once
// the fingers lift, a tilt tied to vertical drags, and a pinch-in that first
// raises a lowered gyro target before it rewinds the timeline.
class DiyTimeController : public DiyControllerBase {
public:
    static constexpr float RotateDeltaLimit = 1;

    DiyTimeController();

    float rotateCameraXScale = 0.1f;
    float rotateCameraYScale = 0.1f;
    host::ObjectPtr gyroTarget;
    // Current limits: rest (min, max), then outer (min, max).
    float gyroMinYEulerAngle = -13, gyroMaxYEulerAngle = 13, gyroMinYBounceAngle = -14,
          gyroMaxYBounceAngle = 14;
    float gyroMinXEulerAngle = -2, gyroMaxXEulerAngle = 2, gyroMinXBounceAngle = -3, gyroMaxXBounceAngle = 3;
    // The limits at timeline position 0 (set 1) and 1 (set 2).
    float gyroMinXEulerAngle1 = -2, gyroMaxXEulerAngle1 = 2, gyroMinXBounceAngle1 = -3,
          gyroMaxXBounceAngle1 = 3;
    float gyroMinXEulerAngle2 = -2, gyroMaxXEulerAngle2 = 2, gyroMinXBounceAngle2 = -3,
          gyroMaxXBounceAngle2 = 3;
    float gyroMinYEulerAngle1 = -2, gyroMaxYEulerAngle1 = 2, gyroMinYBounceAngle1 = -3,
          gyroMaxYBounceAngle1 = 3;
    float gyroMinYEulerAngle2 = -2, gyroMaxYEulerAngle2 = 2, gyroMinYBounceAngle2 = -3,
          gyroMaxYBounceAngle2 = 3;
    float bounceSpeed = 0.02f;
    bool startBounce = false;
    glm::quat m_TargetBounceAngle{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec4 heightRotateRange{0.0f, 0.0f, -14.0f, 0.0f};
    glm::vec2 curRotateOffset{0.0f};
    glm::vec3 originalCameraPos{-0.3f, 10.26f, 34.5f};
    glm::quat originalCameraRot;
    float originalCameraFov = 35;
    glm::vec3 anotherCameraPos{1.4f, 10.26f, 34.65f};
    glm::quat anotherCameraRot;
    float anotherCameraFov = 35;

    // The rotation both poses start with.
    static glm::quat DefaultCameraRotation();

    void MoveVertical(const glm::vec2& position, bool checkTouchCount) override;
    void LerpXRotationRange(float t);
    static float LimitAngle(float angle, float min, float max);
    void RotateCamera(const glm::vec2& delta, float distance);
    void CheckRotateBoundary();

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;

protected:
    bool FiltersEveryTouchedFrame() const override { return false; }
    void OnHolderTurned() override { startBounce = false; }
    bool HoldTargetTime(float step) override;
    void OnTwoFingerMove(const host::Touch& first, const host::Touch& second) override;
    void UpdateRanges(float t) override;
    void OnNoFinger() override;
    void ChooseTransitionTarget(bool isCenter) override;
    host::ObjectPtr TransitionPivot() const override { return gyroTarget; }
    bool PivotTurnsBack() const override { return true; }
    float FinishInitialTime() const override { return clipRange.x; }
    float FinishTime() const override { return curClipRange.x; }
};

}  // namespace Lumara
