/*
 * Moves content under a clip window in answer to drags, the wheel, scroll bars and direct calls.
 * Press and Drag turn the touch into points on the view's plane and feed MoveRelative, while
 * Scroll just gathers m_scroll, which OnLateUpdate turns into momentum and then movement.
 * RestrictWithinBounds brings strayed content back, at once or by a spring. Bounds are cached, so
 * changed content needs InvalidateBounds before limits and bars are right. m_ignoreBars keeps the
 * view's own writes to its bars from returning as scroll commands.
 */
#include "platform/uikit/UIScrollView.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/graphics/Camera.h"
#include "platform/host/Host.h"
#include "platform/host/JsonFields.h"
#include "platform/host/SceneObject.h"
#include "platform/uikit/UIEventCamera.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UIScrollBar.h"
#include "platform/uikit/UISpring.h"
#include "platform/uikit/UISpringPanel.h"
#include "platform/uikit/UikitFields.h"

namespace uikit {

namespace {

// Strengths of the release spring, the momentum's dampening and the
// wheel's fading; content dragged outside the clip area follows the finger
// at this part of its travel.
constexpr float kRestrictStrength = 8;
constexpr float kMomentumDampening = 9;
constexpr float kWheelFading = 20;
constexpr float kOutsideResistance = 0.5f;
// Momentum gained per late update for each unit of pending wheel scroll.
constexpr float kWheelStep = 0.05f;
// Momentum takes this part of the gap to its new value each drag step.
constexpr float kMomentumBlend = 0.67f;

// One hook shared by the views, run at the end of OnCreate. It starts empty, so it has to be set
// before the views it should see are created.
UIScrollView::Seam& CreatedSeam() {
    static UIScrollView::Seam seam;
    return seam;
}

// Throws before the caller assigns anything, so a bad number never becomes an enum value that the
// switch in Axes doesn't know.
ScrollMovement CheckedMovement(int movement) {
    if (movement < 0 || movement > static_cast<int>(ScrollMovement::Custom))
        throw std::invalid_argument("Failed to set the scroll movement to " + std::to_string(movement) +
                                    ": it is Horizontal 0, Vertical 1, Unrestricted 2 or Custom 3.");
    return static_cast<ScrollMovement>(movement);
}

DragEffect CheckedDragEffect(int effect) {
    if (effect < 0 || effect > static_cast<int>(DragEffect::MomentumAndSpring))
        throw std::invalid_argument("Failed to set the drag effect to " + std::to_string(effect) +
                                    ": it is None 0, Momentum 1 or MomentumAndSpring 2.");
    return static_cast<DragEffect>(effect);
}

// What a bar shows of one axis: the part hidden before the view over all
// that is hidden, and the part of the content the view shows.
struct BarState {
    float value;
    float size;
};

// Content from 0 to 400 seen through 100 to 200 hides 100 below and 200 above. The value is 100 /
// 300 = 0.33 counted from the low end or 0.67 from the high end, and the size is 100 / 400 = 0.25.
// With nothing hidden the value is 0, and the thresholds avoid dividing by almost nothing.
BarState BarAlong(float contentLow, float contentHigh, float viewLow, float viewHigh, bool fromHigh) {
    const float content = contentHigh - contentLow;
    const float view = viewHigh - viewLow;
    const float below = std::max(0.0f, viewLow - contentLow);
    const float above = std::max(0.0f, contentHigh - viewHigh);
    const float hidden = below + above;
    BarState s{0.0f, 1.0f};
    if (hidden > 0.001f) s.value = (fromHigh ? above : below) / hidden;
    if (content > 0.001f) s.size = std::clamp(view / content, 0.0f, 1.0f);
    return s;
}

}  // namespace

void UIScrollView::SetCreatedSeam(Seam seam) {
    CreatedSeam() = std::move(seam);
}

void UIScrollView::SetMovement(int movement) {
    m_movement = CheckedMovement(movement);
}

void UIScrollView::SetDragEffect(int effect) {
    m_dragEffect = CheckedDragEffect(effect);
}

UIPanel* UIScrollView::Panel() const {
    auto panel = Object()->GetComponent<UIPanel>();
    return panel && !panel->IsDestroyed() ? panel.get() : nullptr;
}

// Measured in the view's own space, so moving the view doesn't make the result stale; adding,
// moving or resizing content does. The reference is to the cached member, so its contents change
// with the next measurement.
const host::Bounds& UIScrollView::Bounds() {
    if (!m_boundsValid) {
        m_bounds = UIWidget::CalculateRelativeWidgetBounds(transform(), transform());
        m_boundsValid = true;
    }
    return m_bounds;
}

bool UIScrollView::CanMoveHorizontally() const {
    return m_movement == ScrollMovement::Horizontal || m_movement == ScrollMovement::Unrestricted ||
           (m_movement == ScrollMovement::Custom && customMovement.x != 0);
}

bool UIScrollView::CanMoveVertically() const {
    return m_movement == ScrollMovement::Vertical || m_movement == ScrollMovement::Unrestricted ||
           (m_movement == ScrollMovement::Custom && customMovement.y != 0);
}

// Custom factors scale the movement as well as allowing it: a customMovement of (0.5, 0) makes
// content follow at half speed sideways.
glm::vec3 UIScrollView::Axes() const {
    switch (m_movement) {
        case ScrollMovement::Horizontal:
            return {1, 0, 0};
        case ScrollMovement::Vertical:
            return {0, 1, 0};
        case ScrollMovement::Unrestricted:
            return {1, 1, 0};
        case ScrollMovement::Custom:
            return {customMovement.x, customMovement.y, 0};
    }
    return {0, 0, 0};
}

// Just the axes the view can move along count, so content too tall for a horizontal view doesn't
// make it draggable. With a clip area from -100 to 100, content reaching 100.3 still fits and
// content reaching 101 doesn't.
bool UIScrollView::ShouldMove() {
    if (!disableDragIfFits) return true;
    UIPanel* panel = Panel();
    if (!panel) return false;
    const host::Bounds& b = Bounds();
    const glm::vec4 clip = panel->FinalClipRegion();
    // The clip region holds its centre in x and y and its full width and height in z and w.
    const glm::vec2 half(clip.z * 0.5f, clip.w * 0.5f);
    // A pixel's slack: content that fits to rounding still fits.
    constexpr float kSlack = 0.5f;
    const bool outX = b.Min().x < clip.x - half.x - kSlack || b.Max().x > clip.x + half.x + kSlack;
    const bool outY = b.Min().y < clip.y - half.y - kSlack || b.Max().y > clip.y + half.y + kSlack;
    return (CanMoveHorizontally() && outX) || (CanMoveVertically() && outY);
}

bool UIScrollView::IsSpringing() const {
    auto spring = Object()->GetComponent<UISpringPanel>();
    return spring && spring->Enabled();
}

void UIScrollView::DisableSpring() {
    if (auto spring = Object()->GetComponent<UISpringPanel>()) spring->SetEnabled(false);
}

bool UIScrollView::RestrictWithinBounds(bool instant) {
    return RestrictWithinBounds(instant, true, true);
}

bool UIScrollView::RestrictWithinBounds(bool instant, bool horizontal, bool vertical) {
    UIPanel* panel = Panel();
    if (!panel) return false;
    const host::Bounds& b = Bounds();
    glm::vec3 constraint = panel->CalculateConstrainOffset(glm::vec2(b.Min()), glm::vec2(b.Max()));
    if (!horizontal || !CanMoveHorizontally()) constraint.x = 0;
    if (!vertical || !CanMoveVertically()) constraint.y = 0;
    constraint.z = 0;
    if (glm::length(constraint) < 0.01f) return false;
    // Leftover momentum or wheel scroll would push against the correction.
    m_momentum = glm::vec3(0.0f);
    m_scroll = 0;
    // Just MomentumAndSpring eases back; the other effects jump even when the caller didn't ask
    // for an instant move. The goal is rounded so the view comes to rest on whole units.
    if (!instant && m_dragEffect == DragEffect::MomentumAndSpring) {
        glm::vec3 goal = transform().localPosition + constraint;
        goal.x = std::nearbyint(goal.x);
        goal.y = std::nearbyint(goal.y);
        UISpringPanel::Begin(*Object(), goal, kRestrictStrength);
    } else {
        MoveRelative(constraint);
    }
    return true;
}

// The bars take their values at once either way: they have no motion of
// their own to smooth.
void UIScrollView::UpdateScrollbars(bool /*immediate*/) {
    UIPanel* panel = Panel();
    auto h = m_horizontalBar.lock();
    auto v = m_verticalBar.lock();
    if (!panel || (!h && !v)) return;
    const host::Bounds& b = Bounds();
    const glm::vec4 clip = panel->FinalClipRegion();
    const glm::vec2 half(clip.z * 0.5f, clip.w * 0.5f);
    // Setting a bar can run its change list, which leads to OnScrollBar; without the flag the view
    // would scroll again in answer to its own update.
    m_ignoreBars = true;
    if (h) {
        const BarState s = BarAlong(b.Min().x, b.Max().x, clip.x - half.x, clip.x + half.x, false);
        h->SetBarSize(s.size);
        h->SetValue(s.value);
    }
    if (v) {
        // Vertical bars count from the top.
        const BarState s = BarAlong(b.Min().y, b.Max().y, clip.y - half.y, clip.y + half.y, true);
        v->SetBarSize(s.size);
        v->SetValue(s.value);
    }
    m_ignoreBars = false;
}

// Places the clip centre between the two ends it can reach. For content from 0 to 400 and a 100
// wide clip area these are 50 and 350, so x = 0.5 aims at 200; from a centre of 50 the shift is
// 150 and the view moves by -150.
void UIScrollView::SetDragAmount(float x, float y, bool updateScrollbars) {
    UIPanel* panel = Panel();
    if (!panel || !std::isfinite(x) || !std::isfinite(y)) return;
    // A running spring would pull the view away from the position set here.
    DisableSpring();
    const host::Bounds& b = Bounds();
    if (b.Size().x <= 0 && b.Size().y <= 0) return;
    x = std::clamp(x, 0.0f, 1.0f);
    y = std::clamp(y, 0.0f, 1.0f);
    const glm::vec4 clip = panel->FinalClipRegion();
    const glm::vec2 half(clip.z * 0.5f, clip.w * 0.5f);
    // Where the clip centre goes: from the content's left edge to its right
    // one, from its top to its bottom.
    glm::vec2 centre(clip.x, clip.y);
    if (CanMoveHorizontally())
        centre.x = (b.Min().x + half.x) + ((b.Max().x - half.x) - (b.Min().x + half.x)) * x;
    if (CanMoveVertically())
        centre.y = (b.Max().y - half.y) + ((b.Min().y + half.y) - (b.Max().y - half.y)) * y;
    const glm::vec2 shift = centre - glm::vec2(clip.x, clip.y);
    m_ignoreBars = true;
    MoveRelative(glm::vec3(-shift, 0.0f));
    m_ignoreBars = false;
    if (updateScrollbars) UpdateScrollbars(true);
}

void UIScrollView::ResetPosition() {
    InvalidateBounds();
    const glm::vec2 pivot = UIWidget::PivotOffsetOf(contentPivot);
    // The vertical amount counts from the top while the pivot's y counts from the bottom, hence
    // the flip.
    SetDragAmount(pivot.x, 1.0f - pivot.y, true);
}

// The clip offset takes the opposite of the movement, so the window stays in place while the
// content slides under it. Changing one without the other would carry the window along. A
// non-finite offset is dropped whole, as it would stay in the position for good.
void UIScrollView::MoveRelative(const glm::vec3& relative) {
    if (!std::isfinite(relative.x) || !std::isfinite(relative.y) || !std::isfinite(relative.z)) return;
    transform().localPosition += relative;
    if (UIPanel* panel = Panel()) panel->SetClipOffset(panel->ClipOffset() - glm::vec2(relative));
    UpdateScrollbars(false);
}

void UIScrollView::MoveAbsolute(const glm::vec3& absolute) {
    // Subtracting the transformed origin cancels the translation, which leaves the offset with
    // just the rotation and scale applied.
    MoveRelative(transform().InverseTransformPoint(absolute) -
                 transform().InverseTransformPoint(glm::vec3(0.0f)));
}

// On false, `world` isn't written, so callers need their own fallback. That happens without a
// current touch or camera, or when the ray runs almost along the plane.
bool UIScrollView::TouchPoint(glm::vec3& world) const {
    const UITouch* touch = UIEventCamera::currentTouch();
    const host::Camera* camera = UIEventCamera::currentCamera();
    if (!touch || !camera) return false;
    const host::Ray ray = camera->ScreenPointToRay({touch->pos, 0});
    // The drag plane: the view's own plane through its origin.
    const glm::vec3 normal = transform().TransformDirection({0, 0, -1});
    const float facing = glm::dot(ray.direction, normal);
    if (std::abs(facing) < 1e-6f) return false;
    const float t = glm::dot(transform().Position() - ray.origin, normal) / facing;
    world = ray.origin + ray.direction * t;
    return true;
}

void UIScrollView::Press(bool pressed) {
    if (!IsActiveAndEnabled()) return;
    if (pressed) {
        if (m_pressed) return;
        InvalidateBounds();
        // Decided once per press on fresh bounds. If the content fits, m_pressed stays false and
        // the drags and the release that follow are ignored.
        m_shouldMove = ShouldMove();
        if (!m_shouldMove) return;
        glm::vec3 hit;
        if (!TouchPoint(hit)) hit = transform().Position();
        m_lastPos = hit;
        m_pressed = true;
        m_dragStarted = false;
        m_settling = false;
        // Touching the view stops whatever motion is left from momentum, the wheel or a spring.
        m_momentum = glm::vec3(0.0f);
        m_scroll = 0;
        DisableSpring();
        return;
    }
    if (!m_pressed) return;
    m_pressed = false;
    if (restrictWithinPanel && Panel()) RestrictWithinBounds(m_dragEffect == DragEffect::None);
    // The end of the drag isn't announced here: m_settling leaves that to OnLateUpdate, once the
    // view has come to rest.
    if (m_dragStarted) {
        m_dragStarted = false;
        m_settling = true;
    }
}

void UIScrollView::Drag() {
    if (!IsActiveAndEnabled() || !m_pressed || !m_shouldMove) return;
    glm::vec3 hit;
    if (!TouchPoint(hit)) return;
    if (!m_dragStarted) {
        m_dragStarted = true;
        UIEventCamera::SetCurrentClickNotification(ClickNotification::BasedOnDelta);
        onDragStarted.Execute(this);
    }
    // Both world points go through the current transform, which has moved since the last step, so
    // their difference is right for the view as it is now. Axes then removes or scales the
    // directions.
    glm::vec3 offset =
        (transform().InverseTransformPoint(hit) - transform().InverseTransformPoint(m_lastPos)) * Axes();
    offset.z = 0;
    m_lastPos = hit;
    // The blend comes to momentum + 0.67 * gain. With momentumAmount 35, a step of 10 units adds
    // 10 * 0.35 * 0.67 = 2.345.
    if (m_dragEffect != DragEffect::None)
        m_momentum = glm::mix(m_momentum, m_momentum + offset * (0.01f * momentumAmount), kMomentumBlend);
    if (restrictWithinPanel) {
        if (UIPanel* panel = Panel()) {
            const host::Bounds& b = Bounds();
            const glm::vec3 outside = panel->CalculateConstrainOffset(glm::vec2(b.Min()), glm::vec2(b.Max()));
            // More than one unit outside, the content moves half as far as the finger, and
            // momentum is halved on each such step so a release doesn't throw it further out.
            if (glm::length(outside * Axes()) > 1.0f) {
                offset *= kOutsideResistance;
                m_momentum *= kOutsideResistance;
            }
        }
    }
    MoveRelative(offset);
    // Without the spring effect the content is put back within the same step.
    if (restrictWithinPanel && m_dragEffect != DragEffect::MomentumAndSpring) RestrictWithinBounds(true);
}

// Moves nothing itself; OnLateUpdate uses up the gathered amount over the next frames. Turning the
// wheel the other way drops the remainder first, so the new direction takes effect at once.
void UIScrollView::Scroll(float delta) {
    if (!IsActiveAndEnabled() || scrollWheelFactor == 0 || !std::isfinite(delta)) return;
    DisableSpring();
    InvalidateBounds();
    m_shouldMove = ShouldMove();
    if ((m_scroll > 0) != (delta > 0)) m_scroll = 0;
    m_scroll += delta * scrollWheelFactor;
}

// The horizontal part wins wherever the view can move sideways, so an unrestricted view ignores
// delta.y.
void UIScrollView::OnPan(const glm::vec2& delta) {
    if (CanMoveHorizontally())
        Scroll(delta.x);
    else
        Scroll(delta.y);
}

// The `this` given as owner is the key by which the setters remove the handler from a replaced
// bar. The handler itself holds a weak pointer, so a bar that outlives the view does nothing.
void UIScrollView::FollowBar(const std::shared_ptr<UIScrollBar>& bar) {
    if (!bar) return;
    std::weak_ptr<UIScrollView> self = std::static_pointer_cast<UIScrollView>(shared_from_this());
    bar->onChange.Add(
        [self] {
            if (auto view = self.lock()) view->OnScrollBar();
        },
        this);
}

void UIScrollView::SetHorizontalScrollBar(const std::shared_ptr<UIScrollBar>& bar) {
    if (auto old = m_horizontalBar.lock()) old->onChange.Remove(UIEventDelegate::Native(nullptr, this));
    m_horizontalBar = bar;
    FollowBar(bar);
    UpdateScrollbars(true);
}

void UIScrollView::SetVerticalScrollBar(const std::shared_ptr<UIScrollBar>& bar) {
    if (auto old = m_verticalBar.lock()) old->onChange.Remove(UIEventDelegate::Native(nullptr, this));
    m_verticalBar = bar;
    FollowBar(bar);
    UpdateScrollbars(true);
}

void UIScrollView::OnScrollBar() {
    if (m_ignoreBars) return;
    auto h = m_horizontalBar.lock();
    auto v = m_verticalBar.lock();
    // An axis without a bar is passed as 0, which is its left or top end.
    SetDragAmount(h ? h->Value() : 0.0f, v ? v->Value() : 0.0f, false);
}

void UIScrollView::OnCreate() {
    // The resting place from which mOnMove measures; taken before the hook runs, so the hook can
    // already read it.
    mDefaultPos = transform().localPosition;
    FollowPanelAnchors();
    if (CreatedSeam()) CreatedSeam()(*this);
}

// Called from OnCreate and OnStart; a non-zero handler id marks the subscription as made, so the
// second call doesn't add another. An anchor update can move the object, so the resting place is
// taken anew after each.
void UIScrollView::FollowPanelAnchors() {
    if (m_anchorHandler != 0) return;
    auto panel = Object()->GetComponent<UIPanel>();
    if (!panel || panel->IsDestroyed()) return;
    m_anchorPanel = panel;
    m_anchorHandler = panel->anchorUpdated.Add([this](UIRect&) { mDefaultPos = transform().localPosition; });
}

void UIScrollView::OnDestroy() {
    // The handler captures a plain `this`, so it must be gone before the view is.
    if (auto panel = m_anchorPanel.lock()) panel->anchorUpdated.Remove(m_anchorHandler);
    m_anchorHandler = 0;
}

// Sets the place outright but keeps the pairing of MoveRelative: a target x of -300 gives a clip
// offset x of 300. The finish is announced at once, without waiting for the view to settle.
void UIScrollView::MoveToTarget(const glm::vec3& target) {
    if (UIPanel* panel = Panel()) panel->SetClipOffset({-target.x, -target.y});
    // Only the horizontal part moves the view; callers pass horizontal targets.
    transform().localPosition = {target.x, 0.0f, 0.0f};
    onDragFinished.Execute(this);
}

void UIScrollView::OnStart() {
    // A panel added after the view is followed from here on.
    FollowPanelAnchors();
    InvalidateBounds();
    m_shouldMove = ShouldMove();
    UpdateScrollbars(true);
}

// Turns wheel scroll into momentum, momentum into movement, then announces a finished drag and
// runs the movement hooks. The order lets a wheel step move the view in the same frame.
void UIScrollView::OnLateUpdate() {
    const float delta = RealTimeDelta();
    if (m_scroll != 0) {
        // Subtracted, so a positive scroll drives the view towards negative coordinates: an
        // m_scroll of 2 takes 0.1 from the momentum along a plain axis.
        m_momentum -= Axes() * (m_scroll * kWheelStep);
        m_scroll = spring::Lerp(m_scroll, 0.0f, kWheelFading, delta);
        if (std::abs(m_scroll) < kRestingMomentum) m_scroll = 0;
    }
    // Taken before the movement below, so the hooks still run in the frame in which a restriction
    // starts a spring. It means that the view is free to move, not that it did.
    const bool moving = m_shouldMove && !IsSpringing();
    if (glm::length(m_momentum) >= kRestingMomentum) {
        if (m_pressed) {
            // While pressed the finger places the view, so momentum just fades; holding still
            // before letting go leaves little of it.
            spring::Dampen(m_momentum, kMomentumDampening, delta);
        } else if (m_shouldMove) {
            MoveRelative(spring::Dampen(m_momentum, kMomentumDampening, delta));
            // Momentum may have carried the content past its limits; a correction here also clears
            // the momentum.
            if (restrictWithinPanel && Panel()) RestrictWithinBounds(m_dragEffect == DragEffect::None);
            if (glm::length(m_momentum) < kRestingMomentum) m_momentum = glm::vec3(0.0f);
        } else {
            m_momentum = glm::vec3(0.0f);
        }
    }
    if (m_settling && !m_pressed && m_momentum == glm::vec3(0.0f) && m_scroll == 0 && !IsSpringing()) {
        // Cleared before the callback, so one drag is announced once even if the handler starts
        // new motion.
        m_settling = false;
        onDragFinished.Execute(this);
    }
    if (moving && afterMovementStep) afterMovementStep(*this);
    if (moving && mOnMove) mOnMove(transform().localPosition - mDefaultPos);
}

// Shows running state such as momentum and dragging beside the settings, which WriteFields leaves
// out.
void UIScrollView::DumpInto(nlohmann::ordered_json& out) const {
    out["movement"] = static_cast<int>(m_movement);
    out["dragEffect"] = static_cast<int>(m_dragEffect);
    out["restrictWithinPanel"] = restrictWithinPanel;
    out["disableDragIfFits"] = disableDragIfFits;
    out["momentumAmount"] = momentumAmount;
    out["scrollWheelFactor"] = scrollWheelFactor;
    out["contentPivot"] = static_cast<int>(contentPivot);
    out["dragging"] = IsDragging();
    out["shouldMove"] = m_shouldMove;
    out["defaultPos"] = ToJson(mDefaultPos);
    out["momentum"] = ToJson(m_momentum);
}

// The numbers are checked and the rest read into locals before the first assignment, so an
// exception leaves the view's own settings as they were instead of half changed.
void UIScrollView::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    host::Component::ReadFields(fields, context);
    const ScrollMovement movement =
        CheckedMovement(host::IntegerField<int>(fields, "movement", static_cast<int>(m_movement)));
    const DragEffect effect =
        CheckedDragEffect(host::IntegerField<int>(fields, "dragEffect", static_cast<int>(m_dragEffect)));
    const int pivot = host::IntegerField<int>(fields, "contentPivot", static_cast<int>(contentPivot));
    if (pivot < 0 || pivot > static_cast<int>(Pivot::BottomRight))
        throw std::invalid_argument("Failed to read 'contentPivot': " + std::to_string(pivot) +
                                    " is not a pivot (TopLeft 0 to BottomRight 8).");
    bool restrict = restrictWithinPanel;
    bool fits = disableDragIfFits;
    float momentum = momentumAmount;
    float wheel = scrollWheelFactor;
    glm::vec2 custom = customMovement;
    ReadBool(fields, "restrictWithinPanel", restrict);
    ReadBool(fields, "disableDragIfFits", fits);
    ReadFloat(fields, "momentumAmount", momentum);
    ReadFloat(fields, "scrollWheelFactor", wheel);
    ReadVec2(fields, "customMovement", custom);
    m_movement = movement;
    m_dragEffect = effect;
    contentPivot = static_cast<Pivot>(pivot);
    restrictWithinPanel = restrict;
    disableDragIfFits = fits;
    momentumAmount = momentum;
    scrollWheelFactor = wheel;
    customMovement = custom;
}

nlohmann::json UIScrollView::WriteFields() const {
    // Enums go out as the integers that ReadFields checks on the way back in.
    return {{"movement", static_cast<int>(m_movement)},   {"dragEffect", static_cast<int>(m_dragEffect)},
            {"restrictWithinPanel", restrictWithinPanel}, {"disableDragIfFits", disableDragIfFits},
            {"momentumAmount", momentumAmount},           {"scrollWheelFactor", scrollWheelFactor},
            {"customMovement", ToJson(customMovement)},   {"contentPivot", static_cast<int>(contentPivot)}};
}

}  // namespace uikit
