#pragma once
#include <string>

#include "platform/host/Component.h"
#include "platform/uikit/ILocalize.h"

namespace uikit {

// Shows the dictionary text of its key on the label of its object, when it
// starts, whenever it is enabled again and on every language announcement.
// Template field: "key".
class UILocalize : public host::Component, public ILocalize {
public:
    std::string key;

    // Sets the key and shows its text at once.
    void SetKey(std::string value);
    void OnLocalize() override;

    void OnEnable() override;
    void OnStart() override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;
};

}  // namespace uikit
