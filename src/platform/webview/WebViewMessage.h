#pragma once
#include <map>
#include <string>

namespace webview {

// A navigation to a registered URL scheme, handed to the game instead of
// being loaded: "vyq://close?id=3&name=a%20b" gives the scheme "vyq", the
// path "close" and the arguments {id: "3", name: "a b"}.
struct WebViewMessage {
    std::string RawMessage;
    // In lower case; empty when the text has no "scheme:".
    std::string Scheme;
    std::string Path;
    // Percent-decoded; a key without "=" maps to the empty text.
    std::map<std::string, std::string> Args;

    static WebViewMessage Parse(const std::string& url);
};

}  // namespace webview
