/*
 * Fits a widget around the content under a target root: Execute measures the content in the
 * parent's space, widens the bounds by the paddings, then sets the widget's size and local
 * position. OnStart runs it once; later changes to paddings or content need another call to
 * Execute. The paddings are kept in the order left, right, bottom, top, which the name table
 * shares.
 */
#include "platform/uikit/UIEnvelope.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/host/JsonFields.h"
#include "platform/host/SceneObject.h"
#include "platform/uikit/UIWidget.h"
#include "platform/uikit/UikitFields.h"

namespace uikit {

namespace {

constexpr const char* kPadNames[4] = {"padLeft", "padRight", "padBottom", "padTop"};

// Throws at the first negative padding and names it. Callers check a local array before storing
// it, so a bad value leaves the stored paddings unchanged.
void CheckPads(const int (&pad)[4]) {
    for (int i = 0; i < 4; ++i)
        if (pad[i] < 0)
            throw std::invalid_argument(std::string("Failed to set '") + kPadNames[i] + "' to " +
                                        std::to_string(pad[i]) + ": it is not negative.");
}

}  // namespace

void UIEnvelope::SetPadding(int left, int right, int bottom, int top) {
    const int pad[4] = {left, right, bottom, top};
    CheckPads(pad);
    for (int i = 0; i < 4; ++i) m_pad[i] = pad[i];
}

void UIEnvelope::Execute() {
    auto widget = Object()->GetComponent<UIWidget>();
    host::SceneObject* parent = transform().Parent();
    auto root = targetRoot.lock();
    // Without a living target the parent's whole subtree is the content.
    if (!root && parent) root = parent->shared_from_this();
    if (!widget || !parent || !root) return;
    const host::Bounds b =
        UIWidget::CalculateRelativeWidgetBounds(parent->transform(), root->transform(), !ignoreDisabled);
    // A size of exactly zero counts as no content, and the widget keeps its size and place.
    if (b.Size() == glm::vec3(0.0f)) return;
    const float x0 = b.Min().x - static_cast<float>(m_pad[0]);
    const float x1 = b.Max().x + static_cast<float>(m_pad[1]);
    const float y0 = b.Min().y - static_cast<float>(m_pad[2]);
    const float y1 = b.Max().y + static_cast<float>(m_pad[3]);
    // Sizes are whole numbers: edges at -10.3 and 50.4 give 60.7, so 61.
    const int width = static_cast<int>(std::lround(x1 - x0));
    const int height = static_cast<int>(std::lround(y1 - y0));
    widget->SetDimensions(width, height);
    const glm::vec2 po = widget->PivotOffset();
    glm::vec3& p = transform().localPosition;
    // Places the pivot, not the corner: left edge -20, width 100 and pivot offset 0.5 give x = 30.
    p.x = x0 + static_cast<float>(width) * po.x;
    p.y = y0 + static_cast<float>(height) * po.y;
}

void UIEnvelope::OnStart() {
    Execute();
}

void UIEnvelope::DumpInto(nlohmann::ordered_json& out) const {
    for (int i = 0; i < 4; ++i) out[kPadNames[i]] = m_pad[i];
    out["ignoreDisabled"] = ignoreDisabled;
}

void UIEnvelope::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    host::Component::ReadFields(fields, context);
    int pad[4];
    for (int i = 0; i < 4; ++i) pad[i] = host::IntegerField<int>(fields, kPadNames[i], m_pad[i]);
    CheckPads(pad);
    // Read into a local as well, so a field that fails leaves both settings as they were.
    bool ignore = ignoreDisabled;
    ReadBool(fields, "ignoreDisabled", ignore);
    for (int i = 0; i < 4; ++i) m_pad[i] = pad[i];
    ignoreDisabled = ignore;
}

nlohmann::json UIEnvelope::WriteFields() const {
    nlohmann::json out;
    for (int i = 0; i < 4; ++i) out[kPadNames[i]] = m_pad[i];
    out["ignoreDisabled"] = ignoreDisabled;
    return out;
}

}  // namespace uikit
