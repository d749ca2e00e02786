/*
 * Typed readers that turn parsed JSON values into floats, integers, strings and glm types,
 * checking type, length and range on the way. Parse comes first and yields the root object; the
 * other readers then take single values from it, with the entry and key passed along only to word
 * the error. All failures go through Fail, which throws, so a reader that returns has a usable
 * value.
 */
#pragma once
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace host::jsonread {

// Checked reads of downloaded asset JSON: every failure names the entry and
// the key, and nothing but std::runtime_error leaves.
[[noreturn]] inline void Fail(const std::string& entry, const std::string& what) {
    throw std::runtime_error("Failed to read asset '" + entry + "': " + what + ".");
}

inline float Float(const nlohmann::json& v, const std::string& entry, const std::string& key) {
    if (!v.is_number()) Fail(entry, "'" + key + "' must hold numbers");
    double d = v.get<double>();
    // Checked while still a double, because converting a value beyond float's range is undefined;
    // 1e39 is refused here.
    if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max())
        Fail(entry, "'" + key + "' holds a number out of range");
    return static_cast<float>(d);
}

inline long long Integer(const nlohmann::json& v, const std::string& entry, const std::string& key,
                         long long min, long long max) {
    long long n = 0;
    // The unsigned case must come first, since is_number_integer is also true for unsigned values.
    // Compared unsigned, 2^63 is refused instead of wrapping to a negative number. A value written
    // as 3.0 is a float to the parser and fails as well.
    if (v.is_number_unsigned()) {
        auto u = v.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(max))
            Fail(entry, "'" + key + "' holds an integer out of range");
        n = static_cast<long long>(u);
    } else if (v.is_number_integer()) {
        n = v.get<long long>();
    } else {
        Fail(entry, "'" + key + "' must hold integers");
    }
    if (n < min || n > max) Fail(entry, "'" + key + "' holds an integer out of range");
    return n;
}

inline std::string String(const nlohmann::json& v, const std::string& entry, const std::string& key) {
    if (!v.is_string()) Fail(entry, "'" + key + "' must be a string");
    return v.get<std::string>();
}

inline glm::vec4 Vec4(const nlohmann::json& v, const std::string& entry, const std::string& key) {
    if (!v.is_array() || v.size() != 4) Fail(entry, "'" + key + "' must be an array of 4 numbers");
    return {Float(v[0], entry, key), Float(v[1], entry, key), Float(v[2], entry, key),
            Float(v[3], entry, key)};
}

inline glm::vec2 Vec2(const nlohmann::json& v, const std::string& entry, const std::string& key) {
    if (!v.is_array() || v.size() != 2) Fail(entry, "'" + key + "' must be an array of 2 numbers");
    return {Float(v[0], entry, key), Float(v[1], entry, key)};
}

// A matrix as 16 numbers, row by row, starting at `at` of a flat array.
inline glm::mat4 Mat4(const nlohmann::json& v, size_t at, const std::string& entry, const std::string& key) {
    // The source is row by row but glm indexes the column first, hence the swap: the element at
    // offset 7 is row 1, column 3, and goes to m[3][1]. The caller must make sure that `v` is an
    // array with 16 elements from `at` on, as only their type and range are checked here.
    glm::mat4 m(0.0f);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            m[col][row] = Float(v[at + static_cast<size_t>(row * 4 + col)], entry, key);
    return m;
}

inline nlohmann::json Parse(const std::string& bytes, const std::string& entry) {
    // The false turns off the parser's own exceptions; bad input comes back as a discarded value,
    // which is then reported through Fail.
    auto doc = nlohmann::json::parse(bytes, nullptr, false);
    if (doc.is_discarded()) Fail(entry, "it is not valid JSON");
    if (!doc.is_object()) Fail(entry, "it must be a JSON object");
    return doc;
}

}  // namespace host::jsonread
