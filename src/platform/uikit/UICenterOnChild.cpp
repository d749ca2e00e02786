/*
 * Listens for the end of a drag on the scroll view, picks a child and springs the panel until that
 * child sits on the clip centre. Recenter chooses the child and CenterOn does the move, so a
 * direct CenterOn skips the choice. CenterOn also records the child and the resting position,
 * which the next Recenter needs to tell whether a drag was long enough to turn the page.
 */
#include "platform/uikit/UICenterOnChild.h"

#include <cmath>
#include <limits>
#include <vector>

#include "platform/host/SceneObject.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISpringPanel.h"
#include "platform/uikit/UikitFields.h"

namespace uikit {

namespace {

// The clip centre of the view's panel in world space.
glm::vec3 ClipCentre(UIPanel& panel) {
    const Corners c = panel.WorldCorners();
    return (c[0] + c[2]) * 0.5f;
}

}  // namespace

std::shared_ptr<UIScrollView> UICenterOnChild::FindScrollView() const {
    UIPanel* panel = UIPanel::Find(transform());
    if (!panel) return nullptr;
    auto view = panel->Object()->GetComponent<UIScrollView>();
    return view && !view->IsDestroyed() ? view : nullptr;
}

void UICenterOnChild::OnEnable() {
    Subscribe();
}

void UICenterOnChild::OnStart() {
    // The view may have come after this component was enabled.
    Subscribe();
}

void UICenterOnChild::Subscribe() {
    auto view = FindScrollView();
    // Remembered so that OnDisable removes the handler from the view it was added to, even if the
    // panel found above has changed since.
    m_view = view;
    if (!view) return;
    // A weak reference, so the handler in the view's list does not keep this component alive and
    // does nothing once it is gone.
    std::weak_ptr<UICenterOnChild> self = std::static_pointer_cast<UICenterOnChild>(shared_from_this());
    view->onDragFinished.Add(
        [self] {
            if (auto c = self.lock(); c && c->IsActiveAndEnabled()) c->Recenter();
        },
        this);
}

void UICenterOnChild::OnDisable() {
    if (auto view = m_view.lock()) view->onDragFinished.Remove(UIEventDelegate::Native(nullptr, this));
}

void UICenterOnChild::Recenter() {
    auto view = FindScrollView();
    UIPanel* panel = view ? view->Panel() : nullptr;
    if (!panel) return;
    const glm::vec3 centre = ClipCentre(*panel);
    std::vector<host::SceneObject*> children;
    for (const auto& child : transform().Children())
        if (child->ActiveInHierarchy()) children.push_back(child.get());
    if (children.empty()) return;
    size_t nearest = 0;
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i < children.size(); ++i) {
        const float d = glm::length(children[i]->transform().Position() - centre);
        // Strictly less, so of two children equally near the earlier one wins.
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    // A long enough drag from the child centred before turns the page even
    // when that child is still the nearest.
    auto centred = m_centered.lock();
    if (nextPageThreshold > 0 && centred && centred.get() == children[nearest]) {
        // With a threshold of 50 and a horizontal view resting at x = -200, a drag to -260 gives
        // moved.x = -60 and forward = 60, so the next child, if there is one, is taken; at -240
        // the nearest stays. A view that moves both ways is judged by x alone.
        const glm::vec3 moved = view->transform().localPosition - m_centeredAt;
        const float along = view->CanMoveHorizontally() ? moved.x : moved.y;
        // Content dragged left (or up) shows the next child.
        const float forward = view->CanMoveHorizontally() ? -along : along;
        if (forward > nextPageThreshold && nearest + 1 < children.size())
            ++nearest;
        else if (forward < -nextPageThreshold && nearest > 0)
            --nearest;
    }
    CenterOn(children[nearest]);
}

void UICenterOnChild::CenterOn(host::SceneObject* target) {
    auto view = FindScrollView();
    UIPanel* panel = view ? view->Panel() : nullptr;
    if (!target || !panel) return;
    const host::Transform& space = panel->transform();
    // How far the target lies from the clip centre in the panel's own space. A target 120 to the
    // right asks the panel to move 120 to the left, hence the subtraction in goal.
    glm::vec3 offset = space.InverseTransformPoint(target->transform().Position()) -
                       space.InverseTransformPoint(ClipCentre(*panel));
    if (!view->CanMoveHorizontally()) offset.x = 0;
    if (!view->CanMoveVertically()) offset.y = 0;
    offset.z = 0;
    m_centered = target->shared_from_this();
    const glm::vec3 goal = panel->transform().localPosition - offset;
    // The resting place, not the present position: the next drag is measured from where the spring
    // is to end.
    m_centeredAt = goal;
    auto spring = UISpringPanel::Begin(*panel->Object(), goal, springStrength);
    std::weak_ptr<UICenterOnChild> self = std::static_pointer_cast<UICenterOnChild>(shared_from_this());
    spring->onFinished.Add(
        [self] {
            if (auto c = self.lock()) c->onFinished.Execute(c.get());
        },
        this);
    // Runs as soon as the spring is set up; onFinished waits for its arrival.
    onCenter.Invoke(target);
}

void UICenterOnChild::DumpInto(nlohmann::ordered_json& out) const {
    out["springStrength"] = springStrength;
    out["nextPageThreshold"] = nextPageThreshold;
    auto centred = m_centered.lock();
    out["centeredObject"] = centred ? centred->Name() : std::string();
}

void UICenterOnChild::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    host::Component::ReadFields(fields, context);
    // Read into locals first, so that a read that throws leaves both fields unchanged.
    float strength = springStrength;
    float threshold = nextPageThreshold;
    ReadFloat(fields, "springStrength", strength);
    ReadFloat(fields, "nextPageThreshold", threshold);
    springStrength = strength;
    nextPageThreshold = threshold;
}

nlohmann::json UICenterOnChild::WriteFields() const {
    return {{"springStrength", springStrength}, {"nextPageThreshold", nextPageThreshold}};
}

}  // namespace uikit
