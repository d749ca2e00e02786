/*
 * Keeps the chosen text itself rather than an index, so the value outlasts changes to the items
 * and its index is looked up on demand. Select goes through SetValue, which is where the change
 * list runs.
 */
#include "platform/uikit/UIPopupList.h"

#include <algorithm>
#include <stdexcept>

#include "platform/host/JsonFields.h"
#include "platform/uikit/UikitFields.h"
#include "platform/uikit/UikitRefFields.h"

namespace uikit {

void UIPopupList::SetValue(const std::string& value) {
    if (value == m_value) return;
    // Stored before the list runs, so its entries already read the new value.
    m_value = value;
    onChange.Execute(this);
}

int UIPopupList::SelectedIndex() const {
    // With duplicate texts the first match wins: selecting index 2 of a, b, a gives index 0 here.
    auto it = std::find(items.begin(), items.end(), m_value);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void UIPopupList::Select(int index) {
    if (index < 0 || index >= static_cast<int>(items.size()))
        throw std::out_of_range("pop-up list index " + std::to_string(index) + " outside " +
                                std::to_string(items.size()) + " items");
    SetValue(items[static_cast<size_t>(index)]);
}

void UIPopupList::DumpInto(nlohmann::ordered_json& out) const {
    out["items"] = items;
    out["value"] = m_value;
}

void UIPopupList::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    host::Component::ReadFields(fields, context);
    if (auto it = fields.find("items"); it != fields.end()) {
        if (!it->is_array()) host::ThrowFieldError("items", *it, "a list of texts");
        // Gathered aside, so a bad entry throws with the old items still in place.
        std::vector<std::string> read;
        for (const auto& item : *it) {
            if (!item.is_string()) host::ThrowFieldError("items", *it, "a list of texts");
            read.push_back(item.get<std::string>());
        }
        items = std::move(read);
    }
    // Set directly, so loading does not run the change list.
    ReadText(fields, "value", m_value);
    ReadDelegates(fields, "onChange", context, onChange);
}

nlohmann::json UIPopupList::WriteFields() const {
    return {{"items", items}, {"value", m_value}};
}

}  // namespace uikit
