#pragma once
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/uikit/UIFont.h"

namespace benchsupport {

// The bitmap font of the toolkit's text tests.
inline std::shared_ptr<uikit::UIFont> TestFont() {
    std::ifstream in(std::string(LUMARA_SOURCE_DIR) + "/tests/uikit/data/TestFont.asset", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return uikit::UIFont::Parse("TestFont", bytes);
}

}  // namespace benchsupport
