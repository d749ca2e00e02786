#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/LanguageData.h"

namespace FrameWork {

// The languages the scripts register at start, with each language's font
// and font style for the localised labels, and the fonts already resolved.
// Main thread only.
class LanguageConfig {
public:
    static constexpr const char* defaultFontpath = "art/ui/defaultfont/Default.TTF";
    static constexpr const char* BuiltinFontName = "Arial.ttf";

    // A fresh record under the id (in the place of an earlier one); the id is
    // appended to the id list even when it was there.
    static void AddLanguage(int languageID);
    // The setters ignore ids never added.
    static void SetLanguageType(int languageID, const std::string& languageType);
    static void SetFontPath(int languageID, const std::string& fontPath);
    static void SetFontStyle(int languageID, int fontStyle);
    // Normal for an id never added.
    static host::FontStyle GetFontStyle(int languageID);
    // The first registered id of that type, -1 when none.
    static int GetIDFromLanguageType(const std::string& LanguageType);
    // The cached font of the id, else its font resolved and cached, also
    // when it came back empty. Throws std::out_of_range naming the id when
    // it was never added.
    static std::shared_ptr<host::FontAsset> GetFontByLanguage(int languageID);
    static void Clear();

    static const std::vector<LanguageData>& mLaguageDataMap() { return Data().languages; }
    static const std::vector<int>& mIDs() { return Data().ids; }
    static const std::map<int, std::shared_ptr<host::FontAsset>>& mLanguageFontMap() { return Data().fonts; }

private:
    struct Registry {
        std::vector<LanguageData> languages;  // in insertion order
        std::vector<int> ids;
        std::map<int, std::shared_ptr<host::FontAsset>> fonts;
    };
    static Registry& Data();
    static LanguageData* Find(int languageID);
};

}  // namespace FrameWork
