#pragma once
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace FrameWork {

// A whole decimal text (an optional sign, digits) within 32 bits.
inline std::optional<int32_t> ParseDecimal(std::string_view text) {
    int32_t number = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    auto [end, error] = std::from_chars(first, last, number);
    if (first == last || error != std::errc() || end != last) return std::nullopt;
    return number;
}

// The value of an enumeration member given by its exact name, or by a
// decimal number as text (any 32-bit value); none for anything else.
template <size_t N>
std::optional<int32_t> ParseEnumName(std::string_view text,
                                     const std::pair<std::string_view, int32_t> (&members)[N]) {
    for (const auto& [name, value] : members)
        if (name == text) return value;
    return ParseDecimal(text);
}

}  // namespace FrameWork
