#pragma once
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/host/JsonFields.h"

namespace host::shapefields {

// Template fields of the physics components, and the check of their sizes.

// A size or radius below zero (or not a finite number) describes no shape;
// the setter refuses it with this error and keeps the value it had.
inline void CheckSize(float value, const char* field, const char* type) {
    if (std::isfinite(value) && value >= 0.0f) return;
    std::ostringstream text;
    text << "Failed to set '" << field << "' of " << type << ": " << value
         << " is not a finite number of at least 0.";
    throw std::invalid_argument(text.str());
}

inline void CheckSize(const glm::vec3& value, const char* field, const char* type) {
    for (int axis = 0; axis < 3; ++axis) CheckSize(value[axis], field, type);
}

// A template's [x, y, z]; throws std::invalid_argument naming the field.
inline glm::vec3 Vec3(const nlohmann::json& fields, const char* key, const glm::vec3& fallback) {
    auto it = fields.find(key);
    if (it == fields.end()) return fallback;
    if (!it->is_array() || it->size() != 3) ThrowFieldError(key, *it, "an array of 3 numbers");
    return {FloatField((*it)[0], key), FloatField((*it)[1], key), FloatField((*it)[2], key)};
}

// A template's true or false; throws std::invalid_argument naming the field.
inline bool Bool(const nlohmann::json& fields, const char* key, bool fallback) {
    auto it = fields.find(key);
    if (it == fields.end()) return fallback;
    if (!it->is_boolean()) ThrowFieldError(key, *it, "true or false");
    return it->get<bool>();
}

inline nlohmann::json Write(const glm::vec3& v) {
    return nlohmann::json::array({v.x, v.y, v.z});
}

}  // namespace host::shapefields
