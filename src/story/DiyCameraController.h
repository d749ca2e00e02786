#pragma once
#include "story/DiyControllerBase.h"

namespace Lumara {

// The dress-up camera of the scenes with one pose: drags turn the holder or
// raise and lower the pivot, pinches scrub the camera timeline, and a
// transition glides the camera back to its original pose.
class DiyCameraController : public DiyControllerBase {
public:
    DiyCameraController();

    float RealHeight = 6;
    glm::vec3 originalCameraPos{0.0f, 10.0f, 44.2f};
    // Euler angles in degrees.
    glm::vec3 originalCameraRot{1.740743f, 180.0f, 0.0f};
    float originalCameraFov = 26.88888f;

    void MoveVertical(const glm::vec2& position, bool checkTouchCount) override;

    void OnStart() override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;

protected:
    bool FiltersEveryTouchedFrame() const override { return true; }
    void ChooseTransitionTarget(bool isCenter) override;
    host::ObjectPtr TransitionPivot() const override { return rotateTarget; }
    float FinishInitialTime() const override { return 1; }
    float FinishTime() const override { return 1; }
};

}  // namespace Lumara
