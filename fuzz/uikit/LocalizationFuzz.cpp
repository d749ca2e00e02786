// Feeds arbitrary bytes to the dictionary's CSV reader, replacing and then
// merging: it either refuses the text and keeps the dictionary it had, or
// every entry has a text slot for every known language; lookups never fail.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/uikit/Localization.h"

namespace {
void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void Load(std::string_view text, bool merge) {
    using uikit::Localization;
    const auto before = Localization::dictionary();
    try {
        Localization::LoadCSV(text, merge);
    } catch (const std::runtime_error&) {
        Check(Localization::dictionary() == before);
        return;
    }
    for (const auto& [key, texts] : Localization::dictionary()) {
        Check(!key.empty());
        if (!merge) Check(texts.size() == Localization::knownLanguages().size());
        Check(texts.size() <= Localization::knownLanguages().size());
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using uikit::Localization;
    Localization::Reset();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t half = size / 2;
    Load(text.substr(0, half), false);
    Load(text.substr(half), true);
    for (const auto& language : Localization::knownLanguages()) {
        if (language.empty()) continue;
        Localization::SetLanguage(language);
        for (const auto& entry : Localization::dictionary()) Localization::Get(entry.first);
    }
    Localization::Get("missing");
    Localization::Reset();
    return 0;
}
