/*
 * Keeps the loaded label parameter tables by language id behind one shared instance. Instance
 * creates and loads it on first use, Load reads the common table and then the current language's
 * through LoadLanguage, and GetParam passes a lookup to the matching table.
 */
#include "ui/UILabelParamLibrary.h"

#include <exception>

#include "framework/LMDebuger.h"
#include "platform/uikit/Localization.h"
#include "ui/LanguageConfig.h"

namespace FrameWork {

std::unique_ptr<UILabelParamLibrary> UILabelParamLibrary::mInstance;

UILabelParamLibrary& UILabelParamLibrary::Instance() {
    if (!mInstance) {
        // Stored before it loads, so a lookup during the load finds it
        // rather than starting a second load.
        mInstance = std::make_unique<UILabelParamLibrary>();
        mInstance->Load();
    }
    return *mInstance;
}

void UILabelParamLibrary::DropInstance() {
    // References obtained from Instance dangle after this, while parameters held by shared pointer
    // live on.
    mInstance.reset();
}

std::string UILabelParamLibrary::TableName(int languageID) {
    return std::string(DataFileName) + "-" + std::to_string(languageID);
}

bool UILabelParamLibrary::LoadLanguage(int languageID) {
    const std::string name = TableName(languageID);
    auto config = std::make_shared<UILabelParamLanguageConfig>(languageID);
    try {
        config->Load(name);
    } catch (const std::exception& e) {
        LMDebuger::LogError("Failed to load the label parameters '" + name + "': " + e.what());
        return false;
    }
    // Reached only after a complete load, so a table that failed halfway never enters the map.
    mLocalizeParamMap[languageID] = std::move(config);
    return true;
}

void UILabelParamLibrary::Load() {
    mLocalizeParamMap.clear();
    // Without the common table the current language is not tried either, and the map stays empty.
    if (!LoadLanguage(CommonLanguageID)) return;
    LoadLanguage(LanguageConfig::GetIDFromLanguageType(uikit::Localization::language()));
}

std::shared_ptr<UILabelParam> UILabelParamLibrary::GetParam(int languageID,
                                                            const std::string& paramName) const {
    const auto it = mLocalizeParamMap.find(languageID);
    return it == mLocalizeParamMap.end() || !it->second ? nullptr : it->second->GetParam(paramName);
}

}  // namespace FrameWork
