/*
 * Turns each frame's touches into camera motion. OnUpdate stores the fingers in m_touches, lets
 * FilterAndEvaluate end frames that belong to the UI or to a transition, then hands one finger to
 * SingleFinger and two to Pinch. A pinch shifts targetTime rather than the timeline itself; Ease
 * then brings the player there, and the player's position within curClipRange sets the height
 * range. StartTransition suspends the gestures until FinishTransition clears isTransition, with
 * the pose taken from ChooseTransitionTarget.
 */
#include "story/DiyControllerBase.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/TimelinePlayer.h"
#include "platform/graphics/Camera.h"
#include "platform/host/Host.h"
#include "platform/host/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/uikit/UIEventCamera.h"
#include "story/DiyFields.h"

namespace Lumara {

namespace {

const char* const kUILayerName = "Sivrel";
const float kSnapDistance = 0.0001f;

// Unsigned angle in degrees between d and an axis, with a zero d at 0: the
// angle to the right axis from (|y|, x), to the up axis from (|x|, y).
float AngleDegrees(float across, float along) {
    // The absolute value folds both sides of the axis together, so the result lies in [0, 180] and
    // one pair of limits covers both directions.
    return glm::degrees(std::atan2(std::abs(across), along));
}

bool Live(const std::shared_ptr<host::Camera>& camera) {
    return camera && !camera->IsDestroyed();
}

}  // namespace

float DiyControllerBase::Clamp(float value, float low, float high) {
    // The upper bound is applied first, which is why low wins on crossed bounds: Clamp(5, 10, 0)
    // gives 0, then 10. A NaN value also comes out as low.
    return std::max(low, std::min(value, high));
}

float DiyControllerBase::FrameTime() const {
    return static_cast<float>(host::Host::Current().Time().deltaTime);
}

bool DiyControllerBase::Require(bool present, const char* what) {
    if (present) return true;
    // One flag serves every `what`, so after the first missing piece is logged, other missing
    // pieces of this component stay silent.
    if (!m_reportedMissing) {
        m_reportedMissing = true;
        host::Host::Current().Log(host::LogType::Error, "Failed to move the camera of '" + Name() +
                                                            "': " + TypeName() + " has no " + what + ".");
    }
    return false;
}

std::shared_ptr<host::Camera> DiyControllerBase::uicamera() {
    // A destroyed camera counts as absent and triggers a new lookup, so callers must take the
    // camera from here each time rather than use m_uicamera.
    if (!Live(m_uicamera)) {
        auto* eventCamera = uikit::UIEventCamera::First();
        auto* camera = eventCamera ? eventCamera->cachedCamera() : nullptr;
        m_uicamera = camera ? std::static_pointer_cast<host::Camera>(camera->shared_from_this()) : nullptr;
    }
    return Live(m_uicamera) ? m_uicamera : nullptr;
}

std::shared_ptr<host::Camera> DiyControllerBase::mainCamera() {
    // While the kept camera lives, a different main camera chosen by the host is not picked up.
    if (!Live(m_MainCamera)) m_MainCamera = host::Camera::Main();
    return Live(m_MainCamera) ? m_MainCamera : nullptr;
}

void DiyControllerBase::OnStart() {
    // A player set beforehand wins over the object named in the fields; the reference to that
    // object is dropped in both cases.
    if (!player && m_playerObject) player = m_playerObject->GetComponent<host::TimelinePlayer>();
    m_playerObject.reset();
    if (Require(player != nullptr, "timeline player")) player->Play();
}

int DiyControllerBase::CountUIHits(host::Camera& camera, const glm::vec2& screenPoint) const {
    const int uiLayer = host::Host::Current().LayerTable().NameToLayer(kUILayerName);
    const auto hits =
        host::Physics::RaycastAll(camera.ScreenPointToRay(glm::vec3(screenPoint, 0.0f)), UIRayDistance);
    int count = 0;
    for (const auto& hit : hits) {
        // A hit without an object adds nothing to the count.
        auto object = hit.Object();
        count += object && object->Layer() == uiLayer;
    }
    return count;
}

bool DiyControllerBase::FilterAndEvaluate() {
    if (ignoreUI) {
        // With FiltersEveryTouchedFrame false, the verdict of the first tested frame holds until
        // all fingers are up. Without a UI camera isDragging stays unset, so the touch is not
        // blocked and the test is tried again next frame.
        if (m_touches.count >= 1 && (FiltersEveryTouchedFrame() || !isDragging)) {
            if (auto camera = uicamera()) {
                // A single hit on the layer still lets the drag through; it takes two to block it.
                dragUIBegin = CountUIHits(*camera, m_touches.touches[0].position) > 1;
                isDragging = true;
            }
        }
        if (m_touches.count == 0)
            isDragging = false;
        else if (isDragging && dragUIBegin)
            return false;
    }
    // A blocked touch has returned by now, so it holds back both the timeline evaluation and a
    // running transition. A time that Ease sets later in the frame meets this call in a later
    // frame.
    if (Require(player != nullptr, "timeline player")) player->Evaluate();
    // The frame that ends a transition ends here too: the pivot shows the
    // pose it reached, and the height range takes it back from the next one.
    const bool transitioning = isTransition;
    SwitchUITransition(false);
    return !transitioning;
}

void DiyControllerBase::OnUpdate() {
    const auto& input = host::Host::Current().Input();
    m_touches.count = input.TouchCount();
    // Slots without a finger are reset, so a lifted finger's last phase and position cannot be
    // read again.
    for (int i = 0; i < 2; ++i)
        m_touches.touches[i] = i < m_touches.count ? input.GetTouch(i) : host::Touch{};
    if (!FilterAndEvaluate()) return;
    if (m_touches.count == 1) SingleFinger(m_touches.touches[0]);
    const host::Touch& first = m_touches.touches[0];
    const host::Touch& second = m_touches.touches[1];
    if (m_touches.count >= 2 &&
        (first.phase == host::TouchPhase::Moved || second.phase == host::TouchPhase::Moved))
        Pinch(first, second);
    if (startLerp) Ease();
    if (player) {
        const float time = static_cast<float>(player->Time());
        // With a range of (3, 5.5), a time of 4.25 gives t = 0.5. The result is not limited to [0,
        // 1], so whatever uses it must clamp for itself.
        const float length = curClipRange.y - curClipRange.x;
        // A range of no length has no position on it; its start stands in.
        const float t = length != 0 && std::isfinite(length) ? (time - curClipRange.x) / length : 0.0f;
        UpdateRanges(std::isfinite(t) ? t : 0.0f);
    }
    // A zero move drags nothing but clamps the pivot to the ranges just updated, so this has to
    // follow UpdateRanges.
    MoveVertical(glm::vec2(0.0f), false);
    if (m_touches.count == 0) {
        m_IsSingleFinger = false;
        OnNoFinger();
    }
}

void DiyControllerBase::SingleFinger(const host::Touch& touch) {
    // When the Began frame was filtered out, the first frame seen here becomes the reference,
    // which avoids a jump from the previous touch's position.
    if (touch.phase == host::TouchPhase::Began || !m_IsSingleFinger) lastSingleTouchPosition = touch.position;
    if (touch.phase == host::TouchPhase::Moved) {
        const glm::vec2 d = touch.position - lastSingleTouchPosition;
        const float toRight = AngleDegrees(d.y, d.x);
        const float toUp = AngleDegrees(d.x, d.y);
        // A move of (10, 3) is about 17 degrees off the right axis and turns the holder; (3, 10)
        // moves vertically. A diagonal such as (10, 10) is 45 degrees from both axes and does
        // neither.
        if (toRight <= MinValidDragAngle || toRight >= MaxValidDragAngle)
            RotateHolder(d);
        else if (toUp <= MinValidDragAngle || toUp >= MaxValidDragAngle)
            MoveVertical(d, true);
        // Updated after ignored diagonals too, so their distance is dropped instead of adding to
        // the next move.
        lastSingleTouchPosition = touch.position;
    }
    m_IsSingleFinger = true;
}

void DiyControllerBase::Pinch(const host::Touch& first, const host::Touch& second) {
    const float now = glm::length(first.position - second.position);
    // Taking each finger's delta off its position rebuilds last frame's distance, so spreading
    // fingers give a positive change and closing ones a negative change.
    const float before =
        glm::length((first.position - first.deltaPosition) - (second.position - second.deltaPosition));
    UpdateTargetTime(now - before, MobieScaleFactor, false);
    OnTwoFingerMove(first, second);
    oldPosition1 = first.position;
    oldPosition2 = second.position;
}

void DiyControllerBase::Ease() {
    if (!Require(player != nullptr, "timeline player")) return;
    float time = static_cast<float>(player->Time());
    // The easing covers a share of the remaining gap and would only creep towards the target, so a
    // gap this small is closed outright. The time is read again so that the last step starts from
    // the snapped value.
    if (std::abs(time - targetTime) < kSnapDistance) {
        startLerp = false;
        player->SetTime(targetTime);
        time = static_cast<float>(player->Time());
    }
    // At lerpSpeed 1 and a frame of 0.02 s, a gap of 1 shrinks by 0.02. The cap at 1 keeps a long
    // frame from overshooting.
    player->SetTime(time + (targetTime - time) * Clamp(lerpSpeed * FrameTime(), 0.0f, 1.0f));
}

void DiyControllerBase::RotateHolder(const glm::vec2& position) {
    if (TouchCount() > 1) return;
    if (!Require(HolderGo != nullptr, "holder")) return;
    auto& holder = HolderGo->transform();
    // At a RotateScale of 0.1, a drag of 50 turns the holder by -5 and one of 700 is cut from 70
    // to 60. The axis runs through the holder's own position, so it spins in place.
    const float turn = Clamp(position.x * RotateScale, -MaxAngleOneFrame, MaxAngleOneFrame);
    holder.RotateAround(holder.Position(), glm::vec3(0, 1, 0), -turn);
    OnHolderTurned();
}

void DiyControllerBase::UpdateTargetTime(float delta, float factor, bool isEditor) {
    // Tiny changes are dropped before they can add up, unless isEditor is set.
    if (std::abs(delta) < ScaleDeltaLimit && !isEditor) return;
    const float step = delta * factor * FrameTime();
    targetTime = Clamp(targetTime + step, curClipRange.x, curClipRange.y);
    // The hook runs once targetTime has moved but before easing can start, so an override can
    // still put the old value back.
    if (HoldTargetTime(step)) return;
    // Steps gather in targetTime until they are a full threshold away from lastTargetTime. With
    // 0.5, a first step of 0.3 starts nothing and a second one, reaching 0.6, starts the easing.
    if (std::abs(targetTime - lastTargetTime) >= threshold) {
        lastTargetTime = targetTime;
        startLerp = true;
    }
}

void DiyControllerBase::LerpHeightOffsetRange(float t) {
    if (!Require(moveVerticleCurve != nullptr, "height curve")) return;
    // The curve's value blends the (x, y) range at 0 into the (z, w) range at 1. For (0, 0, -13.5,
    // 0.5), a value of 0.5 gives -6.75 to 0.25.
    const float a = Clamp(moveVerticleCurve->Evaluate(t), 0.0f, 1.0f);
    const glm::vec2 low(heightOffsetRange.x, heightOffsetRange.y);
    const glm::vec2 high(heightOffsetRange.z, heightOffsetRange.w);
    curHeightOffset = low + (high - low) * a;
}

void DiyControllerBase::StartTransition(bool isCenter, bool hideUI, bool startRightnow) {
    // Resetting the timer lets a call during a running transition start a new glide from wherever
    // the camera is.
    m_transitionTimer = 0;
    isTransition = true;
    isHideUI = hideUI;
    if (player) player->SetEnabled(false);
    ChooseTransitionTarget(isCenter);
    // Needs isTransition and the target already set, since it jumps straight to FinishTransition
    // within this call.
    if (startRightnow) SwitchUITransition(true);
}

void DiyControllerBase::SwitchUITransition(bool startRightnow) {
    if (!isTransition) return;
    m_transitionTimer += FrameTime();
    // A transition of no length is over at once.
    const float s = transitionTime > 0 ? m_transitionTimer / transitionTime : 1.0f;
    // This share applies to the gap still left, not to the starting one. With 0.2 s and frames of
    // 0.05 s, shares of 0.25, 0.5 and 0.75 leave 75, 37.5 and about 9.4 percent, so the glide
    // slows towards its end.
    const float a = Clamp(s, 0.0f, 1.0f);
    if (s >= 1 || startRightnow) {
        FinishTransition();
        return;
    }
    if (auto camera = mainCamera()) {
        auto& place = camera->transform();
        place.localPosition += a * (m_targetPos - place.localPosition);
        place.localRotation = glm::slerp(place.localRotation, m_targetAngle, a);
        camera->fieldOfView += a * (m_targetFov - camera->fieldOfView);
    }
    if (auto pivot = TransitionPivot()) {
        auto& place = pivot->transform();
        place.localPosition += a * (glm::vec3(0.0f) - place.localPosition);
        if (PivotTurnsBack()) place.SetRotation(glm::slerp(place.Rotation(), glm::quat(1, 0, 0, 0), a));
    }
    if (!isHideUI && HolderGo) {
        auto& holder = HolderGo->transform();
        holder.SetRotation(glm::slerp(holder.Rotation(), glm::quat(1, 0, 0, 0), a));
    }
}

void DiyControllerBase::FinishTransition() {
    auto camera = mainCamera();
    // A missing camera is logged but does not stop the rest, so the player is still enabled and
    // the transition still ends.
    if (Require(camera != nullptr, "main camera")) {
        // Exact values are written because the glide leaves a remainder, and an immediate finish
        // has not glided at all.
        camera->transform().localPosition = m_targetPos;
        camera->transform().localRotation = m_targetAngle;
        camera->fieldOfView = m_targetFov;
    }
    if (auto pivot = TransitionPivot()) {
        pivot->transform().localPosition = glm::vec3(0.0f);
        if (PivotTurnsBack()) pivot->transform().SetRotation(glm::quat(1, 0, 0, 0));
    }
    if (!isHideUI && HolderGo) HolderGo->transform().SetRotation(glm::quat(1, 0, 0, 0));
    if (player) {
        // Both times are set before the player is enabled again, so it does not resume at the time
        // it was stopped at.
        player->initialTime = FinishInitialTime();
        player->SetTime(FinishTime());
        player->SetEnabled(true);
    }
    isTransition = false;
}

void DiyControllerBase::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    DiyFields read(fields, context);
    // The player's object may carry its components only once the whole tree
    // is built, so the component is taken when this one starts.
    read.Read("player", m_playerObject);
    read.Read("m_IsSingleFinger", m_IsSingleFinger);
    read.Read("scaleFactor", scaleFactor);
    read.Read("MobieScaleFactor", MobieScaleFactor);
    read.Read("MoveVerticleMultiplier", MoveVerticleMultiplier);
    read.Read("useMouse", useMouse);
    read.Read("lastSingleTouchPosition", lastSingleTouchPosition);
    read.Read("RotateScale", RotateScale);
    read.Read("MoveVerticalScale", MoveVerticalScale);
    read.Read("HolderGo", HolderGo);
    read.Read("lerpSpeed", lerpSpeed);
    read.Read("targetTime", targetTime);
    read.Read("lastTargetTime", lastTargetTime);
    read.Read("threshold", threshold);
    read.Read("rotateTarget", rotateTarget);
    read.Read("ignoreUI", ignoreUI);
    read.Read("clipRange", clipRange);
    // Read on its own and not derived from clipRange, so a template that changes one must keep the
    // other in step.
    read.Read("curClipRange", curClipRange);
    read.Read("heightOffsetRange", heightOffsetRange);
    read.Read("transitionTime", transitionTime);
    // An absent curve keeps the current one, while an explicit null removes it.
    if (fields.is_object() && fields.contains("moveVerticleCurve")) {
        const auto& curve = fields["moveVerticleCurve"];
        moveVerticleCurve = curve.is_null() ? nullptr
                                            : std::make_shared<host::AnimationCurve>(
                                                  host::AnimationCurve::FromJson(curve, "moveVerticleCurve"));
    }
}

}  // namespace Lumara
