// The web view's reading of a scheme URL into a message: scheme, path and
// percent-decoded arguments. Any text parses; the scheme comes out in lower
// case and the raw text is kept whole.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/webview/WebViewMessage.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string url(reinterpret_cast<const char*>(data), size);
    auto message = webview::WebViewMessage::Parse(url);
    Check(message.RawMessage == url);
    Check(message.Scheme.size() <= url.size());
    for (char c : message.Scheme) Check(!std::isupper(static_cast<unsigned char>(c)));
    for (const auto& [key, value] : message.Args) Check(key.size() + value.size() <= url.size());
    return 0;
}
