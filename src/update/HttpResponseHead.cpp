/*
 * Builds up one response head from successive lines and answers questions about its length and
 * content range. A status line starts the head afresh, header lines fill the map under lower-case
 * names, and a blank line decides whether this response is the final one. Lookups lower the asked
 * name the same way, so both sides must keep using Lower.
 */
#include "update/HttpResponseHead.h"

#include <algorithm>
#include <cctype>

namespace FrameWork::HttpDownLoad {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trim(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    while (end > begin &&
           (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' || text[end - 1] == '\n'))
        --end;
    return std::string(text.substr(begin, end - begin));
}

}  // namespace

void HttpResponseHead::Feed(std::string_view line) {
    if (line.rfind("HTTP/", 0) == 0) {
        // Drops the headers of the earlier response, so a redirect's Location or Content-Length
        // cannot be taken for the final response's.
        m_headers.clear();
        m_status = 0;
        size_t space = line.find(' ');
        if (space != std::string_view::npos) {
            // A status code has three digits; a longer run is no status (and
            // must not overflow while it is read).
            long code = 0;
            size_t digits = 0;
            for (size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i, ++digits)
                if (digits < 4) code = code * 10 + (line[i] - '0');
            // "HTTP/1.1 404 Not Found" gives 404; a run such as 2000 counts four digits and gives
            // 0.
            m_status = digits <= 3 ? code : 0;
        }
        return;
    }
    if (Trim(line).empty()) {
        const bool interim = m_status >= 100 && m_status < 200;
        // A redirect with a target is followed; the final response comes next.
        const bool followed = m_status >= 300 && m_status < 400 && m_headers.count("location") != 0;
        if (!interim && !followed) m_final = true;
        return;
    }
    // Splits at the first colon, so a value such as a URL keeps its own colons. A repeated name
    // overwrites the earlier value.
    size_t colon = line.find(':');
    if (colon != std::string_view::npos)
        m_headers[Lower(std::string(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
}

std::optional<std::string> HttpResponseHead::Header(const std::string& name) const {
    auto it = m_headers.find(Lower(name));
    if (it == m_headers.end()) return std::nullopt;
    return it->second;
}

int64_t HttpResponseHead::DeclaredLength() const {
    auto value = Header("content-length");
    // Eighteen digits fit in an int64_t, so the loop below needs no overflow check.
    if (!value || value->empty() || value->size() > 18) return -1;
    int64_t length = 0;
    for (char c : *value) {
        if (c < '0' || c > '9') return -1;
        length = length * 10 + (c - '0');
    }
    return length;
}

bool ContentRangeMatches(const std::optional<std::string>& header, int64_t first, int64_t last) {
    if (!header) return false;
    // The closing slash makes the last position exact: a wanted 0-99 does not match "bytes
    // 0-999/5000". Something must also follow the slash.
    const std::string expected = "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/";
    return header->rfind(expected, 0) == 0 && header->size() > expected.size();
}

bool ContentRangeStartsAt(const std::optional<std::string>& header, int64_t offset) {
    return header && header->rfind("bytes " + std::to_string(offset) + "-", 0) == 0;
}

}  // namespace FrameWork::HttpDownLoad
