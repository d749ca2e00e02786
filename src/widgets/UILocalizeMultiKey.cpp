/*
 * Builds a label's text from a list of keys. Adding a key or changing the separator rebuilds it at
 * once, while clearing the keys leaves the old text on show.
 */
#include "widgets/UILocalizeMultiKey.h"

#include "platform/host/SceneObject.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/UILabel.h"
#include "widgets/WidgetRecord.h"

namespace Lumara {

void UILocalizeMultiKey::ClearKeys() {
    WidgetRecord("UILocalizeMultiKey.ClearKeys");
    m_keys.clear();
}

void UILocalizeMultiKey::AddKey(std::string keyVal) {
    WidgetRecord("UILocalizeMultiKey.AddKey", keyVal);
    m_keys.push_back(std::move(keyVal));
    // Refilling three keys sets the text three times, each time one entry longer.
    OnLocalize();
}

void UILocalizeMultiKey::SetSeparator(std::string separator) {
    WidgetRecord("UILocalizeMultiKey.SetSeparator", separator);
    m_separator = std::move(separator);
    OnLocalize();
}

void UILocalizeMultiKey::OnLocalize() {
    auto label = Object() ? Object()->GetComponent<uikit::UILabel>() : nullptr;
    if (!label) return;
    if (m_keys.empty()) {
        label->SetText(uikit::Localization::Get(label->text()));
        return;
    }
    std::string text;
    for (size_t i = 0; i < m_keys.size(); ++i) {
        // The separator goes between entries only: two texts "A" and "B" with "-" give "A-B".
        if (i > 0) text += m_separator;
        text += uikit::Localization::Get(m_keys[i]);
    }
    label->SetText(text);
}

}  // namespace Lumara
