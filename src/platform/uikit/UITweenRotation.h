#pragma once
#include <glm/glm.hpp>

#include "platform/uikit/UITween.h"

namespace uikit {

// Turns its object between two local Euler angles (degrees), angle by angle,
// so a turn of 360 or more goes all the way round.
// Template fields: those of UITween and "from", "to".
class UITweenRotation : public UITween {
public:
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};

    // The local rotation, as Euler angles.
    glm::vec3 Value() const;
    void SetValue(const glm::vec3& euler);

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

protected:
    void OnSample(float value, bool finished) override;
};

}  // namespace uikit
