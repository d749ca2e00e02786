#pragma once
#include <memory>
#include <string>

namespace FrameWork {

class UILableTemplate;

// One named style of the authoring style list with its templates.
struct StyleInfo {
    std::string StyleName;
    std::shared_ptr<UILableTemplate> ChineseStyle;
    std::shared_ptr<UILableTemplate> EnglishStyle;
};

}  // namespace FrameWork
