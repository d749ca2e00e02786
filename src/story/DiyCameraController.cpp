/*
 * Sets the starting ranges of a camera controller, turns vertical drags into the height of its
 * pivot, and picks the saved camera pose as the transition target. RealHeight follows the drag
 * within the outer limits in heightOffsetRange z and w, while the pivot shows it clamped to the
 * narrower of the two ranges, curHeightOffset.
 */
#include "story/DiyCameraController.h"

#include <limits>

#include "platform/host/Transform.h"
#include "story/DiyFields.h"

namespace Lumara {

DiyCameraController::DiyCameraController() {
    targetTime = 1;
    lastTargetTime = 1;
    clipRange = {0.0f, 3.0f, 3.0f, 5.5f};
    curClipRange = {0.0f, 3.0f};
    heightOffsetRange = {0.0f, 0.0f, -8.0f, 6.5f};
}

void DiyCameraController::OnStart() {
    // No finger has been seen yet: the first drag measures from its own start.
    const float far = -std::numeric_limits<float>::infinity();
    lastSingleTouchPosition = {far, far};
    DiyControllerBase::OnStart();
}

void DiyCameraController::MoveVertical(const glm::vec2& position, bool checkTouchCount) {
    if (checkTouchCount && TouchCount() > 1) return;
    const float low = curHeightOffset.x;
    const float high = curHeightOffset.y;
    const float p = position.y * MoveVerticalScale;
    // A height left outside the range snaps to its edge once the drag turns
    // back towards it.
    if (RealHeight < low && p < 0)
        RealHeight = low;
    else if (RealHeight > high && p > 0)
        RealHeight = high;
    RealHeight = Clamp(RealHeight - p, heightOffsetRange.z, heightOffsetRange.w);
    // RealHeight is already updated here, so the drag is kept even when there is no pivot to move.
    if (!Require(rotateTarget != nullptr, "pivot")) return;
    rotateTarget->transform().localPosition.y = Clamp(RealHeight, low, high);
}

void DiyCameraController::ChooseTransitionTarget(bool) {
    m_targetPos = originalCameraPos;
    // The saved rotation is in Euler angles, while the transition target is a quaternion.
    m_targetAngle = host::Transform::QuaternionFromEuler(originalCameraRot);
    m_targetFov = originalCameraFov;
    targetTime = 1;
    lastTargetTime = 1;
}

void DiyCameraController::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    DiyControllerBase::ReadFields(fields, context);
    DiyFields read(fields, context);
    read.Read("RealHeight", RealHeight);
    read.Read("originalCameraPos", originalCameraPos);
    read.Read("originalCameraRot", originalCameraRot);
    read.Read("originalCameraFov", originalCameraFov);
}

}  // namespace Lumara
