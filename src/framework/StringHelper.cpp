/*
 * Turns vectors and rotations into bracketed, comma-separated text and back. The writers clear the
 * one shared builder, format into it and return a copy, while both readers go through
 * ParseComponents, which works on a local string and leaves the builder alone.
 */
#include "framework/StringHelper.h"

#include <array>
#include <charconv>
#include <stdexcept>

#include <fmt/format.h>

namespace {

template <size_t N>
std::array<float, N> ParseComponents(std::string_view str, const char* what) {
    std::string cleaned;
    cleaned.reserve(str.size());
    for (char c : str)
        if (c != '(' && c != ')') cleaned.push_back(c);

    std::array<float, N> out{};
    size_t start = 0;
    for (size_t i = 0; i < N; ++i) {
        // start lies one past the last separator. For "1,2" it is 4 after the second part, beyond
        // the size of 3, so the third part counts as missing; for "1,2," it equals the size, and
        // the empty third part fails as not a number.
        if (start > cleaned.size())
            throw std::invalid_argument(
                fmt::format("Failed to read a {} from '{}': it has fewer than {} parts.", what, str, N));
        size_t end = cleaned.find(',', start);
        if (end == std::string::npos) end = cleaned.size();
        std::string_view part(cleaned.data() + start, end - start);
        while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.remove_suffix(1);
        // std::from_chars takes a minus sign but no plus, so "+1.5" parses only without it.
        if (!part.empty() && part.front() == '+') part.remove_prefix(1);
        auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), out[i]);
        // The ptr test refuses leftovers: "1.5x" stops at the x and raises.
        if (part.empty() || ec != std::errc() || ptr != part.data() + part.size())
            throw std::invalid_argument(
                fmt::format("Failed to read a {} from '{}': part {} is not a number.", what, str, i + 1));
        start = end + 1;
    }
    return out;
}

}  // namespace

std::string& StringHelper::ClearBuilder() {
    StrBuilder.clear();
    return StrBuilder;
}

std::string& StringHelper::StringAppend(std::string_view a) {
    StrBuilder.append(a);
    return StrBuilder;
}

std::string StringHelper::Vector3ToString(const glm::vec3& v) {
    ClearBuilder();
    fmt::format_to(std::back_inserter(StrBuilder), "({:.4f},{:.4f},{:.4f})", v.x, v.y, v.z);
    return StrBuilder;
}

std::string StringHelper::QuaternionToString(const glm::quat& q) {
    ClearBuilder();
    fmt::format_to(std::back_inserter(StrBuilder), "({:.4f},{:.4f},{:.4f},{:.4f})", q.x, q.y, q.z, q.w);
    return StrBuilder;
}

glm::vec3 StringHelper::StringToVector3(std::string_view str) {
    auto c = ParseComponents<3>(str, "vector");
    return {c[0], c[1], c[2]};
}

glm::quat StringHelper::StringToQuaternion(std::string_view str) {
    auto c = ParseComponents<4>(str, "rotation");
    return glm::quat(c[3], c[0], c[1], c[2]);  // glm takes w first
}
