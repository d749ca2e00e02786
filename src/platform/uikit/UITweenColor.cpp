/*
 * Blends the colour of the widget on its own object, alpha included, each time UITween hands over
 * a shaped value.
 */
#include "platform/uikit/UITweenColor.h"

#include "platform/host/SceneObject.h"
#include "platform/uikit/UIWidget.h"
#include "platform/uikit/UikitFields.h"

namespace uikit {

UIWidget* UITweenColor::Widget() const {
    UIWidget* widget = m_widget.lock().get();
    // The remembered widget is used only while it is alive, not destroyed and still on this
    // object; otherwise the search below replaces it. The result is a bare pointer without
    // ownership, so callers use it at once.
    if (widget && !widget->IsDestroyed() && widget->Object() == Object()) return widget;
    auto found = GetComponent<UIWidget>();
    m_widget = found;
    return found.get();
}

glm::vec4 UITweenColor::Value() const {
    auto* widget = Widget();
    return widget ? widget->Color() : glm::vec4(1.0f);
}

void UITweenColor::SetValue(const glm::vec4& color) {
    if (auto* widget = Widget()) widget->SetColor(color);
}

void UITweenColor::OnSample(float value, bool /*finished*/) {
    SetValue(from + (to - from) * value);
}

void UITweenColor::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    UITween::ReadFields(fields, context);
    ReadVec4(fields, "from", from);
    ReadVec4(fields, "to", to);
}

nlohmann::json UITweenColor::WriteFields() const {
    auto fields = UITween::WriteFields();
    fields["from"] = ToJson(from);
    fields["to"] = ToJson(to);
    return fields;
}

}  // namespace uikit
