/*
 * Splits a URL by hand into scheme, path and arguments. Parse cuts the text at its separators
 * first and decodes the pieces afterwards, so an escaped "&" or "=" stays inside its value.
 */
#include "platform/webview/WebViewMessage.h"

#include <cctype>

namespace webview {

namespace {

// Gives -1 for a non-hex character, which Decode uses to spot a malformed escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A malformed escape stays as it is rather than failing the whole message.
std::string Decode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter "A"; the loop's own step passes the percent
            // sign and the added 2 the digits.
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

WebViewMessage WebViewMessage::Parse(const std::string& url) {
    WebViewMessage message;
    message.RawMessage = url;
    std::string rest = url;
    const size_t colon = url.find(':');
    const size_t firstSlash = url.find('/');
    // The colon must come before the first slash and not at the start, so "/a:b" and ":x" have no
    // scheme.
    if (colon != std::string::npos && colon > 0 && (firstSlash == std::string::npos || colon < firstSlash)) {
        for (size_t i = 0; i < colon; ++i)
            message.Scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
        rest = url.substr(colon + 1);
        if (rest.rfind("//", 0) == 0) rest.erase(0, 2);
    }
    // The fragment goes first, so a "?" inside it does not start the arguments.
    const size_t hash = rest.find('#');
    if (hash != std::string::npos) rest.erase(hash);
    const size_t query = rest.find('?');
    message.Path = Decode(rest.substr(0, query));
    if (query == std::string::npos) return message;
    const std::string args = rest.substr(query + 1);
    size_t start = 0;
    while (start <= args.size()) {
        size_t end = args.find('&', start);
        if (end == std::string::npos) end = args.size();
        const std::string pair = args.substr(start, end - start);
        if (!pair.empty()) {
            // Splits at the first "=", so "a=b=c" gives a the value "b=c"; a repeated key keeps
            // its last value.
            const size_t eq = pair.find('=');
            if (eq == std::string::npos)
                message.Args[Decode(pair)] = "";
            else
                message.Args[Decode(pair.substr(0, eq))] = Decode(pair.substr(eq + 1));
        }
        start = end + 1;
    }
    return message;
}

}  // namespace webview
