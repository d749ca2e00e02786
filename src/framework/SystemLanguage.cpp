/*
 * Converts between language codes and names through a single table in which an entry's position is
 * its code. One direction searches the table for the text and returns the position, the other
 * checks the code's range and indexes directly, so both depend on the table and the enum having
 * the same order.
 */
#include "framework/SystemLanguage.h"

#include <array>
#include <string>

namespace Lumara {

namespace {

// Keep this in step with the enum: "English" stands at position 10 because its code is 10. An
// entry added or moved in only one of them shifts the meaning of those after it. The size of 43
// covers codes 0 to 42; with fewer names than that the code still compiles and the tail holds
// empty texts.
constexpr std::array<std::string_view, 43> kNames{"Afrikaans",
                                                  "Arabic",
                                                  "Basque",
                                                  "Belarusian",
                                                  "Bulgarian",
                                                  "Catalan",
                                                  "Chinese",
                                                  "Czech",
                                                  "Danish",
                                                  "Dutch",
                                                  "English",
                                                  "Estonian",
                                                  "Faroese",
                                                  "Finnish",
                                                  "French",
                                                  "German",
                                                  "Greek",
                                                  "Hebrew",
                                                  "Hungarian",
                                                  "Icelandic",
                                                  "Indonesian",
                                                  "Italian",
                                                  "Japanese",
                                                  "Korean",
                                                  "Latvian",
                                                  "Lithuanian",
                                                  "Norwegian",
                                                  "Polish",
                                                  "Portuguese",
                                                  "Romanian",
                                                  "Russian",
                                                  "SerboCroatian",
                                                  "Slovak",
                                                  "Slovenian",
                                                  "Spanish",
                                                  "Swedish",
                                                  "Thai",
                                                  "Turkish",
                                                  "Ukrainian",
                                                  "Vietnamese",
                                                  "ChineseSimplified",
                                                  "ChineseTraditional",
                                                  "Unknown"};

}  // namespace

// The match is exact and case-sensitive, so "French" gives 14 while "french" falls through to
// Unknown. The name "Unknown" is itself in the table, so a caller cannot tell it from a miss.
SystemLanguage SystemLanguageFromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<SystemLanguage>(i);
    return SystemLanguage::Unknown;
}

std::string SystemLanguageName(SystemLanguage language) {
    const auto index = static_cast<int32_t>(language);
    // The enum can hold any int32_t, so the range is checked before indexing. A value of 43 comes
    // back as "43", which SystemLanguageFromName does not turn back into a code but into Unknown.
    if (index < 0 || static_cast<size_t>(index) >= kNames.size()) return std::to_string(index);
    return std::string(kNames[static_cast<size_t>(index)]);
}

}  // namespace Lumara
