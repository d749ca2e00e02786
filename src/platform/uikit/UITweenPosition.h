#pragma once
#include <glm/glm.hpp>

#include "platform/uikit/UITween.h"

namespace uikit {

// Moves its object between two positions, local or world.
// Template fields: those of UITween and "from", "to", "worldSpace".
class UITweenPosition : public UITween {
public:
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
    bool worldSpace = false;

    glm::vec3 Value() const;
    void SetValue(const glm::vec3& value);

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

protected:
    void OnSample(float value, bool finished) override;
};

}  // namespace uikit
