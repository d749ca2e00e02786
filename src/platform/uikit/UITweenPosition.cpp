/*
 * Places its object on the line between from and to, each time UITween hands over a shaped value.
 * Value and SetValue both follow worldSpace, so what is read can be set again in the same space.
 */
#include "platform/uikit/UITweenPosition.h"

#include "platform/host/Transform.h"
#include "platform/uikit/UikitFields.h"

namespace uikit {

glm::vec3 UITweenPosition::Value() const {
    return worldSpace ? transform().Position() : transform().localPosition;
}

void UITweenPosition::SetValue(const glm::vec3& value) {
    if (worldSpace)
        transform().SetPosition(value);
    else
        transform().localPosition = value;
}

void UITweenPosition::OnSample(float value, bool /*finished*/) {
    // A curve may pass 1: from 10 to 20, a value of 1.2 gives 22.
    SetValue(from + (to - from) * value);
}

void UITweenPosition::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    UITween::ReadFields(fields, context);
    ReadVec3(fields, "from", from);
    ReadVec3(fields, "to", to);
    ReadBool(fields, "worldSpace", worldSpace);
}

nlohmann::json UITweenPosition::WriteFields() const {
    auto fields = UITween::WriteFields();
    fields["from"] = ToJson(from);
    fields["to"] = ToJson(to);
    fields["worldSpace"] = worldSpace;
    return fields;
}

}  // namespace uikit
