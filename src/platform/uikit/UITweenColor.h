#pragma once
#include <glm/glm.hpp>

#include "platform/uikit/UITween.h"

namespace uikit {

// Fades its object's widget between two colours.
// Template fields: those of UITween and "from", "to".
class UITweenColor : public UITween {
public:
    glm::vec4 from{1.0f};
    glm::vec4 to{1.0f};

    // The widget's colour (white without a widget).
    glm::vec4 Value() const;
    void SetValue(const glm::vec4& color);

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

protected:
    void OnSample(float value, bool finished) override;
};

}  // namespace uikit
