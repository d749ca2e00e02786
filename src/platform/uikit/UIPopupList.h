#pragma once
#include <string>
#include <vector>

#include "platform/host/Component.h"
#include "platform/uikit/UIDump.h"
#include "platform/uikit/UIEventDelegate.h"

namespace uikit {

// A choice among texts. Selecting runs the change list when the value
// really changes; its entries read the value from the list they ran for.
// Template fields: "items", "value", "onChange" (template bindings).
class UIPopupList : public host::Component, public UIDumpSource {
public:
    std::vector<std::string> items;

    const std::string& Value() const { return m_value; }
    // Any text, also one not among the items (the list shows it as typed).
    void SetValue(const std::string& value);
    // The index of the value among the items, -1 when it is not one.
    int SelectedIndex() const;
    // An index outside the items: std::out_of_range, nothing changes.
    void Select(int index);

    void AddItem(const std::string& item) { items.push_back(item); }
    void Clear() { items.clear(); }

    UIEventDelegateList onChange;

    void DumpInto(nlohmann::ordered_json& out) const override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    std::string m_value;
};

}  // namespace uikit
