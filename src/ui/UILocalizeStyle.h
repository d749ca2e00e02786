#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/host/Component.h"
#include "ui/LocalizeStyleParams.h"

namespace uikit {
class UILabel;
}

namespace FrameWork {

class UILableTemplate;

// A label's look per language while a window is authored: a template per
// language and, for Chinese and English, an override record. The running
// game only destroys it.
class UILocalizeStyle : public host::Component {
public:
    static constexpr const char* Chinese = "ChineseSimplified";
    static constexpr const char* English = "English";

    std::string StylaName;
    bool OverrideChinese = false;
    std::shared_ptr<LocalizeStyleParams> OverridedChineseStyle;
    bool OverrideEnglish = false;
    std::shared_ptr<LocalizeStyleParams> OverridedEnglishStyle;
    std::shared_ptr<UILableTemplate> ChineseStyle;
    std::shared_ptr<UILableTemplate> EnglishStyle;

    // Both maps made anew, with the flagged Chinese and English overrides.
    void InitStyleMap();
    void SetLangueStyle(const std::string& language, std::shared_ptr<UILableTemplate> tmpl);
    // Nothing unless a template is registered for the language.
    void SelectLanguage(const std::string& language);
    void CreateOverridedChineseStyle();
    void CreateOverridedEnglishStyle();
    bool ExistStyle(const std::string& language) const;
    void EditorInit();

    const std::string& CurrentLanguage() const { return mCurrentLanguage; }
    const std::map<std::string, std::shared_ptr<UILableTemplate>>& StyleMap() const { return mStyleMap; }
    const std::map<std::string, std::shared_ptr<LocalizeStyleParams>>& OverridedStyleMap() const {
        return mOverridedStyleMap;
    }

    void OnDestroy() override;

private:
    // The override record of the language, made and filled when absent.
    void CreateOverrided(const std::string& language, std::shared_ptr<LocalizeStyleParams>& slot);
    std::shared_ptr<uikit::UILabel> OwnLabel();

    std::string mCurrentLanguage;
    std::weak_ptr<uikit::UILabel> mLabel;
    std::map<std::string, std::shared_ptr<UILableTemplate>> mStyleMap;
    std::map<std::string, std::shared_ptr<LocalizeStyleParams>> mOverridedStyleMap;
    std::shared_ptr<UILableTemplate> mCurrentStyle;
};

}  // namespace FrameWork
