#pragma once
#include <memory>
#include <string>

#include "platform/host/Component.h"
#include "platform/uikit/ILocalize.h"

namespace uikit {

class UILabel;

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

private:
    // The label last found on the object; looked up again once destroyed.
    std::weak_ptr<UILabel> m_label;
};

}  // namespace uikit
