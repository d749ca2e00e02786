#pragma once
#include <functional>
#include <memory>

#include <glm/glm.hpp>

#include "platform/graphics/Bounds.h"
#include "platform/host/Component.h"
#include "platform/uikit/UIDump.h"
#include "platform/uikit/UIEventDelegate.h"
#include "platform/uikit/UIWidget.h"

namespace uikit {

class UIPanel;
class UIScrollBar;

enum class ScrollMovement { Horizontal = 0, Vertical = 1, Unrestricted = 2, Custom = 3 };
enum class DragEffect { None = 0, Momentum = 1, MomentumAndSpring = 2 };

// Scrolls the content of the clipping panel on its own object: the object
// moves and the clip offset moves back, so the clip area stays where it is
// on screen while the widgets below slide through it. Items under it pass
// their press, drag, wheel and pan on (UIDragScrollView). Released content
// keeps its momentum and, restricted, stays inside the clip area (with a
// spring under MomentumAndSpring). Scroll bars follow the content and move
// it when dragged.
// Template fields: "movement", "dragEffect", "restrictWithinPanel",
// "disableDragIfFits", "momentumAmount", "scrollWheelFactor",
// "customMovement", "contentPivot".
class UIScrollView : public host::Component, public UIDumpSource {
public:
    // The momentum left below this length is none.
    static constexpr float kRestingMomentum = 0.0001f;

    ScrollMovement Movement() const { return m_movement; }
    // Outside Horizontal (0) to Custom (3): std::invalid_argument, no change.
    void SetMovement(int movement);
    DragEffect GetDragEffect() const { return m_dragEffect; }
    // Outside None (0) to MomentumAndSpring (2): std::invalid_argument.
    void SetDragEffect(int effect);
    bool restrictWithinPanel = true;
    bool disableDragIfFits = false;
    float momentumAmount = 35;
    float scrollWheelFactor = 0.25f;
    // The axes a Custom movement follows.
    glm::vec2 customMovement{1.0f, 0.0f};
    // Where ResetPosition puts the content.
    Pivot contentPivot = Pivot::TopLeft;
    // Objects with a UIScrollBar, each following one axis.
    void SetHorizontalScrollBar(const std::shared_ptr<UIScrollBar>& bar);
    void SetVerticalScrollBar(const std::shared_ptr<UIScrollBar>& bar);
    std::shared_ptr<UIScrollBar> HorizontalScrollBar() const { return m_horizontalBar.lock(); }
    std::shared_ptr<UIScrollBar> VerticalScrollBar() const { return m_verticalBar.lock(); }

    UIPanel* Panel() const;
    // The box around the widgets below, in the view's own space; measured
    // again after InvalidateBounds.
    const host::Bounds& Bounds();
    void InvalidateBounds() { m_boundsValid = false; }
    bool CanMoveHorizontally() const;
    bool CanMoveVertically() const;
    // Whether a drag may move the content now: always, unless
    // disableDragIfFits and the content fits the clip area on its axes.
    bool ShouldMove();
    // The should-move flag taken at the last press or wheel step.
    bool ShouldMoveFlag() const { return m_shouldMove; }
    bool IsDragging() const { return m_pressed && m_dragStarted; }
    bool IsPressed() const { return m_pressed; }
    const glm::vec3& Momentum() const { return m_momentum; }
    void SetMomentum(const glm::vec3& momentum) { m_momentum = momentum; }
    // Whether the view's spring panel is moving it.
    bool IsSpringing() const;

    // Brings content that left the clip area back: at once, or by the spring
    // panel (MomentumAndSpring and not `instant`). True when it had to.
    bool RestrictWithinBounds(bool instant);
    bool RestrictWithinBounds(bool instant, bool horizontal, bool vertical);
    void DisableSpring();
    // Scroll bar values and sizes from the content and the clip area.
    void UpdateScrollbars(bool immediate);
    // Puts the clip area at a part of the content (0 left / top, 1 right /
    // bottom) on the axes the view moves along.
    void SetDragAmount(float x, float y, bool updateScrollbars);
    // The content at its pivot's corner.
    void ResetPosition();
    // A move in the view's own space / in world space.
    void MoveRelative(const glm::vec3& relative);
    void MoveAbsolute(const glm::vec3& absolute);

    // What items forward from the event camera: the current touch presses
    // or releases, drags (read through the current camera), turns the
    // wheel, pans.
    void Press(bool pressed);
    void Drag();
    void Scroll(float delta);
    void OnPan(const glm::vec2& delta);

    UIEventDelegateList onDragStarted;
    // Once a gesture's drag has come to rest: momentum spent, spring arrived.
    UIEventDelegateList onDragFinished;
    // Seams: every view when it is created, and each view after each
    // late-update movement step it runs.
    using Seam = std::function<void(UIScrollView&)>;
    static void SetCreatedSeam(Seam seam);
    Seam afterMovementStep;

    // The local position at creation and after every anchor update of the
    // panel; the point mOnMove measures from.
    glm::vec3 mDefaultPos{0.0f};
    using OnMoveDelegate = std::function<void(const glm::vec3& delta)>;
    // Told (local position - mDefaultPos) after each late-update movement step.
    OnMoveDelegate mOnMove;
    bool GetShouldMove() const { return m_shouldMove; }
    // Shows the content at `target` along a horizontal move: clip offset
    // (-x, -y), local position (x, 0, 0), then the drag-finished notice.
    void MoveToTarget(const glm::vec3& target);

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnLateUpdate() override;
    void DumpInto(nlohmann::ordered_json& out) const override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    glm::vec3 Axes() const;
    bool TouchPoint(glm::vec3& world) const;
    void FollowBar(const std::shared_ptr<UIScrollBar>& bar);
    void OnScrollBar();
    void FollowPanelAnchors();

    ScrollMovement m_movement = ScrollMovement::Horizontal;
    DragEffect m_dragEffect = DragEffect::MomentumAndSpring;
    std::weak_ptr<UIScrollBar> m_horizontalBar;
    std::weak_ptr<UIScrollBar> m_verticalBar;
    host::Bounds m_bounds;
    bool m_boundsValid = false;
    bool m_shouldMove = false;
    bool m_pressed = false;
    bool m_dragStarted = false;
    bool m_settling = false;
    bool m_ignoreBars = false;
    glm::vec3 m_lastPos{0.0f};
    glm::vec3 m_momentum{0.0f};
    float m_scroll = 0;
    // The panel whose anchor updates re-read mDefaultPos, and our handler there.
    std::weak_ptr<UIPanel> m_anchorPanel;
    int m_anchorHandler = 0;
};

}  // namespace uikit
