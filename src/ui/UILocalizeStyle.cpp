/*
 * Switches a label between per-language templates, with optional override records for two
 * languages. InitStyleMap comes first, then SetLangueStyle for each language, then SelectLanguage,
 * which copies either the plain template or the override's version of it onto the object's label.
 * The label is remembered weakly, so it is looked up again once it has gone.
 */
#include "ui/UILocalizeStyle.h"

#include "platform/host/SceneObject.h"
#include "platform/uikit/UILabel.h"
#include "ui/UILableTemplate.h"

namespace FrameWork {

std::shared_ptr<uikit::UILabel> UILocalizeStyle::OwnLabel() {
    auto label = mLabel.lock();
    if (!label && Object()) {
        label = Object()->GetComponent<uikit::UILabel>();
        mLabel = label;
    }
    return label;
}

// Empties the template map too, so SetLangueStyle has to be called again before SelectLanguage
// finds anything.
void UILocalizeStyle::InitStyleMap() {
    mStyleMap.clear();
    mOverridedStyleMap.clear();
    if (OverrideChinese && OverridedChineseStyle) mOverridedStyleMap[Chinese] = OverridedChineseStyle;
    if (OverrideEnglish && OverridedEnglishStyle) mOverridedStyleMap[English] = OverridedEnglishStyle;
}

void UILocalizeStyle::SetLangueStyle(const std::string& language, std::shared_ptr<UILableTemplate> tmpl) {
    mStyleMap[language] = std::move(tmpl);
}

void UILocalizeStyle::SelectLanguage(const std::string& language) {
    const auto it = mStyleMap.find(language);
    if (it == mStyleMap.end() || !it->second) return;
    // Recorded before the labels are checked, so the current language changes even when there is
    // nothing to copy to.
    mCurrentLanguage = language;
    mCurrentStyle = it->second;
    const auto label = OwnLabel();
    const auto templateLabel = mCurrentStyle->Label();
    if (!label || !templateLabel) return;
    const bool overridden =
        (language == Chinese && OverrideChinese) || (language == English && OverrideEnglish);
    const auto found = mOverridedStyleMap.find(language);
    // Flag and record are both needed: a record in the map with its flag off gives the plain
    // template look.
    if (overridden && found != mOverridedStyleMap.end() && found->second)
        found->second->Replace(*label, *templateLabel);
    else
        UILableTemplate::ReplaceStyle(*templateLabel, *label);
}

void UILocalizeStyle::CreateOverrided(const std::string& language,
                                      std::shared_ptr<LocalizeStyleParams>& slot) {
    // An existing record is left as it is and is not entered in the map here.
    if (slot) return;
    const auto it = mStyleMap.find(language);
    const auto label = it != mStyleMap.end() && it->second ? it->second->Label() : nullptr;
    slot = std::make_shared<LocalizeStyleParams>();
    if (label) slot->CopyFrom(transform(), *label);
    mOverridedStyleMap[language] = slot;
}

void UILocalizeStyle::CreateOverridedChineseStyle() {
    CreateOverrided(Chinese, OverridedChineseStyle);
}

void UILocalizeStyle::CreateOverridedEnglishStyle() {
    CreateOverrided(English, OverridedEnglishStyle);
}

// Tells of override records only, not of templates.
bool UILocalizeStyle::ExistStyle(const std::string& language) const {
    return mOverridedStyleMap.count(language) != 0;
}

void UILocalizeStyle::EditorInit() {
    mLabel.reset();
    OwnLabel();
}

void UILocalizeStyle::OnDestroy() {
    OverridedChineseStyle.reset();
    OverridedEnglishStyle.reset();
    mOverridedStyleMap.clear();
    mStyleMap.clear();
    mCurrentStyle.reset();
}

}  // namespace FrameWork
