#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ui/StyleInfo.h"

namespace FrameWork {

// The authoring list of named label styles, read once from its data asset
// through the resource facade.
class UILabelStyle {
public:
    static constexpr const char* AssetPath = "art/ui/prefab/UILabelTemplate/UILabelStyle.asset";

    // Read at the first call, also when the asset is missing (then empty).
    static UILabelStyle& Instance();
    // For a fresh host.
    static void DropInstance();

    // The first entry of exactly that name, or null.
    const StyleInfo* GetStyleInfo(const std::string& styleName) const;
    // Every entry for an empty keyword, else the entries with a non-empty
    // name containing the keyword in any case, in list order.
    std::vector<const StyleInfo*> SearchStyles(const std::string& keyword) const;

    std::vector<StyleInfo> styleInfo;
};

}  // namespace FrameWork
