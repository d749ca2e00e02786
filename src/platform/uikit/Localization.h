#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace uikit {

// The process-wide localisation dictionary: key -> one text per known
// language. Setting a language loads it (through the load seam when that
// takes it, else from the built-in text asset "Localization") and announces
// the change to every localisable component under the UI roots.
class Localization {
public:
    using Dictionary = std::unordered_map<std::string, std::vector<std::string>>;
    // Asked first whenever a language is loaded, with (language, merge); true
    // means the seam loaded it (it may have replaced the dictionary, the
    // known languages, the index and the set flag) and the built-in loader
    // does not run.
    static std::function<bool(const std::string& language, bool merge)> loadSeam;

    static const Dictionary& dictionary();
    static void SetDictionary(Dictionary dictionary);
    static const std::vector<std::string>& knownLanguages();
    static void SetKnownLanguages(std::vector<std::string> languages);
    // The column of the current language in every entry, -1 when none.
    static int languageIndex();
    static void SetLanguageIndex(int index);
    // Raised once a dictionary has been loaded.
    static bool localizationHasBeenSet();
    static void SetLocalizationHasBeenSet(bool set);

    static const std::string& language();
    // Loads the language and announces it; the current language again
    // changes nothing. An empty name throws std::invalid_argument and
    // changes nothing; a bad dictionary asset throws std::runtime_error and
    // keeps the previous dictionary and language.
    static void SetLanguage(const std::string& language);
    // Loads the language without announcing: the seam first, then the
    // built-in asset (merged into the dictionary when `merge`).
    static void LoadLanguage(const std::string& language, bool merge = false);
    // Reads the current language again from its source and announces.
    static void Reload();

    // Parses "KEY,<language>,..." rows. With `merge` the rows join the
    // dictionary (new languages are appended), otherwise they replace it.
    // Throws std::runtime_error naming the row on a header without "KEY" or
    // a row with more cells than the header, and then changes nothing.
    static void LoadCSV(std::string_view text, bool merge);

    // The current language's text of `key`; the key itself when missing.
    static std::string Get(const std::string& key);
    // The same text without a copy, for callers that use it at once: it
    // lives until the dictionary or `key` changes.
    static std::string_view GetView(const std::string& key);
    static bool Exists(const std::string& key);

    // Calls OnLocalize once on every enabled localisable component of the
    // active objects under the UI roots.
    static void Broadcast();

    // Forgets everything (the seam included); for a fresh host.
    static void Reset();
};

}  // namespace uikit
