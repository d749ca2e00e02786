/*
 * Adds a tilting gyro target and a second camera pose to the shared controller. One finger moves
 * the gyro target's height and the tilt target's pitch together, while a two-finger move also
 * rotates the gyro target. UpdateRanges derives the limits from the timeline position before
 * MoveVertical clamps to them. Once no finger is down, OnNoFinger eases a rotation beyond its
 * limits back inside. startBounce links these steps: moves clear it and CheckRotateBoundary sets
 * it.
 */
#include "story/DiyTimeController.h"

#include <cmath>

#include "platform/host/Transform.h"
#include "story/DiyFields.h"

namespace Lumara {

namespace {

// A gyro target lowered below this first rises on a pinch-in before the
// timeline rewinds.
const float kLoweredHeight = -2;

// An angle of [0, 360) as a signed one of [-180, 180).
float Signed(float degrees) {
    // 350 becomes -10, which can be compared with limits on either side of zero.
    return degrees >= 180 ? degrees - 360 : degrees;
}

float Lerp(float from, float to, float t) {
    return from + (to - from) * t;
}

}  // namespace

glm::quat DiyTimeController::DefaultCameraRotation() {
    // The literals are radians, about (1.44, -178.04, -0.07) in degrees.
    return host::Transform::QuaternionFromEuler(
        glm::degrees(glm::vec3(0.025084151f, -3.107454f, -0.0011355719f)));
}

DiyTimeController::DiyTimeController()
    : originalCameraRot(DefaultCameraRotation()), anotherCameraRot(DefaultCameraRotation()) {
    // Two timeline ranges packed as start and end pairs: (x, y) for the original pose and (z, w)
    // for the centre one. curClipRange starts as the first pair.
    clipRange = {0.0f, 2.5f, 3.0f, 5.5f};
    curClipRange = {0.0f, 2.5f};
    heightOffsetRange = {0.0f, 0.0f, -13.5f, 0.5f};
}

void DiyTimeController::MoveVertical(const glm::vec2& position, bool checkTouchCount) {
    if (checkTouchCount && TouchCount() > 1) return;
    // OnUpdate reaches this every unfiltered frame through its zero move, so a bounce lasts only
    // if CheckRotateBoundary asks for it again afterwards.
    startBounce = false;
    // One amount serves as both a height and an angle: a drag of 20 at scale 0.1 lowers the gyro
    // target by 2 and takes 2 degrees off the pitch, each within its own range.
    const float p = position.y * MoveVerticalScale;
    if (Require(gyroTarget != nullptr, "gyro target")) {
        auto& gyro = gyroTarget->transform();
        gyro.localPosition.y = Clamp(gyro.localPosition.y - p, curHeightOffset.x, curHeightOffset.y);
    }
    if (Require(rotateTarget != nullptr, "tilt target")) {
        auto& tilt = rotateTarget->transform();
        const glm::vec3 e = tilt.LocalEulerAngles();
        // Without the signed form, a pitch of 359 would be clamped to the upper limit instead of
        // being treated as -1.
        const float pitch = Clamp(Signed(e.x - p), curRotateOffset.x, curRotateOffset.y);
        tilt.SetLocalEulerAngles({pitch, e.y, e.z});
    }
}

bool DiyTimeController::HoldTargetTime(float step) {
    startBounce = false;
    if (!gyroTarget || gyroTarget->transform().localPosition.y >= kLoweredHeight ||
        targetTime >= lastTargetTime)
        return false;
    // The rewind is undone and its step spent on height instead. A step of -0.2 with multiplier 7
    // and scale 0.1 raises the gyro target by 0.14. Returning true keeps the base from starting
    // the easing.
    targetTime = lastTargetTime;
    MoveVertical({0.0f, step * MoveVerticleMultiplier}, false);
    return true;
}

void DiyTimeController::OnTwoFingerMove(const host::Touch& first, const host::Touch& second) {
    // The first finger steers unless it rests, in which case the second one does.
    RotateCamera(first.phase == host::TouchPhase::Stationary ? second.deltaPosition : first.deltaPosition, 0);
}

void DiyTimeController::UpdateRanges(float t) {
    LerpXRotationRange(t);
    LerpHeightOffsetRange(t);
    // Without a curve the tilt range keeps its last value, as the height range does; the call
    // above has already reported the missing curve.
    if (!moveVerticleCurve) return;
    // The same curve value drives the height and tilt ranges, so both widen or narrow in step.
    const float a = Clamp(moveVerticleCurve->Evaluate(t), 0.0f, 1.0f);
    const glm::vec2 low(heightRotateRange.x, heightRotateRange.y);
    const glm::vec2 high(heightRotateRange.z, heightRotateRange.w);
    curRotateOffset = low + (high - low) * a;
}

void DiyTimeController::LerpXRotationRange(float t) {
    // The timeline can stand outside curClipRange, and Lerp itself would extrapolate past the two
    // sets of limits.
    t = Clamp(t, 0.0f, 1.0f);
    gyroMinXEulerAngle = Lerp(gyroMinXEulerAngle1, gyroMinXEulerAngle2, t);
    gyroMaxXEulerAngle = Lerp(gyroMaxXEulerAngle1, gyroMaxXEulerAngle2, t);
    gyroMinXBounceAngle = Lerp(gyroMinXBounceAngle1, gyroMinXBounceAngle2, t);
    gyroMaxXBounceAngle = Lerp(gyroMaxXBounceAngle1, gyroMaxXBounceAngle2, t);
    gyroMinYEulerAngle = Lerp(gyroMinYEulerAngle1, gyroMinYEulerAngle2, t);
    gyroMaxYEulerAngle = Lerp(gyroMaxYEulerAngle1, gyroMaxYEulerAngle2, t);
    gyroMinYBounceAngle = Lerp(gyroMinYBounceAngle1, gyroMinYBounceAngle2, t);
    gyroMaxYBounceAngle = Lerp(gyroMaxYBounceAngle1, gyroMaxYBounceAngle2, t);
}

float DiyTimeController::LimitAngle(float angle, float min, float max) {
    // With limits of -5 and 20, an angle of 350 becomes -10, is limited to -5 and returns as 355.
    const float limited = Clamp(Signed(angle), min, max);
    return limited < 0 ? limited + 360 : limited;
}

void DiyTimeController::RotateCamera(const glm::vec2& delta, float) {
    // The squared length is compared, so RotateDeltaLimit is in squared units.
    if (delta.x * delta.x + delta.y * delta.y < RotateDeltaLimit) return;
    startBounce = false;
    if (!Require(gyroTarget != nullptr, "gyro target")) return;
    auto& gyro = gyroTarget->transform();
    const glm::vec3 e = gyro.EulerAngles();
    // Vertical movement changes pitch and horizontal movement yaw, held to the bounce limits.
    // CheckRotateBoundary tests against the Euler limits, and the difference between the two is
    // what springs back on release.
    gyro.SetEulerAngles(
        {LimitAngle(e.x + delta.y * rotateCameraYScale, gyroMinXBounceAngle, gyroMaxXBounceAngle),
         LimitAngle(e.y + delta.x * rotateCameraXScale, gyroMinYBounceAngle, gyroMaxYBounceAngle), e.z});
}

void DiyTimeController::CheckRotateBoundary() {
    if (!Require(gyroTarget != nullptr, "gyro target")) return;
    const glm::vec3 e = gyroTarget->transform().EulerAngles();
    float pitch = Signed(e.x);
    float yaw = Signed(e.y);
    if (pitch < gyroMinXEulerAngle || pitch > gyroMaxXEulerAngle) {
        startBounce = true;
        pitch = Clamp(pitch, gyroMinXEulerAngle, gyroMaxXEulerAngle);
    }
    if (yaw < gyroMinYEulerAngle || yaw > gyroMaxYEulerAngle) {
        startBounce = true;
        yaw = Clamp(yaw, gyroMinYEulerAngle, gyroMaxYEulerAngle);
    }
    // An axis within its limits keeps its current angle, and roll is carried over. With a yaw
    // limit of 20, a yaw of 25 gets a target of 20. The target is rebuilt each time, so it follows
    // limits that move with the timeline.
    if (startBounce) m_TargetBounceAngle = host::Transform::QuaternionFromEuler({pitch, yaw, e.z});
}

void DiyTimeController::OnNoFinger() {
    CheckRotateBoundary();
    if (!startBounce || !gyroTarget) return;
    auto& gyro = gyroTarget->transform();
    // Each frame covers a share of the angle still left, so the return slows as it nears the
    // limit.
    gyro.SetRotation(glm::slerp(gyro.Rotation(), m_TargetBounceAngle, bounceSpeed * FrameTime()));
}

void DiyTimeController::ChooseTransitionTarget(bool isCenter) {
    m_targetPos = isCenter ? anotherCameraPos : originalCameraPos;
    m_targetAngle = isCenter ? anotherCameraRot : originalCameraRot;
    m_targetFov = isCenter ? anotherCameraFov : originalCameraFov;
    curClipRange = isCenter ? glm::vec2(clipRange.z, clipRange.w) : glm::vec2(clipRange.x, clipRange.y);
    // Both times restart at the new range's beginning, so pinch distance gathered in the old range
    // cannot trigger an easing in this one.
    targetTime = curClipRange.x;
    lastTargetTime = curClipRange.x;
}

void DiyTimeController::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    DiyControllerBase::ReadFields(fields, context);
    DiyFields read(fields, context);
    read.Read("rotateCameraXScale", rotateCameraXScale);
    read.Read("rotateCameraYScale", rotateCameraYScale);
    read.Read("gyroTarget", gyroTarget);
    // The gyro limits without a 1 or 2 at the end are overwritten by LerpXRotationRange, so
    // template values for them last only until the first UpdateRanges. The numbered pairs are the
    // lasting settings.
    const std::pair<const char*, float*> limits[] = {{"gyroMinYEulerAngle", &gyroMinYEulerAngle},
                                                     {"gyroMaxYEulerAngle", &gyroMaxYEulerAngle},
                                                     {"gyroMinYBounceAngle", &gyroMinYBounceAngle},
                                                     {"gyroMaxYBounceAngle", &gyroMaxYBounceAngle},
                                                     {"gyroMinXEulerAngle", &gyroMinXEulerAngle},
                                                     {"gyroMaxXEulerAngle", &gyroMaxXEulerAngle},
                                                     {"gyroMinXBounceAngle", &gyroMinXBounceAngle},
                                                     {"gyroMaxXBounceAngle", &gyroMaxXBounceAngle},
                                                     {"gyroMinXEulerAngle1", &gyroMinXEulerAngle1},
                                                     {"gyroMaxXEulerAngle1", &gyroMaxXEulerAngle1},
                                                     {"gyroMinXBounceAngle1", &gyroMinXBounceAngle1},
                                                     {"gyroMaxXBounceAngle1", &gyroMaxXBounceAngle1},
                                                     {"gyroMinXEulerAngle2", &gyroMinXEulerAngle2},
                                                     {"gyroMaxXEulerAngle2", &gyroMaxXEulerAngle2},
                                                     {"gyroMinXBounceAngle2", &gyroMinXBounceAngle2},
                                                     {"gyroMaxXBounceAngle2", &gyroMaxXBounceAngle2},
                                                     {"gyroMinYEulerAngle1", &gyroMinYEulerAngle1},
                                                     {"gyroMaxYEulerAngle1", &gyroMaxYEulerAngle1},
                                                     {"gyroMinYBounceAngle1", &gyroMinYBounceAngle1},
                                                     {"gyroMaxYBounceAngle1", &gyroMaxYBounceAngle1},
                                                     {"gyroMinYEulerAngle2", &gyroMinYEulerAngle2},
                                                     {"gyroMaxYEulerAngle2", &gyroMaxYEulerAngle2},
                                                     {"gyroMinYBounceAngle2", &gyroMinYBounceAngle2},
                                                     {"gyroMaxYBounceAngle2", &gyroMaxYBounceAngle2},
                                                     {"bounceSpeed", &bounceSpeed}};
    for (const auto& [key, value] : limits) read.Read(key, *value);
    // Packed like heightOffsetRange: (x, y) applies at curve value 0 and (z, w) at 1.
    read.Read("heightRotateRange", heightRotateRange);
    read.Read("originalCameraPos", originalCameraPos);
    read.Read("originalCameraRot", originalCameraRot);
    read.Read("originalCameraFov", originalCameraFov);
    read.Read("anotherCameraPos", anotherCameraPos);
    read.Read("anotherCameraRot", anotherCameraRot);
    read.Read("anotherCameraFov", anotherCameraFov);
}

}  // namespace Lumara
