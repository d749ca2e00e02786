/*
 * Keeps one process-wide list of style names, filled from a data asset the first time it is asked
 * for, and searches it by exact name or by keyword. Instance fills the pointer in Held and
 * DropInstance empties it, so the next Instance call reads the asset again. The searches return
 * pointers into styleInfo, valid only until that vector changes or the instance is dropped.
 */
#include "ui/UILabelStyle.h"

#include <algorithm>
#include <cctype>

#include "content/ResManager.h"
#include "platform/host/Asset.h"

namespace FrameWork {

namespace {

std::unique_ptr<UILabelStyle>& Held() {
    static std::unique_ptr<UILabelStyle> instance;
    return instance;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

UILabelStyle& UILabelStyle::Instance() {
    auto& held = Held();
    if (held) return *held;
    // Stored before the load, so a failed load is not tried again until DropInstance.
    held = std::make_unique<UILabelStyle>();
    ResManager* res = ResManager::Instance();
    const auto asset = res ? res->Load<host::DataAsset>(AssetPath) : nullptr;
    if (!asset) return *held;
    // Only the names are data; the templates belong to the authoring tools.
    const auto& data = asset->Data();
    if (const auto list = data.find("styleInfo"); list != data.end() && list->is_array())
        for (const auto& entry : *list) {
            StyleInfo info;
            if (const auto name = entry.find("StyleName"); name != entry.end() && name->is_string())
                info.StyleName = name->get<std::string>();
            held->styleInfo.push_back(std::move(info));
        }
    return *held;
}

void UILabelStyle::DropInstance() {
    Held().reset();
}

const StyleInfo* UILabelStyle::GetStyleInfo(const std::string& styleName) const {
    for (const auto& info : styleInfo)
        if (info.StyleName == styleName) return &info;
    return nullptr;
}

std::vector<const StyleInfo*> UILabelStyle::SearchStyles(const std::string& keyword) const {
    std::vector<const StyleInfo*> out;
    const std::string key = Lower(keyword);
    // Both sides are lowered, so "tit" finds "BigTitle"; an empty keyword also returns unnamed
    // entries.
    for (const auto& info : styleInfo)
        if (key.empty() || (!info.StyleName.empty() && Lower(info.StyleName).find(key) != std::string::npos))
            out.push_back(&info);
    return out;
}

}  // namespace FrameWork
