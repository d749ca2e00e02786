#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/host/FontAsset.h"

namespace uikit {

class UIFont;
class TrueTypeFont;

// The quads of printed text: four corners per glyph (bottom-left, top-left,
// top-right, bottom-right), in the text's local space with the region's
// top-left corner at the origin and y up.
struct TextVertices {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec4> colors;
    size_t QuadCount() const { return positions.size() / 4; }
    void Clear() {
        positions.clear();
        uvs.clear();
        colors.clear();
    }
};

enum class TextAlignment { Automatic = 0, Left = 1, Center = 2, Right = 3, Justified = 4 };
enum class SymbolStyle { None = 0, Normal = 1, Colored = 2 };
enum class TextEffect { None = 0, Shadow = 1, Outline = 2, Outline8 = 3 };

// What a label loads into the text engine before it measures, wraps or
// prints.
struct TextSettings {
    std::shared_ptr<UIFont> bitmapFont;
    std::shared_ptr<host::FontAsset> trueTypeFont;  // used when there is no bitmap font
    int fontSize = 16;
    host::FontStyle fontStyle = host::FontStyle::Normal;
    int spacingX = 0, spacingY = 0;
    bool useFloatSpacing = false;
    float floatSpacingX = 0, floatSpacingY = 0;
    float regionWidth = 1000000.0f, regionHeight = 1000000.0f;
    int maxLines = 0;      // 0: no limit
    bool encoding = true;  // markup on
    SymbolStyle symbolStyle = SymbolStyle::Normal;
    TextAlignment alignment = TextAlignment::Left;
    glm::vec4 tint{1.0f};
    bool gradient = false;
    glm::vec4 gradientTop{1.0f}, gradientBottom{0.7f, 0.7f, 0.7f, 1.0f};
};

// What the per-character hook of the wrapper sees: the character at
// `offset` has just added `charWidth` to the line width `lineWidth`; the
// line may hold `limit`.
struct WrapProbe {
    std::u16string_view text;
    size_t offset = 0;
    float lineWidth = 0;
    float charWidth = 0;
    float limit = 0;
    bool markup = true;
};

struct WrapOptions {
    // Every character breaks by the eastern rule, whatever ForceEastern says.
    bool alwaysEastern = false;
    // Characters at or above U+3000 break by the eastern rule even when
    // ForceEastern is set.
    bool ignoreForceEastern = false;
    // Runs before the fits test; what it answers is added to the line width
    // for that test only.
    std::function<float(const WrapProbe&)> widthHook;
};

// The text engine: static state, main thread only. All indices count
// UTF-16 code units.
class TextLayout {
public:
    static TextSettings settings;
    // Keeps characters at or above U+3000 on the western rule (breaks at
    // spaces only).
    static bool ForceEastern;

    static void Reset();

    // Derived from the settings: the size glyphs print at, the spacings and
    // the line height (size + spacing Y).
    static float FinalSize();
    static float FinalSpacingX();
    static float FinalLineHeight();

    // A glyph placed against the pen at the line top (y up); bitmap glyphs
    // ignore the baseline offset, TrueType ones move down by it.
    struct GlyphInfo {
        glm::vec2 v0{0.0f}, v1{0.0f};  // bottom-left, top-right
        glm::vec2 u0{0.0f}, u1{0.0f};
        float advance = 0;
        bool found = false;
    };
    // Throws std::invalid_argument for a size below 1. A character the font
    // lacks answers found false and warns once per font and character.
    static GlyphInfo GetGlyph(char32_t ch, char32_t prev, float size, int baselineOffset = 0);
    // The texture the current font's quads sample, null when none.
    static std::shared_ptr<host::Texture> FontTexture();

    static glm::vec2 CalculatePrintedSize(std::u16string_view text);
    static bool WrapText(std::u16string_view text, std::u16string& finalText, bool keepCharCount = false,
                         bool wrapLineColors = false, bool useEllipsis = false,
                         const WrapOptions& options = {});
    static void Print(std::u16string_view text, TextVertices& out, int baselineOffset = 0);
    // Copies the quads [start, end) of `out` for Shadow (once), Outline
    // (four times) or Outline8 (eight times) at `distance`, in `color`
    // times each vertex's alpha, behind the originals.
    static void ApplyEffect(TextEffect effect, const glm::vec4& color, const glm::vec2& distance,
                            TextVertices& out, size_t startQuad, size_t endQuad);

    // The wrapper with punctuation kept off line starts: a character that
    // would end its line moves to the next one with the one or two
    // punctuation marks that follow it and would not fit. ForceEastern does
    // not apply.
    static bool FitPunctuationWrapText(std::u16string_view text, std::u16string& finalText,
                                       bool keepCharCount = false, bool wrapLineColors = false,
                                       bool useEllipsis = false);
    // Punctuation by the Unicode categories Pc, Pd, Ps, Pe, Pi, Pf and Po.
    static bool IsPunctuation(char32_t cp);

    // The text cut on the last line that fits the region, ending in "..."
    // (three full stops; `dot` only measures the room they take); unchanged
    // when it fits. No cut falls before index 2.
    static std::u16string CalculateEllipsText(std::u16string_view text, char16_t dot);
    // The part of the text that fits the region; `endPos` is where it ends
    // (the text's length when all of it fits).
    static std::u16string CalculateAreaText(std::u16string_view text, int& endPos);
    // The highest glyph top (baseline offset 0) of the text's characters
    // other than symbols, rounded half to even; 0 for an empty text.
    static int CalculateMaxCharacterSize(std::u16string_view text);

    // The index of the character printed at `point` (local space of Print),
    // or -1 when no character is there.
    static int GetCharacterIndexAtPosition(std::u16string_view text, const glm::vec2& point,
                                           int baselineOffset = 0);
    // The address of the link around the character at `index`, "" outside.
    static std::u16string GetUrlAtCharacterIndex(std::u16string_view text, int index);

    // The largest whole size from `from` down to 1 whose printed text fits
    // the region (wrapped, within the line limit); 1 when none does.
    static int LargestFittingSize(std::u16string_view text, int from);

    struct Placed;

private:
    static void Walk(std::u16string_view text, int baselineOffset, std::vector<Placed>& out);
    // Where the printed-size walk first meets, on the last line that fits, a
    // character ending beyond region width - `reserve` or a line break
    // (never before index 2); npos when it does not.
    static size_t FindCut(std::u16string_view text, float reserve);
};

}  // namespace uikit
