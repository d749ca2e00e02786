/*
 * Turns its object by blending each local Euler angle on its own, each time UITween hands over a
 * shaped value.
 */
#include "platform/uikit/UITweenRotation.h"

#include "platform/host/Transform.h"
#include "platform/uikit/UikitFields.h"

namespace uikit {

glm::vec3 UITweenRotation::Value() const {
    return transform().LocalEulerAngles();
}

void UITweenRotation::SetValue(const glm::vec3& euler) {
    transform().SetLocalEulerAngles(euler);
}

void UITweenRotation::OnSample(float value, bool /*finished*/) {
    // No shorter way round is looked for: from 350 to 10, a value of 0.5 gives 180.
    SetValue(from + (to - from) * value);
}

void UITweenRotation::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    UITween::ReadFields(fields, context);
    ReadVec3(fields, "from", from);
    ReadVec3(fields, "to", to);
}

nlohmann::json UITweenRotation::WriteFields() const {
    auto fields = UITween::WriteFields();
    fields["from"] = ToJson(from);
    fields["to"] = ToJson(to);
    return fields;
}

}  // namespace uikit
