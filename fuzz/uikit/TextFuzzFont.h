#pragma once
#include <memory>

#include "platform/uikit/UIFont.h"

namespace fuzzkit {

inline void TextCheck(bool condition) {
    if (!condition) __builtin_trap();
}

// A small bitmap font for the text fuzz targets: the space, 'a', '.', one
// CJK character, the ideographic full stop and closing corner bracket the
// punctuation-aware wrapper looks ahead for, and the symbol ":)".
inline std::shared_ptr<uikit::UIFont> TextFuzzFont() {
    static auto font = uikit::UIFont::Parse(
        "fuzz", R"J({"size":10,"lineHeight":10,"atlasWidth":64,"atlasHeight":64,"glyphs":[)J"
                R"J({"id":32,"x":0,"y":0,"width":0,"height":0,"advance":3},)J"
                R"J({"id":97,"x":0,"y":0,"width":5,"height":10,"advance":5},)J"
                R"J({"id":46,"x":5,"y":0,"width":5,"height":10,"advance":5},)J"
                R"J({"id":12290,"x":5,"y":0,"width":10,"height":10,"advance":10},)J"
                R"J({"id":12301,"x":5,"y":0,"width":10,"height":10,"advance":10},)J"
                R"J({"id":20320,"x":10,"y":0,"width":10,"height":10,"advance":10}],)J"
                R"J("symbols":[{"sequence":":)","x":20,"y":0,"width":10,"height":10,"advance":10}]})J");
    return font;
}

}  // namespace fuzzkit
