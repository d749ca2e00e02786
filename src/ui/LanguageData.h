#pragma once
#include <string>

#include "platform/host/FontAsset.h"

namespace FrameWork {

// One language as the scripts registered it.
struct LanguageData {
    int ID = 0;
    // The toolkit's localisation language name, compared exactly.
    std::string LanguageType;
    // Empty for the built-in font.
    std::string FontPath;
    host::FontStyle UIFontStyle = host::FontStyle::Normal;
};

}  // namespace FrameWork
