#pragma once
#include <limits>
#include <memory>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/animation/AnimationCurve.h"
#include "platform/host/Component.h"
#include "platform/host/Input.h"

namespace host {
class Camera;
class TimelinePlayer;
class Transform;
}  // namespace host

namespace Lumara {

// What the two dress-up cameras share: the UI filter, one-finger drags
// sorted into turns and vertical moves, the pinch that moves a target time
// on the camera timeline, the easing towards it, the height range that
// follows the timeline, and the transition that glides the main camera to
// a pose. Each camera supplies the moves that differ.
class DiyControllerBase : public host::Component {
public:
    static constexpr float ScaleDeltaLimit = 1;
    static constexpr float MinValidDragAngle = 30;
    static constexpr float MaxValidDragAngle = 150;
    static constexpr float MaxAngleOneFrame = 60;
    // Rays of the UI filter reach this far.
    static constexpr float UIRayDistance = 2000;

    std::shared_ptr<host::TimelinePlayer> player;
    bool m_IsSingleFinger = false;
    glm::vec2 oldPosition1{0.0f};
    glm::vec2 oldPosition2{0.0f};
    float scaleFactor = 1;
    float MobieScaleFactor = 0.5f;
    float MoveVerticleMultiplier = 7;
    bool useMouse = true;
    glm::vec2 lastSingleTouchPosition{0.0f};
    float RotateScale = 0.1f;
    float MoveVerticalScale = 0.1f;
    host::ObjectPtr HolderGo;
    float lerpSpeed = 1;
    float targetTime = 0;
    float lastTargetTime = 0;
    float threshold = 0.5f;
    bool startLerp = false;
    host::ObjectPtr rotateTarget;
    bool ignoreUI = true;
    glm::vec4 clipRange{0.0f};
    glm::vec2 curClipRange{0.0f};
    glm::vec4 heightOffsetRange{0.0f};
    glm::vec2 curHeightOffset{0.0f};
    bool isDragging = false;
    bool dragUIBegin = false;
    // Null: no curve, and the height ranges stay as they are.
    std::shared_ptr<host::AnimationCurve> moveVerticleCurve;
    float transitionTime = 0.2f;
    bool isTransition = false;
    float m_transitionTimer = 0;
    bool isHideUI = false;
    glm::vec3 m_targetPos{0.0f};
    glm::quat m_targetAngle{0.0f, 0.0f, 0.0f, 0.0f};
    float m_targetFov = 0;

    // The camera of the UI toolkit's first event camera, looked up until one
    // is found and then kept; null when the scene has none.
    std::shared_ptr<host::Camera> uicamera();
    // The host's main camera, kept from the first use.
    std::shared_ptr<host::Camera> mainCamera();

    void StartTransition(bool isCenter, bool hideUI, bool startRightnow = false);
    void SwitchUITransition(bool startRightnow);
    void RotateHolder(const glm::vec2& position);
    virtual void MoveVertical(const glm::vec2& position, bool checkTouchCount) = 0;
    void UpdateTargetTime(float delta, float factor, bool isEditor);
    void LerpHeightOffsetRange(float t);

    void OnStart() override;
    void OnUpdate() override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;

protected:
    // The number of fingers down in the frame being processed.
    int TouchCount() const { return m_touches.count; }
    float FrameTime() const;
    // False (and, once per component, an error log) when `present` is false.
    bool Require(bool present, const char* what);
    // Clamp in which the lower bound wins when the bounds cross.
    static float Clamp(float value, float low, float high);

    // Whether the UI filter casts its ray in every touched frame, or only
    // in the first one of a touch.
    virtual bool FiltersEveryTouchedFrame() const = 0;
    virtual void OnHolderTurned() {}
    // After the new target time is taken: true ends the call there.
    virtual bool HoldTargetTime(float /*step*/) { return false; }
    virtual void OnTwoFingerMove(const host::Touch& /*first*/, const host::Touch& /*second*/) {}
    virtual void UpdateRanges(float t) { LerpHeightOffsetRange(t); }
    virtual void OnNoFinger() {}
    // Takes the transition's target pose and timeline range.
    virtual void ChooseTransitionTarget(bool isCenter) = 0;
    // The object that glides back to its parent's origin during a
    // transition, and whether its world rotation glides to identity too.
    virtual host::ObjectPtr TransitionPivot() const = 0;
    virtual bool PivotTurnsBack() const { return false; }
    // The timeline player's initial time and time when a transition ends.
    virtual float FinishInitialTime() const = 0;
    virtual float FinishTime() const = 0;

private:
    int CountUIHits(host::Camera& camera, const glm::vec2& screenPoint) const;
    // Steps 1 to 3 of a frame: false when the frame ends there.
    bool FilterAndEvaluate();
    void SingleFinger(const host::Touch& touch);
    void Pinch(const host::Touch& first, const host::Touch& second);
    void Ease();
    void FinishTransition();

    host::ObjectPtr m_playerObject;
    // The fingers of the frame being processed: the count and the first two.
    struct Fingers {
        int count = 0;
        host::Touch touches[2];
    };
    Fingers m_touches;
    std::shared_ptr<host::Camera> m_uicamera;
    std::shared_ptr<host::Camera> m_MainCamera;
    bool m_reportedMissing = false;
};

}  // namespace Lumara
