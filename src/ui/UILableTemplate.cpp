/*
 * Copies the look of a template label onto other labels and holds the static registries in which
 * templates are looked up. The map holds its templates weakly, so registering one does not keep it
 * alive and each lookup has to lock the entry. Replace finds the label on the template's own
 * object and hands it to ReplaceStyle, which does the copying.
 */
#include "ui/UILableTemplate.h"

#include "content/CSVLoader.h"
#include "platform/host/SceneObject.h"
#include "platform/uikit/UILabel.h"

namespace FrameWork {

std::map<std::string, std::weak_ptr<UILableTemplate>> UILableTemplate::mTemplateMap;
std::vector<std::string> UILableTemplate::mTemplateNames;
std::shared_ptr<Table> UILableTemplate::mDataTabel;
std::vector<StyleInfoData> UILableTemplate::mStyleInfos;
std::string UILableTemplate::mTemplateFolder;
std::vector<std::string> UILableTemplate::mTemplateFolders;
std::vector<std::string> UILableTemplate::mUIPrefabFolders;

void UILableTemplate::LoadData() {
    // A null result is not remembered: the next call loads again.
    if (!mDataTabel) mDataTabel = CSVLoader::LoadTable("txtstyle");
}

// Null means either an unknown name or a template that has since been released; the stale entry
// stays in the map.
std::shared_ptr<UILableTemplate> UILableTemplate::GetTemplate(const std::string& name) {
    const auto it = mTemplateMap.find(name);
    return it == mTemplateMap.end() ? nullptr : it->second.lock();
}

std::string UILableTemplate::GetDicKeyByValue(const UILableTemplate* tmpl) {
    // The map is ordered by name, so a template registered as "B" and "A" gives "A".
    for (const auto& [name, held] : mTemplateMap)
        if (held.lock().get() == tmpl) return name;
    return "";
}

void UILableTemplate::ReplaceStyle(const uikit::UILabel& src, uikit::UILabel& target) {
    target.SetBitmapFont(src.bitmapFont());
    target.SetTrueTypeFont(src.trueTypeFont());
    target.SetFontSize(src.fontSize());
    target.SetFontStyle(static_cast<int>(src.fontStyle()));
    target.SetApplyGradient(src.applyGradient());
    target.SetGradientTop(src.gradientTop());
    target.SetGradientBottom(src.gradientBottom());
    target.SetEffectStyle(static_cast<int>(src.effectStyle()));
    target.SetEffectColor(src.effectColor());
    target.SetEffectDistance(src.effectDistance());
    target.SetSpacingX(src.spacingX());
    target.SetSpacingY(src.spacingY());
    target.SetUseFloatSpacing(src.useFloatSpacing());
    target.SetFloatSpacingX(src.floatSpacingX());
    target.SetFloatSpacingY(src.floatSpacingY());
    target.SetColor(src.Color());
}

std::shared_ptr<uikit::UILabel> UILableTemplate::Label() const {
    return Object() ? Object()->GetComponent<uikit::UILabel>() : nullptr;
}

void UILableTemplate::Replace(uikit::UILabel& target) const {
    if (const auto label = Label()) ReplaceStyle(*label, target);
}

}  // namespace FrameWork
