/*
 * Reads typed values out of JSON template fields and turns vectors back into JSON. The readers
 * look the key up, return early when it is absent, check the type and only then assign, so a
 * caller can preload its default in the output. The three vector readers share ReadVector, which
 * differs only in the length it expects.
 */
#include "platform/uikit/UikitFields.h"

#include "platform/host/JsonFields.h"

namespace uikit {

namespace {

// Parts are collected in a local vector and copied out at the end, so a bad third number does not
// leave the first two already written.
template <int N>
void ReadVector(const nlohmann::json& fields, std::string_view key, glm::vec<N, float>& out) {
    auto it = fields.find(key);
    if (it == fields.end()) return;
    // The length must match exactly: for N = 3, an array of two numbers is refused and not padded.
    if (!it->is_array() || it->size() != N)
        host::ThrowFieldError(key, *it, "an array of " + std::to_string(N) + " numbers");
    glm::vec<N, float> v;
    for (int i = 0; i < N; ++i) v[i] = host::FloatField((*it)[static_cast<size_t>(i)], key);
    out = v;
}

}  // namespace

void ReadBool(const nlohmann::json& fields, std::string_view key, bool& out) {
    auto it = fields.find(key);
    if (it == fields.end()) return;
    if (!it->is_boolean()) host::ThrowFieldError(key, *it, "true or false");
    out = it->get<bool>();
}

void ReadText(const nlohmann::json& fields, std::string_view key, std::string& out) {
    auto it = fields.find(key);
    if (it == fields.end()) return;
    if (!it->is_string()) host::ThrowFieldError(key, *it, "a text");
    out = it->get<std::string>();
}

// The current value doubles as the fallback, so an absent key writes back what was there.
void ReadFloat(const nlohmann::json& fields, std::string_view key, float& out) {
    out = host::FloatField(fields, key, out);
}

void ReadVec2(const nlohmann::json& fields, std::string_view key, glm::vec2& out) {
    ReadVector<2>(fields, key, out);
}

void ReadVec3(const nlohmann::json& fields, std::string_view key, glm::vec3& out) {
    ReadVector<3>(fields, key, out);
}

void ReadVec4(const nlohmann::json& fields, std::string_view key, glm::vec4& out) {
    ReadVector<4>(fields, key, out);
}

// The braces build a JSON array, so (1, 2) becomes [1.0, 2.0], the shape ReadVec2 accepts.
nlohmann::json ToJson(const glm::vec2& v) {
    return {v.x, v.y};
}

nlohmann::json ToJson(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}

nlohmann::json ToJson(const glm::vec4& v) {
    return {v.x, v.y, v.z, v.w};
}

}  // namespace uikit
