/*
 * Reads section ids out of map object names, accepting plain decimal digits only.
 */
#include "story/StoryMapNames.h"

#include <charconv>
#include <stdexcept>

namespace Lumara {

namespace {

bool ParseDecimal(std::string_view text, int32_t& out) {
    if (text.empty()) return false;
    // from_chars would take a leading minus; the map's names never carry one.
    for (char c : text)
        if (c < '0' || c > '9') return false;
    // Only digits get this far, so what can still fail is the size: "2147483648" does not fit and
    // returns false.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

int32_t ParseSectionName(const std::string& name) {
    int32_t id = 0;
    if (!ParseDecimal(name, id))
        throw std::invalid_argument("The section marker '" + name + "' is not named by a section id.");
    return id;
}

void ParseSectionPathName(const std::string& name, int32_t& from, int32_t& to) {
    // Splits at the first dash; in "3-7-9" the right part is "7-9", which fails the digit check.
    const auto dash = name.find('-');
    int32_t a = 0;
    int32_t b = 0;
    if (dash == std::string::npos || !ParseDecimal(std::string_view(name).substr(0, dash), a) ||
        !ParseDecimal(std::string_view(name).substr(dash + 1), b))
        throw std::invalid_argument("The section path '" + name + "' is not named '<from id>-<to id>'.");
    // Assigned after both parts parsed, so a throw leaves the caller's values untouched.
    from = a;
    to = b;
}

}  // namespace Lumara
