#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace host {
class Texture;
}

namespace uikit {

// One character of a bitmap font: its rectangle in the atlas (pixels, from
// the atlas's top-left corner), where it sits against the pen (offsets from
// the line top), how far it moves the pen, and kerning against the character
// before it.
struct BitmapGlyph {
    int x = 0, y = 0, width = 0, height = 0;
    int offsetX = 0, offsetY = 0;
    int advance = 0;
    std::map<char32_t, int> kerning;  // previous character -> extra advance
};

// A sequence of characters drawn as one picture of the atlas (emoticons).
struct BitmapSymbol {
    std::u16string sequence;
    BitmapGlyph glyph;
};

// A bitmap font as a data asset (JSON): native size, line height, base,
// atlas size, glyphs, kerning and symbols, drawn from one atlas picture:
//   {"size": 20, "lineHeight": 20, "base": 16, "atlasWidth": 256,
//    "atlasHeight": 256, "atlas": "TestFont",
//    "glyphs": [{"id": 104, "x": 0, "y": 0, "width": 10, "height": 20,
//                "offsetX": 0, "offsetY": 0, "advance": 10,
//                "kerning": [[97, -1]]}],
//    "symbols": [{"sequence": ":)", "x": ..., "advance": 20}]}
class UIFont {
public:
    static constexpr int kMaxGlyphs = 65536;

    // Throws std::runtime_error naming the font when a field is missing or
    // out of range, or a glyph or symbol lies outside the atlas.
    static std::shared_ptr<UIFont> Parse(const std::string& name, const std::string& bytes);
    static std::shared_ptr<UIFont> FromJson(const std::string& name, const nlohmann::json& doc);

    const std::string& Name() const { return m_name; }
    int Size() const { return m_size; }
    int LineHeight() const { return m_lineHeight; }
    int Base() const { return m_base; }
    int AtlasWidth() const { return m_atlasWidth; }
    int AtlasHeight() const { return m_atlasHeight; }
    // Name of the atlas picture, for loaders that fetch it.
    const std::string& AtlasName() const { return m_atlasName; }
    const std::shared_ptr<host::Texture>& Atlas() const { return m_atlas; }
    // Throws std::invalid_argument when the picture's size is not the atlas
    // size the glyphs were checked against.
    void SetAtlas(std::shared_ptr<host::Texture> atlas);

    const BitmapGlyph* GetGlyph(char32_t ch) const;
    // The longest symbol starting at `index` of `text`, or null.
    const BitmapSymbol* MatchSymbol(std::u16string_view text, size_t index) const;
    bool HasSymbols() const { return !m_symbols.empty(); }

private:
    std::string m_name;
    int m_size = 0, m_lineHeight = 0, m_base = 0;
    int m_atlasWidth = 0, m_atlasHeight = 0;
    std::string m_atlasName;
    std::shared_ptr<host::Texture> m_atlas;
    std::map<char32_t, BitmapGlyph> m_glyphs;
    std::vector<BitmapSymbol> m_symbols;  // longest first
};

}  // namespace uikit
