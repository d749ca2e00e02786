/*
 * Turns the markup in a broadcast text into plain text and fields. Time tags become formatted
 * local times, and the title block is cut out into title, kind and url while the text around it is
 * kept as the description. Both passes search forward for fixed markers and shrink a view over the
 * source, so marker order matters.
 */
#include "framework/BroadcastString.h"

#include <charconv>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>

#include <fmt/format.h>

namespace FrameWork {

namespace {

constexpr std::string_view kTimeTag = "<%t";
constexpr std::string_view kTitle = "*title[";
constexpr std::string_view kKind = "]*kind[";
constexpr std::string_view kUrl = "]*URL-";

// Decimal number with optional surrounding blanks and sign, as the server
// writes it; nullopt when it does not parse or overflows.
template <class T>
std::optional<T> ParseInteger(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // std::from_chars accepts a minus sign but no plus, so the plus is dropped here.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Requiring the whole text to be consumed rejects "12a", which would otherwise read as 12.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string FormatLocal(int64_t seconds) {
    // Beyond what a four-digit year can show the tag renders as nothing.
    constexpr int64_t kMin = -62135596800LL;  // 0001-01-01 00:00:00 UTC
    constexpr int64_t kMax = 253402300799LL;  // 9999-12-31 23:59:59 UTC
    if (seconds < kMin || seconds > kMax) return {};
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return {};
    // tm_year counts from 1900 and tm_mon from 0, so 125 and 0 give "2025-01". The year is checked
    // again because the zone offset can carry a moment near either limit into year 0 or 10000.
    int year = local.tm_year + 1900;
    if (year < 1 || year > 9999) return {};
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", year, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace

std::string BroadcastString::ReplaceTimeString(const std::string& source) {
    std::string out;
    std::string_view rest = source;
    for (;;) {
        auto tag = rest.find(kTimeTag);
        if (tag == std::string_view::npos) break;
        out.append(rest.substr(0, tag));
        rest.remove_prefix(tag + kTimeTag.size());
        auto close = rest.find('>');
        // With no '>' left, the text after the opening is still in rest and is appended below.
        if (close == std::string_view::npos) break;
        if (auto seconds = ParseInteger<int64_t>(rest.substr(0, close))) out += FormatLocal(*seconds);
        rest.remove_prefix(close + 1);
    }
    out.append(rest);
    return out;
}

bool BroadcastString::ReplaceUrlString(const std::string& text, std::string& desc, std::string& title,
                                       int& kind, std::string& url) {
    const std::string source = text;  // an output may alias the input
    desc.clear();
    title.clear();
    url.clear();
    kind = 0;
    auto start = source.find(kTitle);
    if (start == std::string::npos) {
        desc = source;
        return true;
    }
    std::string_view before(source.data(), start);
    std::string_view rest = std::string_view(source).substr(start + kTitle.size());
    // Every exit after the title marker goes through here, so desc is what stood before the block
    // plus whatever is still unread. "Hi*title[A]*kind[2]*URL-u*bye" gives title "A", kind 2, url
    // "u", desc "Hibye"; "Hi*title[A" gives false and desc "HiA".
    auto finish = [&](bool complete) {
        desc.assign(before);
        desc.append(rest);
        return complete;
    };

    auto endTitle = rest.find(kKind);
    if (endTitle == std::string_view::npos) return finish(false);
    title.assign(rest.substr(0, endTitle));
    rest.remove_prefix(endTitle + kKind.size());

    auto endKind = rest.find(kUrl);
    if (endKind == std::string_view::npos) return finish(false);
    // A kind that is no number counts as 0 and does not make the result false.
    kind = ParseInteger<int>(rest.substr(0, endKind)).value_or(0);
    rest.remove_prefix(endKind + kUrl.size());

    auto endUrl = rest.find('*');
    if (endUrl == std::string_view::npos) return finish(false);
    url.assign(rest.substr(0, endUrl));
    rest.remove_prefix(endUrl + 1);
    return finish(true);
}

}  // namespace FrameWork
