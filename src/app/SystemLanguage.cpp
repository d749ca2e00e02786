/*
 * Turns the name of a language into its SystemLanguage code by searching a fixed table whose
 * positions serve as the enum values. The table and the enumeration, which comes in through the
 * header, therefore have to change together.
 */
#include "app/SystemLanguage.h"

#include <array>

namespace Lumara {

// The match is exact, case included: "English" gives its code, while "english" falls through to
// Unknown.
SystemLanguage SystemLanguageFromName(std::string_view name) {
    // The order carries meaning, because a name's position is cast to the enum: Afrikaans is 0,
    // English 10, ChineseSimplified 40 and Unknown 42. Inserting or sorting names would shift the
    // later ones onto other languages' codes without a compile error. The declared size has to
    // follow as well: more than 43 names do not compile, while fewer leave empty entries at the
    // end.
    static constexpr std::array<std::string_view, 43> kNames{"Afrikaans",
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
    // For "Arabic" the scan stops at i = 1 and returns the enum value 1.
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<SystemLanguage>(i);
    // A name without an entry is not reported as an error, so the caller cannot tell it from the
    // literal text "Unknown", which matches the last entry.
    return SystemLanguage::Unknown;
}

}  // namespace Lumara
