/*
 * Copies template fields into typed members. Each Read looks its key up through Find and leaves
 * the target alone when the key is absent; the vector and quaternion forms share ReadFloats.
 */
#include "story/DiyFields.h"

#include <stdexcept>
#include <string>

#include "platform/host/JsonFields.h"

namespace Lumara {

const nlohmann::json* DiyFields::Find(std::string_view key) const {
    // Fields that are not a JSON object count as having no keys, so each default stays.
    if (!m_fields.is_object()) return nullptr;
    auto it = m_fields.find(key);
    return it == m_fields.end() ? nullptr : &*it;
}

void DiyFields::Read(std::string_view key, float& value) const {
    if (const auto* field = Find(key)) value = host::FloatField(*field, key);
}

void DiyFields::Read(std::string_view key, bool& value) const {
    const auto* field = Find(key);
    if (!field) return;
    if (!field->is_boolean()) host::ThrowFieldError(key, *field, "true or false");
    value = field->get<bool>();
}

void DiyFields::ReadFloats(std::string_view key, float* out, size_t count) const {
    const auto* field = Find(key);
    if (!field) return;
    if (!field->is_array() || field->size() != count)
        host::ThrowFieldError(key, *field, "an array of " + std::to_string(count) + " numbers");
    // All numbers are parsed here first, so a bad element throws before the target is partly
    // overwritten. The buffer limits count to 4.
    float read[4] = {};
    for (size_t i = 0; i < count; ++i) read[i] = host::FloatField((*field)[i], key);
    for (size_t i = 0; i < count; ++i) out[i] = read[i];
}

void DiyFields::Read(std::string_view key, glm::vec2& value) const {
    ReadFloats(key, &value.x, 2);
}

void DiyFields::Read(std::string_view key, glm::vec3& value) const {
    ReadFloats(key, &value.x, 3);
}

void DiyFields::Read(std::string_view key, glm::vec4& value) const {
    ReadFloats(key, &value.x, 4);
}

void DiyFields::Read(std::string_view key, glm::quat& value) const {
    // Seeded with the current value, which an absent field then hands back unchanged.
    float q[4] = {value.x, value.y, value.z, value.w};
    ReadFloats(key, q, 4);
    // This glm constructor takes w first, so [0, 0, 0, 1] becomes identity.
    value = glm::quat(q[3], q[0], q[1], q[2]);
}

void DiyFields::Read(std::string_view key, host::ObjectPtr& value) const {
    if (const auto* field = Find(key)) value = field->is_null() ? nullptr : m_context.ResolveObject(*field);
}

}  // namespace Lumara
