#pragma once
#include <string>
#include <string_view>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace uikit {

// Checked readers of the toolkit's template fields: each leaves `out` as it
// is when the key is absent and throws std::invalid_argument naming the
// field when the value does not fit.
void ReadBool(const nlohmann::json& fields, std::string_view key, bool& out);
void ReadText(const nlohmann::json& fields, std::string_view key, std::string& out);
void ReadFloat(const nlohmann::json& fields, std::string_view key, float& out);
void ReadVec2(const nlohmann::json& fields, std::string_view key, glm::vec2& out);
void ReadVec3(const nlohmann::json& fields, std::string_view key, glm::vec3& out);
void ReadVec4(const nlohmann::json& fields, std::string_view key, glm::vec4& out);

nlohmann::json ToJson(const glm::vec2& v);
nlohmann::json ToJson(const glm::vec3& v);
nlohmann::json ToJson(const glm::vec4& v);

}  // namespace uikit
