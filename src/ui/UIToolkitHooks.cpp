/*
 * Plugs the game's sound manager, CSV tables and language setting into the UI toolkit's static
 * hooks. Install only stores the functions; their work happens when the toolkit later calls them.
 * LoadCSVWithLanguage reads and converts the whole table first and touches the shared Localization
 * state last, in one run of setters.
 */
#include "ui/UIToolkitHooks.h"

#include <algorithm>
#include <any>
#include <cctype>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <stdexcept>
#include <utility>

#include "content/CSVLoader.h"
#include "framework/AppConst.h"
#include "framework/CommonCShaperCallFun.h"
#include "framework/LMDebuger.h"
#include "platform/host/Host.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/UIButtonSound.h"
#include "platform/uikit/UIEventScriptHooks.h"
#include "platform/uikit/UILabel.h"
#include "script/LuaManager.h"
#include "sound/SoundManager.h"

namespace FrameWork {

namespace {

std::string Lower(std::string text) {
    // std::tolower is undefined for a negative char, so each byte goes in as an unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void PlayButtonSound(uikit::UIButtonSound& button) {
    // Id 0 stands for no sound, and without a sound manager the button stays silent instead of
    // failing.
    if (button.soundID == 0) return;
    if (auto* sound = SoundManager::Instance()) sound->PlayEffect(button.soundID, nullptr);
}

}  // namespace

void UIToolkitHooks::Install() {
    uikit::UIButtonSound::SetPlaySeam(&PlayButtonSound);
    uikit::Localization::loadSeam = &LoadCSVWithLanguage;
    // Reads AppConst::language at each call, so a later language change needs no second Install.
    uikit::UILabel::currentLanguage = [] { return static_cast<int>(AppConst::language); };
}

void UIToolkitHooks::HookLuaDispose(LuaManager& lua) {
    lua.RegisterMsg(LuaManager::MSG_LuaDispos, std::make_shared<CommonCShaperCallFun>([](const std::any&) {
                        uikit::UIEventScriptHooks::Clear();
                    }));
}

bool UIToolkitHooks::LoadCSVWithLanguage(const std::string& language, bool merge) {
    using uikit::Localization;
    // A merge with no known languages still loads here, since there is nothing yet to add to.
    if (merge && !Localization::knownLanguages().empty()) return false;
    auto* hostPtr = host::Host::CurrentOrNull();
    // Appended rather than added to a literal, which g++ 12 misreads at -O3.
    std::string frame = "Load Dic Frame:";
    frame += std::to_string(hostPtr ? hostPtr->Time().frameCount : 0);
    LMDebuger::Log(frame);
    std::string table = "dictionary_";
    table += Lower(language);
    const auto failed = [&table](const std::string& why) {
        std::string message = "Failed to load the dictionary '";
        message += table;
        message += "': ";
        message += why;
        return std::runtime_error(message);
    };
    std::optional<LocalDataManager::Dictionary> read;
    try {
        read = CSVLoader::LoadDic(table);
    } catch (const std::exception& error) {
        throw failed(error.what());
    }
    if (!read) throw failed("no data tables.");
    Localization::Dictionary dictionary;
    dictionary.reserve(read->size());
    // One text per key, because one language is known: index 0 below picks that single element.
    for (auto& [key, text] : *read) dictionary.emplace(key, std::vector<std::string>{std::move(text)});
    // Both failure throws come before this first setter, which is what keeps the previous
    // dictionary in use after a failed load.
    Localization::SetDictionary(std::move(dictionary));
    Localization::SetKnownLanguages({language});
    Localization::SetLanguageIndex(0);
    Localization::SetLocalizationHasBeenSet(true);
    return true;
}

}  // namespace FrameWork
