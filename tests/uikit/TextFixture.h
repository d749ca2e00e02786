#pragma once
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/Host.h"
#include "platform/uikit/TextLayout.h"
#include "platform/uikit/TrueTypeFont.h"
#include "platform/uikit/UIFont.h"

namespace uikit::test {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The bitmap test font: native size 20, line height 20, advance 10 for
// ASCII, 20 for CJK and the emoji, 5 for the space.
inline std::shared_ptr<UIFont> TestFont() {
    static auto font = UIFont::Parse(
        "TestFont", ReadFile(std::string(LUMARA_SOURCE_DIR) + "/tests/uikit/data/TestFont.asset"));
    return font;
}

// Fresh text-engine state on the bitmap test font at its native size and an
// unbounded region.
class TextEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        TextLayout::Reset();
        TextLayout::settings.bitmapFont = TestFont();
        TextLayout::settings.fontSize = 20;
    }
    void TearDown() override { TextLayout::Reset(); }
    static void Region(float width, float height = 1000000.0f) {
        TextLayout::settings.regionWidth = width;
        TextLayout::settings.regionHeight = height;
    }
    host::Host m_host;
};

}  // namespace uikit::test
