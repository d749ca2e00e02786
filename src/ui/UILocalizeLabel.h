#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/host/Component.h"
#include "platform/uikit/ILocalize.h"
#include "ui/UILabelLanguageParam.h"
#include "ui/UILabelParam.h"

namespace uikit {
class UILabel;
}

namespace FrameWork {

// The authoring tools' record of one language's choice.
struct UILocalizeLabelParam {
    int LanguageID = 0;
    std::string LanguageName;
    std::shared_ptr<UILabelParam> Param;
};

// Gives the label of its object the look of a named label parameter, the
// font and the font style of the toolkit's current language, when it is
// created and on every language announcement. Either one common parameter
// for every language or one parameter name per language id.
// Template fields: "mLanguageParams" (a list of {"LanguageID", "ParamName"}),
// "mCommonMode", "mCommonParamName", "mAutoLocalize".
class UILocalizeLabel : public host::Component, public uikit::ILocalize {
public:
    std::vector<UILabelLanguageParam> mLanguageParams;

    bool CommonMode() const { return mCommonMode; }
    void CommonMode(bool value) { mCommonMode = value; }
    const std::string& CommonParamName() const { return mCommonParamName; }
    void CommonParamName(std::string value) { mCommonParamName = std::move(value); }
    bool AutoLocalize() const { return mAutoLocalize; }
    void AutoLocalize(bool value) { mAutoLocalize = value; }
    int CurrentLanguageID() const { return mCurrentLanguageID; }
    int CurrentParamID() const { return mCurrentParamID; }
    const std::string& CurrentLanguage() const { return mCurrentLanguage; }

    // Takes the current language's id (-1 when no registered language has
    // the toolkit's language name) and, with AutoLocalize, applies. A
    // failure is logged and stays here, so an announcement reaches every
    // label.
    void OnLocalize() override;
    // Pastes the chosen parameter (when the library has it), then sets the
    // language's font (when one was resolved) and its font style.
    void Apply();
    void SelectLanguage(int languageID);
    // Sets the parameter name of that language's entry, adding one when the
    // language has none.
    void UpdateLanguageStyle(int languageID, const std::string& paramName);
    // The first entry of that language, or null.
    const UILabelLanguageParam* GetLanguageParam(int languageID) const;
    // Pastes the named parameter of the common table (`isCommon`) or of the
    // current language's, with the language's font and style; nothing when
    // the library lacks it.
    void SelectFromLib(const std::string& paramName, bool isCommon);

    void OnCreate() override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

    // Authoring data; never consulted at run time.
    std::shared_ptr<UILabelParam> mParam;
    std::vector<UILocalizeLabelParam> mParams;
    std::string Path;
    std::string Hash;

private:
    std::shared_ptr<uikit::UILabel> Label() const;
    void TakeLanguageLook(uikit::UILabel& label) const;

    bool mCommonMode = true;
    std::string mCommonParamName;
    bool mAutoLocalize = true;
    int mCurrentLanguageID = 1;
    int mCurrentParamID = 0;
    std::string mCurrentLanguage = "English";
};

}  // namespace FrameWork
