#pragma once
#include <cstdint>
#include <string>
#include <variant>

namespace android {

// A Java byte array, kept apart from Java strings.
struct JavaBytes {
    std::string data;
    bool operator==(const JavaBytes&) const = default;
};

// What crosses the bridge: null, boolean, int, long, double, String, byte[].
using JavaValue = std::variant<std::monostate, bool, int32_t, int64_t, double, std::string, JavaBytes>;

inline bool IsNull(const JavaValue& value) {
    return std::holds_alternative<std::monostate>(value);
}

}  // namespace android
