/*
 * Dresses an object's label for the current language. Creation and language announcements reach
 * OnLocalize, which resolves the language id and, if automatic, calls Apply; SelectLanguage enters
 * Apply with a given id. Apply picks a parameter name from the common setting or the per-language
 * list, looks it up in UILabelParamLibrary, pastes it and then lays the language's font and style
 * over it. ReadFields fills these settings from template data and WriteFields returns them.
 */
#include "ui/UILocalizeLabel.h"

#include <algorithm>
#include <exception>

#include "framework/LMDebuger.h"
#include "platform/host/SceneObject.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/UILabel.h"
#include "ui/LanguageConfig.h"
#include "ui/UILabelParamLibrary.h"

namespace FrameWork {

namespace {

// An id the scripts never registered has no font of its own: the label
// keeps its font rather than the lookup failing after the paste.
std::shared_ptr<host::FontAsset> LanguageFont(int languageID) {
    const auto& languages = LanguageConfig::mLaguageDataMap();
    const bool known = std::any_of(languages.begin(), languages.end(),
                                   [languageID](const LanguageData& d) { return d.ID == languageID; });
    return known ? LanguageConfig::GetFontByLanguage(languageID) : nullptr;
}

}  // namespace

std::shared_ptr<uikit::UILabel> UILocalizeLabel::Label() const {
    return Object() ? Object()->GetComponent<uikit::UILabel>() : nullptr;
}

void UILocalizeLabel::TakeLanguageLook(uikit::UILabel& label) const {
    if (auto font = LanguageFont(mCurrentLanguageID)) label.SetTrueTypeFont(std::move(font));
    // Runs even when no font was resolved; only the font is skipped for an unregistered id.
    label.SetFontStyle(static_cast<int>(LanguageConfig::GetFontStyle(mCurrentLanguageID)));
}

void UILocalizeLabel::OnCreate() {
    OnLocalize();
}

void UILocalizeLabel::OnLocalize() {
    // Taken before the flag is checked, so a label with mAutoLocalize off still knows the language
    // for a later Apply or SelectFromLib.
    mCurrentLanguageID = LanguageConfig::GetIDFromLanguageType(uikit::Localization::language());
    if (!mAutoLocalize) return;
    try {
        Apply();
    } catch (const std::exception& e) {
        // A value the label rejects (a font size below 1, say) must not keep
        // the announcement from the labels after this one.
        LMDebuger::LogError(std::string("UILocalizeLabel: ") + e.what());
    }
}

void UILocalizeLabel::Apply() {
    const auto label = Label();
    if (!label) return;
    auto& library = UILabelParamLibrary::Instance();
    if (mCommonMode) {
        // A name the library lacks is passed over without a message; the label keeps its values
        // and still gets the language look below.
        if (auto param = library.GetParam(UILabelParamLibrary::CommonLanguageID, mCommonParamName))
            param->PasteTo(*label);
    } else if (const auto* entry = GetLanguageParam(mCurrentLanguageID)) {
        if (auto param = library.GetParam(mCurrentLanguageID, entry->ParamName)) param->PasteTo(*label);
    } else {
        LMDebuger::LogWarning("languageParam is null");
    }
    // Must follow the paste, or the parameter could overwrite the language's font and style.
    TakeLanguageLook(*label);
}

// Works with mAutoLocalize off too, and lets exceptions from Apply through to the caller, unlike
// OnLocalize. The id holds until the next announcement.
void UILocalizeLabel::SelectLanguage(int languageID) {
    mCurrentLanguageID = languageID;
    Apply();
}

void UILocalizeLabel::UpdateLanguageStyle(int languageID, const std::string& paramName) {
    const auto it =
        std::find_if(mLanguageParams.begin(), mLanguageParams.end(),
                     [languageID](const UILabelLanguageParam& p) { return p.LanguageID == languageID; });
    if (it != mLanguageParams.end())
        it->ParamName = paramName;
    else
        mLanguageParams.push_back({languageID, paramName});
}

const UILabelLanguageParam* UILocalizeLabel::GetLanguageParam(int languageID) const {
    const auto it =
        std::find_if(mLanguageParams.begin(), mLanguageParams.end(),
                     [languageID](const UILabelLanguageParam& p) { return p.LanguageID == languageID; });
    // Points into mLanguageParams, so it must not be kept across a call that adds to or refills
    // that list.
    return it == mLanguageParams.end() ? nullptr : &*it;
}

void UILocalizeLabel::SelectFromLib(const std::string& paramName, bool isCommon) {
    const auto label = Label();
    if (!label) return;
    const int id = isCommon ? UILabelParamLibrary::CommonLanguageID : mCurrentLanguageID;
    const auto param = UILabelParamLibrary::Instance().GetParam(id, paramName);
    // Unlike in Apply, a missing parameter leaves the label wholly untouched, font and style
    // included.
    if (!param) return;
    param->PasteTo(*label);
    TakeLanguageLook(*label);
}

void UILocalizeLabel::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    // A list in the data replaces the current one, while an absent or mistyped field leaves it as
    // it was.
    if (auto it = fields.find("mLanguageParams"); it != fields.end() && it->is_array()) {
        mLanguageParams.clear();
        for (const auto& entry : *it) {
            if (!entry.is_object()) continue;
            UILabelLanguageParam param;
            // A missing or mistyped member keeps its default, and the entry is still added.
            if (auto id = entry.find("LanguageID"); id != entry.end() && id->is_number_integer())
                param.LanguageID = id->get<int>();
            if (auto name = entry.find("ParamName"); name != entry.end() && name->is_string())
                param.ParamName = name->get<std::string>();
            mLanguageParams.push_back(std::move(param));
        }
    }
    if (auto it = fields.find("mCommonMode"); it != fields.end() && it->is_boolean())
        mCommonMode = it->get<bool>();
    if (auto it = fields.find("mCommonParamName"); it != fields.end() && it->is_string())
        mCommonParamName = it->get<std::string>();
    if (auto it = fields.find("mAutoLocalize"); it != fields.end() && it->is_boolean())
        mAutoLocalize = it->get<bool>();
}

nlohmann::json UILocalizeLabel::WriteFields() const {
    // Uses the names and types ReadFields expects, so the result reads back to the same settings.
    nlohmann::json params = nlohmann::json::array();
    for (const auto& p : mLanguageParams)
        params.push_back({{"LanguageID", p.LanguageID}, {"ParamName", p.ParamName}});
    return {{"mLanguageParams", params},
            {"mCommonMode", mCommonMode},
            {"mCommonParamName", mCommonParamName},
            {"mAutoLocalize", mAutoLocalize}};
}

}  // namespace FrameWork
