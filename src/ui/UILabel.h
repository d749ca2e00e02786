#pragma once
#include <string>

#include "platform/host/Component.h"

namespace FrameWork {

// A text label of the UI toolkit, as much as the login scene's tips need:
// the text it shows. Template field "text".
class UILabel : public host::Component {
public:
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override {
        Component::ReadFields(fields, context);
        if (fields.contains("text") && fields["text"].is_string()) text = fields["text"].get<std::string>();
    }

    std::string text;
};

}  // namespace FrameWork
