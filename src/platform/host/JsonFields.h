#pragma once
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

namespace host {

// Numbers read from configuration, templates and scenes come from outside;
// converting one that does not fit its field is undefined behaviour, so every
// numeric field goes through these checked readers. A failure throws
// std::invalid_argument naming the field.

[[noreturn]] void ThrowFieldError(std::string_view field, const nlohmann::json& value,
                                  std::string_view expected);

// An integral number (an integer, or a float with no fraction) inside the range
// of T; T may be an enumeration, read through its underlying type.
template <class T>
T IntegerField(const nlohmann::json& value, std::string_view field) {
    using N =
        typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
    static_assert(std::is_integral_v<N> && !std::is_same_v<N, bool>, "IntegerField reads integers");
    if (value.is_number_unsigned()) {
        auto n = value.get<uint64_t>();
        if (std::in_range<N>(n)) return static_cast<T>(static_cast<N>(n));
    } else if (value.is_number_integer()) {
        auto n = value.get<int64_t>();
        if (std::in_range<N>(n)) return static_cast<T>(static_cast<N>(n));
    } else if (value.is_number_float()) {
        double d = value.get<double>();
        // max() + 1 is a power of two, so the bound itself is exact as a double.
        const double low = static_cast<double>(std::numeric_limits<N>::min());
        const double high = static_cast<double>(std::numeric_limits<N>::max()) + 1.0;
        if (std::isfinite(d) && d == std::trunc(d) && d >= low && d < high)
            return static_cast<T>(static_cast<N>(d));
    }
    ThrowFieldError(field, value,
                    "an integer from " + std::to_string(std::numeric_limits<N>::min()) + " to " +
                        std::to_string(std::numeric_limits<N>::max()));
}

// The field `key` of `object` when present, otherwise `fallback`.
template <class T>
T IntegerField(const nlohmann::json& object, std::string_view key, T fallback) {
    auto it = object.find(key);
    return it == object.end() ? fallback : IntegerField<T>(*it, key);
}

// A number inside the range of float.
float FloatField(const nlohmann::json& value, std::string_view field);
float FloatField(const nlohmann::json& object, std::string_view key, float fallback);

}  // namespace host
