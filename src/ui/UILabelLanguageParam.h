#pragma once
#include <string>

namespace FrameWork {

// A localised label's parameter name for one language id.
struct UILabelLanguageParam {
    int LanguageID = 0;
    std::string ParamName;
};

}  // namespace FrameWork
