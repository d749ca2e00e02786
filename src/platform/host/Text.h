#pragma once
#include <string>

#include "platform/host/Component.h"

namespace host {

// A text element of the engine's own built-in UI, which debug overlays write
// to. Nothing is drawn; the element only holds what it was last given, so a
// test reads it back. It is not the UI toolkit's label.
class Text : public Component {
public:
    std::string text;

    void ReadFields(const nlohmann::json& fields, FieldContext& context) override;
    nlohmann::json WriteFields() const override;
};

}  // namespace host
