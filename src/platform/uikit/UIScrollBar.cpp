/*
 * Converts between a scroll value and the place of a bar widget on its track. UpdateBar goes from
 * value to position and runs on each change notice; FollowTouch goes the other way, from the touch
 * to a value, and SetValue leads back to the bar through that notice. Both must use the same bar
 * length, free travel and pivot, or the bar would jump when touched.
 */
#include "platform/uikit/UIScrollBar.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Camera.h"
#include "platform/host/SceneObject.h"
#include "platform/uikit/UIEventCamera.h"
#include "platform/uikit/UIEventListener.h"
#include "platform/uikit/UIWidget.h"
#include "platform/uikit/UikitFields.h"

namespace uikit {

void UIScrollBar::SetBarSize(float size) {
    // A NaN would pass through the clamp and then never compare equal to the stored size.
    if (!std::isfinite(size)) return;
    size = std::clamp(size, 0.0f, 1.0f);
    if (size == m_barSize) return;
    m_barSize = size;
    UpdateBar();
}

// The bar's middle travels over the track less the bar's length. On a 200 long track with size
// 0.25 the bar is 50 and the free part 150, so value 0.5 puts the middle at 25 + 75 = 100 from the
// start.
void UIScrollBar::UpdateBar() {
    auto track = Object()->GetComponent<UIWidget>();
    auto object = bar.lock();
    auto widget = object ? object->GetComponent<UIWidget>() : nullptr;
    // A bar on the scroll bar's own object would be the track itself, and sizing it would shrink
    // the length it is measured from.
    if (!track || !widget || object.get() == Object()) return;
    const bool horizontal = Horizontal();
    const float length = static_cast<float>(horizontal ? track->Width() : track->Height());
    const int barLength = std::max(UIWidget::kMinSize, static_cast<int>(std::lround(length * m_barSize)));
    // The position worked out below is that of the bar's middle, so the pivot has to be the
    // centre.
    widget->SetPivot(Pivot::Center);
    if (horizontal)
        widget->SetWidth(barLength);
    else
        widget->SetHeight(barLength);
    // The bar's middle from the track's start edge, in the track's space.
    const glm::vec2 pivot = track->PivotOffset();
    const float along = Inverted() ? 1.0f - Value() : Value();
    const float free = std::max(0.0f, length - static_cast<float>(barLength));
    const float fromStart = static_cast<float>(barLength) * 0.5f + free * along;
    glm::vec3 local = object->transform().localPosition;
    if (horizontal)
        local.x = fromStart - pivot.x * length;
    else
        local.y = fromStart - pivot.y * length;
    object->transform().SetPosition(transform().TransformPoint(local));
}

// Meets the touch ray with the track's plane and undoes the sum in UpdateBar. On the 200 long
// track with a 50 long bar, a touch 100 from the start gives (100 - 25) / 150 = 0.5.
void UIScrollBar::FollowTouch() {
    auto* touch = UIEventCamera::currentTouch();
    auto* camera = UIEventCamera::currentCamera();
    auto track = Object()->GetComponent<UIWidget>();
    if (!touch || !camera || !track) return;
    const host::Ray ray = camera->ScreenPointToRay({touch->pos, 0});
    const glm::vec3 normal = transform().TransformDirection({0, 0, 1});
    const float facing = glm::dot(ray.direction, normal);
    // A ray almost parallel to the track has no usable hit, and the division below would blow up.
    if (std::abs(facing) < 1e-6f) return;
    const float t = glm::dot(transform().Position() - ray.origin, normal) / facing;
    const glm::vec3 local = transform().InverseTransformPoint(ray.origin + ray.direction * t);
    const bool horizontal = Horizontal();
    const float length = static_cast<float>(horizontal ? track->Width() : track->Height());
    const float barLength = std::max(static_cast<float>(UIWidget::kMinSize), length * m_barSize);
    const float free = length - barLength;
    // A bar as long as its track has nowhere to go, so the value stays as it is.
    if (free <= 0) return;
    const glm::vec2 pivot = track->PivotOffset();
    const float fromStart = horizontal ? local.x + pivot.x * length : local.y + pivot.y * length;
    const float along = std::clamp((fromStart - barLength * 0.5f) / free, 0.0f, 1.0f);
    SetValue(Inverted() ? 1.0f - along : along);
}

void UIScrollBar::OnCreate() {
    // Runs ahead of every other change handler: the bar is in place when
    // they look.
    onChange.Add([this] { UpdateBar(); }, this);
}

void UIScrollBar::OnStart() {
    UIProgressBar::OnStart();
    UpdateBar();
    auto object = bar.lock();
    // When the bar is the own object, OnUIEvent already handles its touches, so no listener is
    // added.
    if (!object || object.get() == Object()) return;
    std::weak_ptr<UIScrollBar> self = std::static_pointer_cast<UIScrollBar>(shared_from_this());
    auto listener = UIEventListener::Get(*object);
    listener->onPress.Add([self](host::SceneObject*, bool pressed) {
        if (auto b = self.lock(); b && pressed) b->FollowTouch();
    });
    listener->onDrag.Add([self](host::SceneObject*, glm::vec2) {
        if (auto b = self.lock()) b->FollowTouch();
    });
}

void UIScrollBar::OnUIEvent(std::string_view name, const UIEventValue& value) {
    const bool* flag = std::get_if<bool>(&value);
    // A release arrives as OnPress with false and must not move the bar.
    if ((name == "OnPress" && flag && *flag) || name == "OnDrag") FollowTouch();
}

void UIScrollBar::DumpInto(nlohmann::ordered_json& out) const {
    UIProgressBar::DumpInto(out);
    out["barSize"] = m_barSize;
}

void UIScrollBar::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    float size = m_barSize;
    ReadFloat(fields, "barSize", size);
    UIProgressBar::ReadFields(fields, context);
    // Stored after the base has read its fields, and without UpdateBar; OnStart places the bar.
    m_barSize = std::clamp(size, 0.0f, 1.0f);
}

nlohmann::json UIScrollBar::WriteFields() const {
    nlohmann::json out = UIProgressBar::WriteFields();
    out["barSize"] = m_barSize;
    return out;
}

}  // namespace uikit
