/*
 * Reads a bitmap font from JSON into glyph and symbol tables and answers lookups against them.
 * Parse checks the syntax and hands over to FromJson, which throws at the first value it rejects,
 * so a caller gets a complete font or none. The atlas image is not loaded here: the font records
 * its name and size, and SetAtlas takes the texture later and holds it to that size.
 */
#include "platform/uikit/UIFont.h"

#include <algorithm>
#include <stdexcept>

#include "platform/host/Asset.h"
#include "platform/uikit/TextUnicode.h"

namespace uikit {

namespace {

struct Reader {
    const std::string& font;

    [[noreturn]] void Fail(const std::string& why) const {
        throw std::runtime_error("Failed to read bitmap font '" + font + "': " + why + ".");
    }
    int Int(const nlohmann::json& doc, const char* key, int low, int high, bool required = true,
            int fallback = 0) const {
        auto it = doc.find(key);
        if (it == doc.end()) {
            if (required) Fail(std::string("it lacks \"") + key + "\"");
            return fallback;
        }
        if (!it->is_number_integer()) Fail(std::string("\"") + key + "\" is not a whole number");
        long long v = it->get<long long>();
        // Compared as a long long, before narrowing: 4294967297 cast to a 32-bit int first would
        // become 1 and could pass.
        if (v < low || v > high) Fail(std::string("\"") + key + "\" is out of range");
        return static_cast<int>(v);
    }
    BitmapGlyph Glyph(const nlohmann::json& doc, int atlasWidth, int atlasHeight,
                      const std::string& what) const {
        if (!doc.is_object()) Fail(what + " is not an object");
        BitmapGlyph g;
        g.x = Int(doc, "x", 0, atlasWidth);
        g.y = Int(doc, "y", 0, atlasHeight);
        g.width = Int(doc, "width", 0, atlasWidth);
        g.height = Int(doc, "height", 0, atlasHeight);
        // Each number alone may fit while the rectangle does not: in an atlas 256 wide, x 250 and
        // width 10 both pass, but their sum of 260 reaches past the edge.
        if (g.x + g.width > atlasWidth || g.y + g.height > atlasHeight)
            Fail(what + " lies outside its atlas");
        // The offsets may be left out and then count as 0; the advance is required.
        g.offsetX = Int(doc, "offsetX", -4096, 4096, false);
        g.offsetY = Int(doc, "offsetY", -4096, 4096, false);
        g.advance = Int(doc, "advance", -4096, 4096);
        return g;
    }
};

}  // namespace

std::shared_ptr<UIFont> UIFont::Parse(const std::string& name, const std::string& bytes) {
    // With exceptions switched off, bad syntax comes back as a discarded value, which lets the
    // error name the font.
    auto doc = nlohmann::json::parse(bytes, nullptr, false);
    if (doc.is_discarded())
        throw std::runtime_error("Failed to read bitmap font '" + name + "': it is not JSON.");
    return FromJson(name, doc);
}

std::shared_ptr<UIFont> UIFont::FromJson(const std::string& name, const nlohmann::json& doc) {
    Reader read{name};
    if (!doc.is_object()) read.Fail("it is not an object");
    auto font = std::make_shared<UIFont>();
    font->m_name = name;
    font->m_size = read.Int(doc, "size", 1, 4096);
    font->m_lineHeight = read.Int(doc, "lineHeight", 1, 8192);
    font->m_base = read.Int(doc, "base", 0, 8192, false);
    // The atlas size has to be read before the glyphs and symbols, whose rectangles are checked
    // against it.
    font->m_atlasWidth = read.Int(doc, "atlasWidth", 1, host::Texture::kMaxSide);
    font->m_atlasHeight = read.Int(doc, "atlasHeight", 1, host::Texture::kMaxSide);
    if (auto it = doc.find("atlas"); it != doc.end() && it->is_string())
        font->m_atlasName = it->get<std::string>();
    auto glyphs = doc.find("glyphs");
    if (glyphs == doc.end() || !glyphs->is_array()) read.Fail("it lacks its \"glyphs\" list");
    if (glyphs->size() > kMaxGlyphs) read.Fail("it has too many glyphs");
    for (const auto& entry : *glyphs) {
        if (!entry.is_object()) read.Fail("a glyph is not an object");
        int id = read.Int(entry, "id", 0, 0x10FFFF);
        BitmapGlyph g =
            read.Glyph(entry, font->m_atlasWidth, font->m_atlasHeight, "glyph " + std::to_string(id));
        if (auto kern = entry.find("kerning"); kern != entry.end()) {
            if (!kern->is_array() || kern->size() > kMaxGlyphs)
                read.Fail("the kerning of glyph " + std::to_string(id) + " is not a list");
            for (const auto& pair : *kern) {
                if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number_integer() ||
                    !pair[1].is_number_integer())
                    read.Fail("a kerning pair of glyph " + std::to_string(id) + " is not two whole numbers");
                long long prev = pair[0].get<long long>(), amount = pair[1].get<long long>();
                if (prev < 0 || prev > 0x10FFFF || amount < -4096 || amount > 4096)
                    read.Fail("a kerning pair of glyph " + std::to_string(id) + " is out of range");
                // Keyed by the other character of the pair; a repeated one keeps its last amount.
                g.kerning[static_cast<char32_t>(prev)] = static_cast<int>(amount);
            }
        }
        // A repeated id replaces the earlier glyph whole, kerning included.
        font->m_glyphs[static_cast<char32_t>(id)] = std::move(g);
    }
    if (auto symbols = doc.find("symbols"); symbols != doc.end()) {
        if (!symbols->is_array() || symbols->size() > kMaxGlyphs) read.Fail("its \"symbols\" is not a list");
        for (const auto& entry : *symbols) {
            if (!entry.is_object()) read.Fail("a symbol is not an object");
            auto seq = entry.find("sequence");
            if (seq == entry.end() || !seq->is_string() || seq->get<std::string>().empty())
                read.Fail("a symbol lacks its \"sequence\"");
            BitmapSymbol symbol;
            // Stored in UTF-16 because MatchSymbol compares it with UTF-16 text, so its length
            // counts code units, not characters.
            symbol.sequence = ToUtf16(seq->get<std::string>());
            symbol.glyph = read.Glyph(entry, font->m_atlasWidth, font->m_atlasHeight,
                                      "symbol \"" + seq->get<std::string>() + "\"");
            font->m_symbols.push_back(std::move(symbol));
        }
        // Longest first, because MatchSymbol returns the first fit: with ":)" and ":))" the text
        // ":))" must meet the three-unit symbol before the two-unit one. The stable sort keeps
        // file order among equal lengths, so the earlier of two duplicates wins.
        std::stable_sort(font->m_symbols.begin(), font->m_symbols.end(),
                         [](const BitmapSymbol& a, const BitmapSymbol& b) {
                             return a.sequence.size() > b.sequence.size();
                         });
    }
    return font;
}

void UIFont::SetAtlas(std::shared_ptr<host::Texture> atlas) {
    // A null atlas skips the size check and clears the current one.
    if (atlas && (atlas->Width() != m_atlasWidth || atlas->Height() != m_atlasHeight))
        throw std::invalid_argument("The atlas of bitmap font '" + m_name + "' must be " +
                                    std::to_string(m_atlasWidth) + "x" + std::to_string(m_atlasHeight) + ".");
    m_atlas = std::move(atlas);
}

// The pointer leads into the font's own table, so it is valid only while the font lives; null
// means there is no such glyph.
const BitmapGlyph* UIFont::GetGlyph(char32_t ch) const {
    auto it = m_glyphs.find(ch);
    return it == m_glyphs.end() ? nullptr : &it->second;
}

const BitmapSymbol* UIFont::MatchSymbol(std::u16string_view text, size_t index) const {
    // Near the end, compare takes only the units left, so a symbol longer than the rest cannot
    // match. The index must not exceed the text length, or compare throws std::out_of_range.
    for (const auto& symbol : m_symbols)
        if (text.compare(index, symbol.sequence.size(), symbol.sequence) == 0) return &symbol;
    return nullptr;
}

}  // namespace uikit
