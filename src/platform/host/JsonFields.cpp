/*
 * Reads JSON numbers as floats and reports a bad value by throwing std::invalid_argument with the
 * field and the value.
 */
#include "platform/host/JsonFields.h"

namespace host {

void ThrowFieldError(std::string_view field, const nlohmann::json& value, std::string_view expected) {
    std::string shown = value.dump();
    if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
    throw std::invalid_argument("Failed to read field '" + std::string(field) + "': " + shown + " is not " +
                                std::string(expected) + ".");
}

float FloatField(const nlohmann::json& value, std::string_view field) {
    if (value.is_number_integer()) return value.get<float>();  // any 64-bit integer fits a float's range
    if (value.is_number_float()) {
        double d = value.get<double>();
        // Checked before the cast, since converting a double outside float's range is undefined:
        // 1e39 goes to the throw below, as strings and null do.
        if (std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))
            return static_cast<float>(d);
    }
    ThrowFieldError(field, value, "a number in the range of a float");
}

float FloatField(const nlohmann::json& object, std::string_view key, float fallback) {
    auto it = object.find(key);
    // The fallback covers a missing key only; a key present with null throws.
    return it == object.end() ? fallback : FloatField(*it, key);
}

}  // namespace host
