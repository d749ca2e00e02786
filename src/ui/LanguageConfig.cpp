/*
 * Keeps one process-wide registry of languages, their ids and their resolved fonts. An id has to
 * be added before the setters have an effect on it. Fonts are resolved on first request and then
 * served from the cache, so a path set after that request changes nothing until Clear.
 */
#include "ui/LanguageConfig.h"

#include <stdexcept>

#include "content/ResManager.h"
#include "platform/host/Host.h"

namespace FrameWork {

LanguageConfig::Registry& LanguageConfig::Data() {
    static Registry registry;
    return registry;
}

// The pointer leads into the vector, so it must not be kept across AddLanguage or Clear.
LanguageData* LanguageConfig::Find(int languageID) {
    for (auto& language : Data().languages)
        if (language.ID == languageID) return &language;
    return nullptr;
}

void LanguageConfig::AddLanguage(int languageID) {
    LanguageData fresh;
    fresh.ID = languageID;
    // Overwriting in place keeps the record's position, which decides the match in
    // GetIDFromLanguageType when two languages share a type.
    if (auto* known = Find(languageID))
        *known = fresh;
    else
        Data().languages.push_back(fresh);
    Data().ids.push_back(languageID);
}

void LanguageConfig::SetLanguageType(int languageID, const std::string& languageType) {
    if (auto* language = Find(languageID)) language->LanguageType = languageType;
}

void LanguageConfig::SetFontPath(int languageID, const std::string& fontPath) {
    if (auto* language = Find(languageID)) language->FontPath = fontPath;
}

void LanguageConfig::SetFontStyle(int languageID, int fontStyle) {
    if (auto* language = Find(languageID)) language->UIFontStyle = static_cast<host::FontStyle>(fontStyle);
}

host::FontStyle LanguageConfig::GetFontStyle(int languageID) {
    const auto* language = Find(languageID);
    return language ? language->UIFontStyle : host::FontStyle::Normal;
}

int LanguageConfig::GetIDFromLanguageType(const std::string& LanguageType) {
    for (const auto& language : Data().languages)
        if (language.LanguageType == LanguageType) return language.ID;
    return -1;
}

std::shared_ptr<host::FontAsset> LanguageConfig::GetFontByLanguage(int languageID) {
    auto& fonts = Data().fonts;
    // Checked before the language itself, so a cached font is returned without consulting its
    // record.
    if (auto it = fonts.find(languageID); it != fonts.end()) return it->second;
    const auto* language = Find(languageID);
    if (!language)
        throw std::out_of_range("Failed to get the font of language " + std::to_string(languageID) +
                                ": the key " + std::to_string(languageID) + " is not in the language map.");
    std::shared_ptr<host::FontAsset> font;
    if (language->FontPath.empty()) {
        font = host::Host::Current().GetBuiltinFont(BuiltinFontName);
    } else if (auto* res = ResManager::Instance()) {
        font = res->Load<host::FontAsset>(language->FontPath);
    }
    // Without a ResManager the font is null and is stored as such; later calls return that null
    // without trying again.
    fonts[languageID] = font;
    return font;
}

void LanguageConfig::Clear() {
    Data().languages.clear();
    Data().ids.clear();
    Data().fonts.clear();
}

}  // namespace FrameWork
