/*
 * Keeps a snapped value between 0 and 1 and shows it through a foreground widget and a thumb.
 * SetValue snaps, stores, redraws with ForceUpdate and then runs the change list. ForceUpdate maps
 * the value to a size and a thumb position, and ValueAt maps a world point back to a value. Both
 * measure against the full size remembered at the first drawing of a resized foreground, so that
 * size must be taken before the widget is first shrunk.
 */
#include "platform/uikit/UIProgressBar.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/host/JsonFields.h"
#include "platform/host/SceneObject.h"
#include "platform/uikit/UISprite.h"
#include "platform/uikit/UIWidget.h"
#include "platform/uikit/UikitFields.h"
#include "platform/uikit/UikitRefFields.h"

namespace uikit {

float UIProgressBar::Snap(float value) const {
    value = std::clamp(value, 0.0f, 1.0f);
    // Two steps or more are needed, as one step would divide by zero gaps. With 5 steps there are
    // 4 gaps: 0.6 becomes 2.4, rounds to 2 and gives 0.5.
    if (m_steps > 1) {
        const auto gaps = static_cast<float>(m_steps - 1);
        value = std::round(value * gaps) / gaps;
    }
    return value;
}

void UIProgressBar::SetValue(float value) {
    // NaN passes through the clamp and compares unequal to everything, so it would be stored and
    // announced as a change.
    if (std::isnan(value)) return;
    const float snapped = Snap(value);
    if (snapped == m_value) return;
    m_value = snapped;
    ForceUpdate();
    onChange.Execute(this);
}

void UIProgressBar::SetNumberOfSteps(int steps) {
    if (steps < 0) throw std::invalid_argument("number of steps is negative: " + std::to_string(steps));
    m_steps = steps;
    // Snaps the current value to the new steps; the redraw and the change list follow only if that
    // moves it.
    SetValue(m_value);
}

void UIProgressBar::ForceUpdate() {
    auto object = foreground.lock();
    auto widget = object ? object->GetComponent<UIWidget>() : nullptr;
    // Without a foreground widget the thumb is not moved either, since its place is measured on
    // that widget.
    if (!widget) return;
    auto sprite = std::dynamic_pointer_cast<UISprite>(widget);
    if (sprite && sprite->Type() == SpriteType::Filled) {
        sprite->SetFillAmount(m_value);
    } else {
        // Taken once, before the first resize. At a full width of 200, a value of 0.5 sets 100 and
        // then 0.25 sets 50; measuring the current width instead would give 25.
        if (!m_hasFullSize) {
            m_fullSize = {widget->Width(), widget->Height()};
            m_hasFullSize = true;
        }
        if (Horizontal())
            widget->SetWidth(static_cast<int>(std::lround(static_cast<float>(m_fullSize.x) * m_value)));
        else
            widget->SetHeight(static_cast<int>(std::lround(static_cast<float>(m_fullSize.y) * m_value)));
    }
    if (auto t = thumb.lock()) {
        // Along the foreground's full rectangle, from its start edge.
        const glm::vec2 offset = widget->PivotOffset();
        const glm::vec2 size =
            m_hasFullSize ? glm::vec2(m_fullSize) : glm::vec2(widget->Width(), widget->Height());
        // With a pivot offset of 0.5, a width of 200 and a value of 0.75, the thumb sits at local
        // x 50; inverted, along is 0.25 and x is -50.
        const float along = Inverted() ? 1.0f - m_value : m_value;
        glm::vec3 local{0.0f};
        if (Horizontal())
            local.x = (along - offset.x) * size.x;
        else
            local.y = (along - offset.y) * size.y;
        t->transform().SetPosition(object->transform().TransformPoint(local));
    }
}

float UIProgressBar::ValueAt(const glm::vec3& world) {
    auto object = foreground.lock();
    auto widget = object ? object->GetComponent<UIWidget>() : nullptr;
    if (!widget) return m_value;
    // Makes a resized foreground record its full size before it is measured. A filled sprite never
    // records one, so its current size is used.
    if (!m_hasFullSize) ForceUpdate();
    const glm::vec2 size =
        m_hasFullSize ? glm::vec2(m_fullSize) : glm::vec2(widget->Width(), widget->Height());
    const glm::vec3 local = object->transform().InverseTransformPoint(world);
    const glm::vec2 offset = widget->PivotOffset();
    // Undoes the thumb formula: local x 50 of width 200 with offset 0.5 gives 0.75. The result is
    // neither clamped nor snapped, so points beyond the ends fall outside 0 to 1. A size of zero
    // counts as the start, before inversion.
    float along = Horizontal() ? (size.x > 0 ? local.x / size.x + offset.x : 0.0f)
                               : (size.y > 0 ? local.y / size.y + offset.y : 0.0f);
    if (Inverted()) along = 1.0f - along;
    return along;
}

void UIProgressBar::OnStart() {
    ForceUpdate();
}

void UIProgressBar::DumpInto(nlohmann::ordered_json& out) const {
    out["value"] = m_value;
    out["numberOfSteps"] = m_steps;
    out["fillDirection"] = static_cast<int>(fillDirection);
}

void UIProgressBar::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    host::Component::ReadFields(fields, context);
    const int steps = host::IntegerField<int>(fields, "numberOfSteps", m_steps);
    if (steps < 0) throw std::invalid_argument("number of steps is negative: " + std::to_string(steps));
    const int direction = host::IntegerField<int>(fields, "fillDirection", static_cast<int>(fillDirection));
    if (direction < 0 || direction > static_cast<int>(ProgressFillDirection::TopToBottom))
        throw std::invalid_argument("fill direction out of range: " + std::to_string(direction));
    // The new numbers are held in locals until the checks have passed, so a range error leaves the
    // bar's own values as they were.
    float value = m_value;
    ReadFloat(fields, "value", value);
    m_steps = steps;
    fillDirection = static_cast<ProgressFillDirection>(direction);
    // Snap reads m_steps, so the steps are assigned first. Loading neither redraws nor runs the
    // change list; OnStart does the first drawing.
    m_value = Snap(value);
    ReadObject(fields, "foreground", context, foreground);
    ReadObject(fields, "thumb", context, thumb);
    ReadDelegates(fields, "onChange", context, onChange);
}

nlohmann::json UIProgressBar::WriteFields() const {
    return {
        {"value", m_value}, {"numberOfSteps", m_steps}, {"fillDirection", static_cast<int>(fillDirection)}};
}

}  // namespace uikit
