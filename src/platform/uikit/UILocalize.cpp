/*
 * Puts the localised text of a key on the label of the same object.
 */
#include "platform/uikit/UILocalize.h"

#include "platform/host/SceneObject.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/UILabel.h"

namespace uikit {

void UILocalize::SetKey(std::string value) {
    key = std::move(value);
    OnLocalize();
}

void UILocalize::OnLocalize() {
    // An empty key leaves the label's text as it is.
    if (key.empty() || !Object()) return;
    auto label = m_label.lock();
    if (!label || label->IsDestroyed()) {
        label = Object()->GetComponent<UILabel>();
        m_label = label;
    }
    if (label) label->SetText(Localization::GetView(key));
}

void UILocalize::OnEnable() {
    // Before the start the first localisation is the start's.
    if (Started()) OnLocalize();
}

void UILocalize::OnStart() {
    OnLocalize();
}

void UILocalize::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    // Loading only stores the key; the text is shown by OnStart or the next OnLocalize.
    Component::ReadFields(fields, context);
    if (auto it = fields.find("key"); it != fields.end() && it->is_string()) key = it->get<std::string>();
}

nlohmann::json UILocalize::WriteFields() const {
    return {{"key", key}};
}

}  // namespace uikit
