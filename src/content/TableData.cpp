/*
 * Turns a cell's value into text and empties its lists, choosing the code by the type the variant
 * holds.
 */
#include "content/TableData.h"

#include <fmt/format.h>

namespace FrameWork {

namespace {

std::string Text(int32_t v) {
    return std::to_string(v);
}
std::string Text(int64_t v) {
    return std::to_string(v);
}
std::string Text(float v) {
    return fmt::format("{}", v);
}
std::string Text(double v) {
    return fmt::format("{}", v);
}
std::string Text(bool v) {
    return v ? "True" : "False";
}
std::string Text(const std::string& v) {
    return v;
}

template <class T>
std::string Text(const std::vector<T>& list) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out.push_back('|');
        // An element of a vector<bool> is a proxy object; the cast makes it a real bool, so that
        // Text(bool) is chosen.
        out += Text(static_cast<T>(list[i]));
    }
    return out;
}

}  // namespace

std::string TableData::ToString() const {
    return std::visit([](const auto& held) { return Text(held); }, value);
}

void TableData::Dispose() {
    std::visit(
        [](auto& held) {
            using T = std::decay_t<decltype(held)>;
            // Numbers and strings keep their value. A list is emptied, and the variant goes on
            // holding the same type.
            if constexpr (!std::is_arithmetic_v<T> && !std::is_same_v<T, std::string>) held.clear();
        },
        value);
}

}  // namespace FrameWork
