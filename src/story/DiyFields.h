#pragma once
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "platform/host/ComponentRegistry.h"

namespace Lumara {

// Readers of the dress-up cameras' template fields. An absent field keeps
// the default; a malformed one throws std::invalid_argument naming it, as
// every template field does.
class DiyFields {
public:
    explicit DiyFields(const nlohmann::json& fields, host::FieldContext& context)
        : m_fields(fields), m_context(context) {}

    void Read(std::string_view key, float& value) const;
    void Read(std::string_view key, bool& value) const;
    // Vectors are arrays of numbers: [x, y], [x, y, z], [x, y, z, w].
    void Read(std::string_view key, glm::vec2& value) const;
    void Read(std::string_view key, glm::vec3& value) const;
    void Read(std::string_view key, glm::vec4& value) const;
    // A quaternion is [x, y, z, w].
    void Read(std::string_view key, glm::quat& value) const;
    // An object reference {"ref": "path"}; null clears it.
    void Read(std::string_view key, host::ObjectPtr& value) const;

private:
    const nlohmann::json* Find(std::string_view key) const;
    void ReadFloats(std::string_view key, float* out, size_t count) const;

    const nlohmann::json& m_fields;
    host::FieldContext& m_context;
};

}  // namespace Lumara
