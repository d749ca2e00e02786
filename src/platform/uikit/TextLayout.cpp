/*
 * Measures, wraps, cuts and prints styled text with the font, size, spacing and region held in the
 * static TextLayout::settings, so a caller fills those first. Wrapping writes its line breaks into
 * a new string as '\n'; Walk then places the glyphs of such a string, starting a line only at a
 * '\n', and printing and hit testing both work from its result. Glyphs come from GetGlyph, which
 * asks the bitmap font before the TrueType face. Measuring, cutting, wrapping and placing must
 * treat tags, symbols, kerning and missing glyphs alike, or widths stop matching what is drawn.
 * The settings and caches are shared without a lock, and some methods change a setting for a
 * moment and put it back.
 */
#include "platform/uikit/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "platform/host/Asset.h"
#include "platform/host/Host.h"
#include "platform/uikit/TextMarkup.h"
#include "platform/uikit/TextUnicode.h"
#include "platform/uikit/TrueTypeFont.h"
#include "platform/uikit/UIFont.h"

namespace uikit {

TextSettings TextLayout::settings;
// While true, characters from U+3000 up wrap at spaces like western words. WrapOptions can
// overrule it through ignoreForceEastern or alwaysEastern.
bool TextLayout::ForceEastern = false;

// One printed character (or symbol) as the walk placed it.
struct TextLayout::Placed {
    // index and units count UTF-16 code units of the walked text, tags included, so an index can
    // be used on that same string.
    int index = 0, units = 1, line = 0;
    // v0 is the lower left corner and v1 the upper right. y is 0 at the top of the first line and
    // falls below zero going down.
    glm::vec2 v0{0.0f}, v1{0.0f}, u0{0.0f}, u1{0.0f};
    // penEnd leaves out the spacing after the character, so on the last character of a line it
    // equals the line's width before alignment.
    float penX = 0, penEnd = 0;  // where the pen was before and after it
    glm::vec4 color{1.0f};
    bool bold = false, italic = false, underline = false, drawn = true;
    int url = -1;  // index into the walk's links
};

namespace {

// Applies to the glyph quad and the advance alike. Measure and Walk must share it, or wrapped sub-
// and superscript would print at another width than was measured.
constexpr float kScriptScale = 0.75f;
// Absorbs float rounding, so text that exactly fills the region isn't wrapped or refused. It is
// added to widths in units and to the line count as a fraction of a line.
constexpr float kSlack = 0.01f;

// Font and character pairs already reported; Reset empties it, after which each can be reported
// again.
std::set<std::pair<std::string, char32_t>>& Warned() {
    static std::set<std::pair<std::string, char32_t>> warned;
    return warned;
}

void WarnMissing(const std::string& font, char32_t ch) {
    // The pair is recorded before the host is looked up, so a miss that happens without a host
    // isn't logged later either.
    if (!Warned().insert({font, ch}).second) return;
    if (auto* host = host::Host::CurrentOrNull())
        host->Log(
            host::LogType::Warning, "The font '" + font + "' has no glyph for U+" + [&] {
                char buf[16];
                std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(ch));
                return std::string(buf);
            }() + ".");
}

// Keeps the last face and asks TrueTypeFont::For again only when the font asset or style differs,
// or when no face was obtained before. With no TrueType font set it returns null and leaves the
// cache alone.
std::shared_ptr<TrueTypeFont> CurrentFace() {
    static std::shared_ptr<host::FontAsset> asset;
    static host::FontStyle style = host::FontStyle::Normal;
    static std::shared_ptr<TrueTypeFont> face;
    const auto& s = TextLayout::settings;
    if (!s.trueTypeFont) return nullptr;
    if (asset != s.trueTypeFont || style != s.fontStyle || !face) {
        asset = s.trueTypeFont;
        style = s.fontStyle;
        face = TrueTypeFont::For(asset, style);
    }
    return face;
}

// Width of one character (or symbol) at the current settings, before the
// spacing; `units` is how many code units it took.
struct Measure {
    float size;
    float scale = 1.0f;  // sub- and superscript
    // A symbol sequence is tried before the single character, so the text of a symbol isn't
    // measured letter by letter. `units` and `cp` are outputs: the caller advances by the first
    // and passes the second back as `prev`.
    float Width(std::u16string_view text, size_t i, char32_t prev, size_t& units, char32_t& cp) const {
        const auto& s = TextLayout::settings;
        if (s.symbolStyle != SymbolStyle::None && s.bitmapFont && s.bitmapFont->HasSymbols())
            if (const auto* symbol = s.bitmapFont->MatchSymbol(text, i)) {
                units = symbol->sequence.size();
                // No code point stands for a symbol, and 0 means no kerning for the character
                // after it. Walk resets its own `prev` after a symbol for the same result.
                cp = 0;
                return static_cast<float>(symbol->glyph.advance) * size /
                       static_cast<float>(s.bitmapFont->Size());
            }
        cp = CodePointAt(text, i, units);
        auto glyph = TextLayout::GetGlyph(cp, prev, size);
        // A missing glyph has zero width, which the walking callers take as the sign to skip the
        // character without adding spacing.
        return glyph.found ? glyph.advance * scale : 0.0f;
    }
};

// Counters let tags nest: the smaller size lasts until each opening is closed. A closing tag
// without an opening is ignored, so a count can't go negative.
void ApplyScriptTag(const MarkupTag& tag, int& sub, int& sup) {
    using K = MarkupTag::Kind;
    if (tag.kind == K::Sub) ++sub;
    if (tag.kind == K::EndSub && sub > 0) --sub;
    if (tag.kind == K::Sup) ++sup;
    if (tag.kind == K::EndSup && sup > 0) --sup;
}

// A bitmap glyph's quad against the pen at the line top, and its texels
// (the atlas rectangle counts rows from the top, textures from the bottom).
TextLayout::GlyphInfo BitmapQuad(const UIFont& font, const BitmapGlyph& g, float scale) {
    TextLayout::GlyphInfo info;
    // offsetY counts downward from the line top. With offsetY 3, height 10 and scale 2 the quad
    // runs from -26 at the bottom to -6 at the top.
    info.v0 = {g.offsetX * scale, -(g.offsetY + g.height) * scale};
    info.v1 = {(g.offsetX + g.width) * scale, -g.offsetY * scale};
    float W = static_cast<float>(font.AtlasWidth()), H = static_cast<float>(font.AtlasHeight());
    // In an atlas 256 high, a glyph at row 0 with height 64 gets v from 0.75 at its bottom to 1.0
    // at its top.
    info.u0 = {g.x / W, 1.0f - (g.y + g.height) / H};
    info.u1 = {(g.x + g.width) / W, 1.0f - g.y / H};
    info.advance = static_cast<float>(g.advance) * scale;
    info.found = true;
    return info;
}

int LineLimit() {
    const auto& s = TextLayout::settings;
    float lines = s.regionHeight / TextLayout::FinalLineHeight();
    if (s.maxLines > 0) lines = std::min(lines, static_cast<float>(s.maxLines));
    return static_cast<int>(std::floor(lines + kSlack));
}

}  // namespace

void TextLayout::Reset() {
    settings = TextSettings{};
    ForceEastern = false;
    Warned().clear();
}

float TextLayout::FinalSize() {
    return static_cast<float>(settings.fontSize);
}
float TextLayout::FinalSpacingX() {
    return settings.useFloatSpacing ? settings.floatSpacingX : static_cast<float>(settings.spacingX);
}
float TextLayout::FinalLineHeight() {
    float spacingY =
        settings.useFloatSpacing ? settings.floatSpacingY : static_cast<float>(settings.spacingY);
    return FinalSize() + spacingY;
}

// Corners are relative to the pen at the line top. A missing glyph, or no font at all, returns
// with `found` false, so callers must test it before using the rest. Only the bitmap path uses
// `prev`, and only the TrueType path uses `baselineOffset`.
TextLayout::GlyphInfo TextLayout::GetGlyph(char32_t ch, char32_t prev, float size, int baselineOffset) {
    if (size < 1.0f) throw std::invalid_argument("Font size " + std::to_string(size) + " is below 1.");
    GlyphInfo info;
    if (const auto& font = settings.bitmapFont) {
        const BitmapGlyph* g = font->GetGlyph(ch);
        if (!g) {
            WarnMissing(font->Name(), ch);
            return info;
        }
        // The bitmap font has one native size, so everything is scaled from it: size 30 from a
        // font of size 20 gives 1.5.
        float scale = size / static_cast<float>(font->Size());
        info = BitmapQuad(*font, *g, scale);
        int kern = 0;
        // Kerning is stored on the right-hand glyph, keyed by the character before it, and is in
        // unscaled font units like the advance.
        if (prev != 0)
            if (auto it = g->kerning.find(prev); it != g->kerning.end()) kern = it->second;
        info.advance = (g->advance + kern) * scale;
        info.found = true;
        return info;
    }
    auto face = CurrentFace();
    if (!face) return info;
    // Faces are asked for whole pixel sizes, so a size of 12.5 uses the glyphs of 13.
    int pixels = static_cast<int>(std::lround(size));
    const auto& g = face->GetGlyph(ch, pixels);
    if (!g.found) {
        WarnMissing(face->Name(), ch);
        return info;
    }
    // Face glyphs are measured from the baseline, so subtracting the ascent moves the origin to
    // the line top. With an ascent of 16 and no offset, a glyph top at 12 lands at -4; a positive
    // offset lowers the text.
    float baseline = face->Ascent(pixels) + static_cast<float>(baselineOffset);
    info.v0 = {g.x0, g.y0 - baseline};
    info.v1 = {g.x1, g.y1 - baseline};
    info.u0 = g.uv0;
    info.u1 = g.uv1;
    info.advance = g.advance;
    info.found = true;
    return info;
}

std::shared_ptr<host::Texture> TextLayout::FontTexture() {
    if (settings.bitmapFont) return settings.bitmapFont->Atlas();
    auto face = CurrentFace();
    return face ? face->Texture() : nullptr;
}

namespace {

// The printed-size walk over markup, control characters and symbols, shared
// by the measuring and the cutting: `atBreak(i)` at every line break and
// `atChar(i, w)` at every character the font draws (w before the spacing);
// either stops the walk by answering false.
template <class AtBreak, class AtChar>
void WalkPrinted(std::u16string_view text, AtBreak&& atBreak, AtChar&& atChar) {
    Measure m{TextLayout::FinalSize()};
    char32_t prev = 0;
    int sub = 0, sup = 0;
    MarkupTag tag;
    for (size_t i = 0; i < text.size();) {
        const char16_t ch = text[i];
        if (ch == '\n') {
            if (!atBreak(i)) return;
            // The first character of a line has no neighbour to kern against.
            prev = 0;
            ++i;
            continue;
        }
        if (ch < ' ') {
            prev = 0;
            ++i;
            continue;
        }
        // Tags are consumed before measuring and leave `prev` alone, so two letters with a tag
        // between them still kern as a pair.
        if (TextLayout::settings.encoding && ParseMarkupTag(text, i, tag)) {
            ApplyScriptTag(tag, sub, sup);
            m.scale = (sub || sup) ? kScriptScale : 1.0f;
            i += tag.length;
            continue;
        }
        size_t units = 1;
        char32_t cp = 0;
        const float w = m.Width(text, i, prev, units, cp);
        // Nothing is reported for a zero width and `prev` stays, so the next character kerns
        // against the last one that was measured.
        if (w == 0) {
            i += units;
            continue;
        }
        if (!atChar(i, w)) return;
        prev = cp;
        i += units;
    }
}

}  // namespace

// Also breaks lines itself when a character would pass regionWidth, without regard to words. Text
// that WrapText already broke to the same width normally gains no extra lines here.
glm::vec2 TextLayout::CalculatePrintedSize(std::u16string_view text) {
    if (text.empty()) return {0.0f, 0.0f};
    const float spacing = FinalSpacingX(), lineHeight = FinalLineHeight();
    float x = 0, y = 0, maxX = 0;
    WalkPrinted(
        text,
        [&](size_t) {
            // Each character added its spacing to x, so the one after the last is taken off: three
            // characters of 10 with spacing 2 leave x at 36 and a width of 34.
            maxX = std::max(maxX, x - spacing);
            x = 0;
            y += lineHeight;
            return true;
        },
        [&](size_t, float w) {
            w += spacing;
            // `w` already holds its spacing, which is taken off for the test because a line may
            // end without it. With x at 0 the character stays, however wide, so no empty line
            // comes before it.
            if (x + w - spacing > settings.regionWidth + kSlack && x > 0) {
                maxX = std::max(maxX, x - spacing);
                x = w;
                y += lineHeight;
            } else {
                x += w;
            }
            return true;
        });
    maxX = std::max(maxX, x - spacing);
    // The last line is added here, so a text ending in '\n' counts the empty line after it.
    return {maxX, y + lineHeight};
}

// Finds the code unit where text must stop on the last line that fits, keeping `reserve` free at
// its end. It returns npos when nothing has to be cut and also when not even one line fits. A cut
// falls on the start of a character or on a line break, so it never splits a tag, symbol or
// surrogate pair.
size_t TextLayout::FindCut(std::u16string_view text, float reserve) {
    const int fitting = LineLimit();
    if (fitting < 1) return std::u16string_view::npos;
    const float spacing = FinalSpacingX();
    float x = 0;
    int line = 0;
    size_t cut = std::u16string_view::npos;
    WalkPrinted(
        text,
        [&](size_t i) {
            // A break on the last allowed line would start one too many, so the text ends before
            // it. Requiring an index of 2 or more keeps a cut from leaving fewer than two code
            // units.
            if (line == fitting - 1 && i >= 2) {
                cut = i;
                return false;
            }
            x = 0;
            ++line;
            return true;
        },
        [&](size_t i, float w) {
            // Checked before the wrap (the end of the last line) and after
            // it (a character that starts the last line).
            const auto cutHere = [&] {
                // With a region of 100, a reserve of 30 and x at 65, a character of 10 reaches 75,
                // past 70, and is cut.
                return line == fitting - 1 && i >= 2 && x + w > settings.regionWidth - reserve;
            };
            if (cutHere()) {
                cut = i;
                return false;
            }
            if (x + w > settings.regionWidth + kSlack && x > 0) {
                x = 0;
                ++line;
            }
            if (cutHere()) {
                cut = i;
                return false;
            }
            // Spacing is added only after the tests, so a character is judged without the gap that
            // follows it.
            x += w + spacing;
            return true;
        });
    return cut;
}

std::u16string TextLayout::CalculateEllipsText(std::u16string_view text, char16_t dot) {
    if (text.empty()) return std::u16string(text);
    Measure m{FinalSize()};
    size_t units = 1;
    char32_t cp = 0;
    const std::u16string dots(1, dot);
    const float one = m.Width(dots, 0, 0, units, cp);
    // Three marks have two gaps between them: a width of 4 and a spacing of 1 reserve 14.
    const float reserve = 3 * one + 2 * FinalSpacingX();
    const size_t cut = FindCut(text, reserve);
    if (cut == std::u16string_view::npos) return std::u16string(text);
    return std::u16string(text.substr(0, cut)) + u"...";
}

// endPos receives the index of the first code unit left out, or the text's length when FindCut
// finds no cut, so a caller can carry on from there with the rest.
std::u16string TextLayout::CalculateAreaText(std::u16string_view text, int& endPos) {
    const size_t cut = FindCut(text, 0.0f);
    const size_t end = cut == std::u16string_view::npos ? text.size() : cut;
    endPos = static_cast<int>(end);
    return std::u16string(text.substr(0, end));
}

// Gives the highest glyph top relative to the line top, rounded to a whole unit, or 0 when no
// glyph is found. Symbols are stepped over and don't count.
int TextLayout::CalculateMaxCharacterSize(std::u16string_view text) {
    if (text.empty()) return 0;
    const float size = FinalSize();
    float top = 0;
    bool any = false;
    for (size_t i = 0; i < text.size();) {
        const auto& s = settings;
        if (s.symbolStyle != SymbolStyle::None && s.bitmapFont && s.bitmapFont->HasSymbols())
            if (const auto* symbol = s.bitmapFont->MatchSymbol(text, i)) {
                i += symbol->sequence.size();
                continue;
            }
        size_t units = 1;
        const char32_t cp = CodePointAt(text, i, units);
        i += units;
        if (cp < ' ') continue;
        const GlyphInfo glyph = GetGlyph(cp, 0, size, 0);
        if (!glyph.found) continue;
        // The first glyph sets the value because tops usually lie below the line top and are
        // negative: starting from 0 would hide them. Tops of -5 and -3 give -3.
        top = any ? std::max(top, glyph.v1.y) : glyph.v1.y;
        any = true;
    }
    // Half to even, as the label's offsets always were.
    return any ? static_cast<int>(std::nearbyint(top)) : 0;
}

// Returns true only when the whole text was placed; on a cut, finalText holds the part that
// fitted. `text` must not view finalText's own characters, since that string is cleared before the
// text is read.
bool TextLayout::WrapText(std::u16string_view text, std::u16string& finalText, bool keepCharCount,
                          bool wrapLineColors, bool useEllipsis, const WrapOptions& options) {
    finalText.clear();
    if (settings.regionWidth < 1 || settings.regionHeight < 1 || FinalLineHeight() < 1) return false;
    if (text.empty()) return true;
    int lineLimit = LineLimit();
    if (lineLimit < 1) return false;
    Measure m{FinalSize()};
    const float spacing = FinalSpacingX(), limit = settings.regionWidth + kSlack;
    std::u16string& out = finalText;
    out.reserve(text.size() + 8);
    float W = 0;           // width of the current line, spacing after every character
    size_t lineStart = 0;  // where the current line begins in `out`
    // An index into `out`, not into `text`: reopened tags and added breaks make the two drift
    // apart.
    size_t lastSpace = std::u16string::npos;
    float afterSpace = 0;  // width of the line after its last space
    // Open colour tags are kept as their source text so they can be written again word for word
    // after a break.
    std::vector<std::u16string> colors, colorsAtSpace;
    int lines = 1, sub = 0, sup = 0;
    char32_t prev = 0;
    bool cut = false;
    MarkupTag tag;

    auto reopenColors = [&](const std::vector<std::u16string>& open) {
        std::u16string tags;
        if (wrapLineColors)
            for (const auto& c : open) tags += c;
        return tags;
    };
    auto newLine = [&] {
        out += u'\n';
        out += reopenColors(colors);
        ++lines;
        lineStart = out.size();
        W = 0;
        // A space from the line before must not serve as a break any more, so it is forgotten with
        // every new line.
        lastSpace = std::u16string::npos;
        afterSpace = 0;
    };

    for (size_t i = 0; i < text.size();) {
        char16_t ch = text[i];
        if (ch == '\n') {
            // A written break past the last line counts as a cut even when no text follows it.
            if (lines >= lineLimit) {
                cut = true;
                break;
            }
            newLine();
            prev = 0;
            ++i;
            continue;
        }
        if (settings.encoding && ParseMarkupTag(text, i, tag)) {
            ApplyScriptTag(tag, sub, sup);
            m.scale = (sub || sup) ? kScriptScale : 1.0f;
            if (tag.kind == MarkupTag::Kind::Color) colors.emplace_back(text.substr(i, tag.length));
            if (tag.kind == MarkupTag::Kind::PopColor && !colors.empty()) colors.pop_back();
            // Tags are copied without adding width, so they never cause a break themselves.
            out.append(text.substr(i, tag.length));
            i += tag.length;
            continue;
        }
        size_t units = 1;
        char32_t cp = 0;
        float w = ch < ' ' ? 0.0f : m.Width(text, i, prev, units, cp);
        // Control characters and missing glyphs are copied through, so wrapping drops no text
        // merely because the font can't draw it.
        if (w == 0) {
            out.append(text.substr(i, units));
            i += units;
            continue;
        }
        W += w + spacing;
        // The spacing after the current character doesn't count against the limit, but stays in W
        // for the next one.
        float test = W - spacing;
        // The hook may only lengthen or shorten the tested width; W keeps the real one. With
        // LookAhead, a line of 105 whose last character is 20 wide and followed by a mark tests as
        // 125, so at a limit of 120 that character moves down with the mark.
        if (options.widthHook)
            test += options.widthHook(WrapProbe{text, i, W - spacing, w, limit, settings.encoding});
        // Eastern characters may break before any character, western ones only at a space. A
        // symbol has code point 0, so it counts as western unless alwaysEastern is set.
        bool eastern =
            options.alwaysEastern || (cp >= 0x3000 && (options.ignoreForceEastern || !ForceEastern));
        // The second condition keeps a character on a line that holds nothing yet, even if it is
        // too wide; otherwise a narrow region would produce empty lines until the limit.
        if (test > limit && out.size() > lineStart) {
            if (lines >= lineLimit) {
                cut = true;
                W -= w + spacing;
                break;
            }
            if (ch == ' ' && !eastern) {
                // The space itself overflows: it becomes the break.
                if (keepCharCount) {
                    out += u'\n';
                    out += reopenColors(colors);
                    ++lines;
                    lineStart = out.size();
                    W = 0;
                    lastSpace = std::u16string::npos;
                    afterSpace = 0;
                } else {
                    newLine();
                }
                prev = 0;
                i += units;
                continue;
            }
            // Also taken for a western word with no space before it on the line: it is split right
            // before this character, which then opens the new line.
            if (eastern || lastSpace == std::u16string::npos) {
                newLine();
                W = w + spacing;
            } else {
                // Western: the word moves down, its space becomes the break.
                std::u16string reopened = reopenColors(colorsAtSpace);
                // The space is overwritten rather than a break inserted, so the text already in
                // `out` after it becomes the new line without being copied again.
                out[lastSpace] = u'\n';
                // Erasing the space before the break pulls the break one place left, and lastSpace
                // follows it. With keepCharCount the run of spaces stays.
                if (!keepCharCount)
                    while (lastSpace > lineStart && out[lastSpace - 1] == ' ') out.erase(--lastSpace, 1);
                // Uses the colours that were open at the space. Tags inside the moved word already
                // follow the break, so reopening the current colours would repeat them.
                out.insert(lastSpace + 1, reopened);
                ++lines;
                lineStart = lastSpace + 1 + reopened.size();
                // The moved word is not measured again: with 30 already after the space, a
                // character of 10 and spacing 1, the new line is 41 wide.
                W = afterSpace + w + spacing;
                lastSpace = std::u16string::npos;
                afterSpace = 0;
            }
            out.append(text.substr(i, units));
            afterSpace = W;
        } else {
            out.append(text.substr(i, units));
            if (ch == ' ' && !eastern) {
                lastSpace = out.size() - 1;
                // A snapshot, because colours may open or close between this space and the moment
                // the line turns out too long.
                colorsAtSpace = colors;
                afterSpace = 0;
            } else {
                afterSpace += w + spacing;
            }
        }
        prev = cp;
        i += units;
    }

    if (cut && !keepCharCount)
        while (out.size() > lineStart && out.back() == ' ') out.pop_back();
    if (cut && useEllipsis) {
        // Drop characters from the end of the last line until "..." fits.
        Measure dotMeasure{FinalSize()};
        size_t units = 1;
        char32_t cp = 0;
        std::u16string_view dot = u".";
        float dots = 3 * (dotMeasure.Width(dot, 0, 0, units, cp) + spacing) - spacing;
        // The region is made huge while measuring, since CalculatePrintedSize would otherwise wrap
        // the line and report a smaller width. The spacing added at the end is the gap between the
        // text and the first dot.
        auto lineWidth = [&] {
            std::u16string line = out.substr(lineStart);
            auto saved = settings.regionWidth;
            settings.regionWidth = 1e9f;
            float width = CalculatePrintedSize(line).x;
            settings.regionWidth = saved;
            return width + (line.empty() ? 0.0f : spacing);
        };
        // A tag at the end goes whole, so no half of one prints as text.
        auto lastUnit = [&] {
            size_t back = out.size() - 1;
            if (settings.encoding && out[back] == ']') {
                size_t open = out.rfind('[', back);
                MarkupTag tail;
                // A closing bracket counts as a tag only when the tag starts on this line and ends
                // exactly at the end of `out`; otherwise it is an ordinary character.
                if (open != std::u16string::npos && open >= lineStart && ParseMarkupTag(out, open, tail) &&
                    open + tail.length == out.size())
                    return open;
            }
            // A low surrogate takes the unit before it along, so no half of a pair is left behind.
            if (back > lineStart && out[back] >= 0xDC00 && out[back] <= 0xDFFF) --back;
            return back;
        };
        while (out.size() > lineStart && lineWidth() + dots > limit) out.erase(lastUnit());
        // The dots are added even when the line had to be emptied and they alone are wider than
        // the region.
        out += u"...";
    }
    return !cut;
}

// Places every glyph the font has, left to right, then shifts whole lines for alignment. It
// doesn't wrap, so an overlong line simply runs past the region.
void TextLayout::Walk(std::u16string_view text, int baselineOffset, std::vector<Placed>& out) {
    out.clear();
    const float size = FinalSize(), spacing = FinalSpacingX(), lineHeight = FinalLineHeight();
    // The tint is the bottom of the colour stack and is never popped, so colors.back() stays valid
    // even with surplus closing tags.
    std::vector<glm::vec4> colors{settings.tint};
    int bold = 0, italic = 0, underline = 0, sub = 0, sup = 0, url = -1, urls = 0;
    float x = 0, y = 0;
    int line = 0;
    char32_t prev = 0;
    MarkupTag tag;
    using K = MarkupTag::Kind;
    for (size_t i = 0; i < text.size();) {
        char16_t ch = text[i];
        if (ch == '\n') {
            x = 0;
            y -= lineHeight;
            ++line;
            prev = 0;
            ++i;
            continue;
        }
        if (ch < ' ') {
            prev = 0;
            ++i;
            continue;
        }
        if (settings.encoding && ParseMarkupTag(text, i, tag)) {
            switch (tag.kind) {
                case K::Color: {
                    glm::vec4 c = tag.color;
                    // A tag replaces the tint's colour but not its fade: a tag alpha of 0.5 under
                    // a tint alpha of 0.5 gives 0.25.
                    c.a = (tag.hasAlpha ? tag.color.a : 1.0f) * settings.tint.a;
                    colors.push_back(c);
                    break;
                }
                case K::PopColor:
                    if (colors.size() > 1) colors.pop_back();
                    break;
                case K::Bold:
                    ++bold;
                    break;
                case K::EndBold:
                    bold = std::max(0, bold - 1);
                    break;
                case K::Italic:
                    ++italic;
                    break;
                case K::EndItalic:
                    italic = std::max(0, italic - 1);
                    break;
                case K::Underline:
                    ++underline;
                    break;
                case K::EndUnderline:
                    underline = std::max(0, underline - 1);
                    break;
                case K::Url:
                    url = urls++;
                    break;
                case K::EndUrl:
                    url = -1;
                    break;
                default:
                    ApplyScriptTag(tag, sub, sup);
                    break;
            }
            i += tag.length;
            continue;
        }
        Placed p;
        p.index = static_cast<int>(i);
        p.line = line;
        p.color = colors.back();
        p.bold = bold > 0;
        p.italic = italic > 0;
        p.underline = underline > 0;
        p.url = url;
        p.penX = x;
        const auto& font = settings.bitmapFont;
        const BitmapSymbol* symbol = settings.symbolStyle != SymbolStyle::None && font && font->HasSymbols()
                                         ? font->MatchSymbol(text, i)
                                         : nullptr;
        float advance = 0;
        if (symbol) {
            float scale = size / static_cast<float>(font->Size());
            GlyphInfo g = BitmapQuad(*font, symbol->glyph, scale);
            p.v0 = g.v0 + glm::vec2(x, y);
            p.v1 = g.v1 + glm::vec2(x, y);
            p.u0 = g.u0;
            p.u1 = g.u1;
            // Normal symbols show their own colours and follow only the tint's alpha; other styles
            // take the colour of the text around them.
            if (settings.symbolStyle == SymbolStyle::Normal) p.color = glm::vec4(1, 1, 1, settings.tint.a);
            advance = symbol->glyph.advance * scale;
            p.units = static_cast<int>(symbol->sequence.size());
            prev = 0;
        } else {
            size_t units = 1;
            char32_t cp = CodePointAt(text, i, units);
            p.units = static_cast<int>(units);
            GlyphInfo g = GetGlyph(cp, prev, size, baselineOffset);
            if (!g.found) {
                i += units;
                continue;
            }
            float scale = (sub || sup) ? kScriptScale : 1.0f;
            // Scaling is done from the line top, which leaves small glyphs high on the line as
            // superscript needs. Subscript is pushed down by the height saved: 5 units at size 20.
            float drop = sub ? size * (1.0f - kScriptScale) : 0.0f;
            p.v0 = {x + g.v0.x * scale, y + g.v0.y * scale - drop};
            p.v1 = {x + g.v1.x * scale, y + g.v1.y * scale - drop};
            p.u0 = g.u0;
            p.u1 = g.u1;
            // Glyphs without area, such as a space, get no quad but stay in the list, because
            // underlines and hit tests need their pen positions.
            p.drawn = g.v1.x > g.v0.x && g.v1.y > g.v0.y;
            advance = g.advance * scale;
            prev = cp;
        }
        x += advance + spacing;
        p.penEnd = x - spacing;
        i += p.units;
        out.push_back(p);
    }
    // Alignment moves whole lines; justified text spreads the room over the
    // gaps of every line but the last (processed text no longer tells its
    // wrapped breaks from the written ones).
    if (out.empty()) return;
    TextAlignment align =
        settings.alignment == TextAlignment::Automatic ? TextAlignment::Left : settings.alignment;
    if (align == TextAlignment::Left) return;
    size_t begin = 0;
    while (begin < out.size()) {
        size_t end = begin;
        while (end < out.size() && out[end].line == out[begin].line) ++end;
        float width = out[end - 1].penEnd;
        // With a region of 100 and a line of 60 the room is 40, so centred text moves by 20 and
        // right-aligned text by 40.
        float room = settings.regionWidth - width;
        bool lastLine = end == out.size();
        for (size_t k = begin; k < end; ++k) {
            float shift = 0;
            if (align == TextAlignment::Center) shift = room * 0.5f;
            if (align == TextAlignment::Right) shift = room;
            // With 12 to spare and 4 characters the shifts are 0, 4, 8 and 12, so the last
            // character ends at the region's edge. A line with one character has no gaps, and the
            // test avoids dividing by zero.
            if (align == TextAlignment::Justified && !lastLine && end - begin > 1)
                shift = room * static_cast<float>(k - begin) / static_cast<float>(end - begin - 1);
            out[k].v0.x += shift;
            out[k].v1.x += shift;
            out[k].penX += shift;
            out[k].penEnd += shift;
        }
        begin = end;
    }
}

// Appends to `out` without clearing it, so several texts can share one set of vertices.
void TextLayout::Print(std::u16string_view text, TextVertices& out, int baselineOffset) {
    if (text.empty()) return;
    std::vector<Placed> placed;
    Walk(text, baselineOffset, placed);
    const float size = FinalSize(), lineHeight = FinalLineHeight(), spacing = FinalSpacingX();
    // One point in the texture, used for all four corners of an underline so the bar gets a single
    // even value. A bitmap font supplies the middle of its '_' glyph.
    glm::vec2 solid{0.0f};
    if (settings.bitmapFont) {
        if (const auto* g = settings.bitmapFont->GetGlyph('_')) {
            float W = static_cast<float>(settings.bitmapFont->AtlasWidth());
            float H = static_cast<float>(settings.bitmapFont->AtlasHeight());
            solid = {(g->x + g->width * 0.5f) / W, 1.0f - (g->y + g->height * 0.5f) / H};
        }
    } else if (auto face = CurrentFace()) {
        solid = face->SolidUV();
    }
    auto shade = [&](const glm::vec4& c, float vy, int line) {
        if (!settings.gradient) return c;
        float top = -lineHeight * static_cast<float>(line);
        // The gradient runs over one font size from each line's own top, so every line shows it in
        // full: at size 20, a corner 10 below the top gets an even mix. Corners outside that range
        // are clamped to the end colours.
        float t = std::clamp((top - vy) / size, 0.0f, 1.0f);
        return c * glm::mix(settings.gradientTop, settings.gradientBottom, t);
    };
    auto quad = [&](glm::vec2 v0, glm::vec2 v1, glm::vec2 u0, glm::vec2 u1, const glm::vec4& c, int line,
                    float slant) {
        // Corners go lower left, upper left, upper right, lower right, and the texture coordinates
        // and colours must keep that order. ApplyEffect relies on there being four vertices to a
        // quad.
        out.positions.push_back({v0.x - slant, v0.y, 0});
        out.positions.push_back({v0.x + slant, v1.y, 0});
        out.positions.push_back({v1.x + slant, v1.y, 0});
        out.positions.push_back({v1.x - slant, v0.y, 0});
        out.uvs.push_back({u0.x, u0.y});
        out.uvs.push_back({u0.x, u1.y});
        out.uvs.push_back({u1.x, u1.y});
        out.uvs.push_back({u1.x, u0.y});
        glm::vec4 bottom = shade(c, v0.y, line), top = shade(c, v1.y, line);
        out.colors.insert(out.colors.end(), {bottom, top, top, bottom});
    };
    for (const auto& p : placed) {
        if (p.drawn) {
            glm::vec2 v0 = p.v0, v1 = p.v1;
            if (p.bold) {
                // Bold only stretches the quad and leaves the advance alone, so it doesn't change
                // the measured width: at size 25 each side grows by 1.
                float grow = size * 0.04f;
                v0.x -= grow;
                v1.x += grow;
            }
            // The top moves right and the bottom left by a tenth of the height, so a glyph 20 high
            // leans by 2 each way around its middle.
            float slant = p.italic ? (v1.y - v0.y) * 0.1f : 0.0f;
            quad(v0, v1, p.u0, p.u1, p.color, p.line, slant);
        }
        if (p.underline) {
            float top = -lineHeight * static_cast<float>(p.line) - size * 0.9f;
            float thickness = std::max(1.0f, size * 0.06f);
            // The bar reaches over the spacing to the next character, so neighbouring pieces join
            // into one line. Each piece takes its own character's colour.
            quad({p.penX, top - thickness}, {p.penEnd + spacing, top}, solid, solid, p.color, p.line, 0.0f);
        }
    }
}

// Adds coloured copies of the quads from startQuad up to, but not including, endQuad, moved by
// `distance`. The copies push the originals and all later quads back, so indexes noted earlier no
// longer match: outlining 10 quads leaves 50, with the originals in the last 10.
void TextLayout::ApplyEffect(TextEffect effect, const glm::vec4& color, const glm::vec2& distance,
                             TextVertices& out, size_t startQuad, size_t endQuad) {
    static const glm::vec2 kShadow[] = {{1, -1}};
    static const glm::vec2 kOutline[] = {{1, -1}, {-1, 1}, {1, 1}, {-1, -1}};
    static const glm::vec2 kOutline8[] = {{1, -1}, {-1, 1}, {1, 1}, {-1, -1},
                                          {-1, 0}, {1, 0},  {0, 1}, {0, -1}};
    const glm::vec2* offsets = nullptr;
    size_t count = 0;
    switch (effect) {
        case TextEffect::None:
            return;
        case TextEffect::Shadow:
            offsets = kShadow, count = 1;
            break;
        case TextEffect::Outline:
            offsets = kOutline, count = 4;
            break;
        case TextEffect::Outline8:
            offsets = kOutline8, count = 8;
            break;
    }
    endQuad = std::min(endQuad, out.QuadCount());
    if (startQuad >= endQuad) return;
    size_t first = startQuad * 4, last = endQuad * 4;
    // Collected apart because inserting into `out` during the loop would shift the vertices still
    // to be read.
    TextVertices copies;
    for (size_t k = 0; k < count; ++k)
        for (size_t v = first; v < last; ++v) {
            glm::vec3 pos = out.positions[v];
            copies.positions.push_back(
                {pos.x + offsets[k].x * distance.x, pos.y + offsets[k].y * distance.y, pos.z});
            copies.uvs.push_back(out.uvs[v]);
            glm::vec4 c = color;
            // Scaled by each vertex's alpha, so the effect fades together with its text.
            c.a *= out.colors[v].a;
            copies.colors.push_back(c);
        }
    // Copies go first so the originals draw over them.
    auto at = static_cast<std::ptrdiff_t>(first);
    out.positions.insert(out.positions.begin() + at, copies.positions.begin(), copies.positions.end());
    out.uvs.insert(out.uvs.begin() + at, copies.uvs.begin(), copies.uvs.end());
    out.colors.insert(out.colors.begin() + at, copies.colors.begin(), copies.colors.end());
}

// The point uses Print's coordinates after alignment, so text, settings and offset must match
// those used for printing. The result is a code unit index into `text`, or -1 for a miss, which
// includes the spacing between two characters.
int TextLayout::GetCharacterIndexAtPosition(std::u16string_view text, const glm::vec2& point,
                                            int baselineOffset) {
    std::vector<Placed> placed;
    Walk(text, baselineOffset, placed);
    const float lineHeight = FinalLineHeight();
    for (const auto& p : placed) {
        float top = -lineHeight * static_cast<float>(p.line);
        if (point.y <= top && point.y > top - lineHeight && point.x >= p.penX && point.x < p.penEnd)
            return p.index;
    }
    return -1;
}

// Takes an index as GetCharacterIndexAtPosition returns it, in the same text. The tags are read
// again from the start to know which link is open at that place; an index that falls inside a tag
// yields an empty string.
std::u16string TextLayout::GetUrlAtCharacterIndex(std::u16string_view text, int index) {
    if (index < 0 || !settings.encoding) return {};
    MarkupTag tag;
    std::u16string url;
    bool inside = false;
    for (size_t i = 0; i < text.size();) {
        if (ParseMarkupTag(text, i, tag)) {
            if (tag.kind == MarkupTag::Kind::Url) {
                url = tag.url;
                inside = true;
            } else if (tag.kind == MarkupTag::Kind::EndUrl) {
                inside = false;
            }
            i += tag.length;
            continue;
        }
        if (static_cast<int>(i) == index) return inside ? url : std::u16string();
        // Reached when a tag was stepped over and the index lay within it.
        if (static_cast<int>(i) > index) break;
        ++i;
    }
    return {};
}

// Tries sizes downward one by one, wrapping the text at each, so the cost grows with the distance
// from `from`. Size 1 is the floor and is returned without being tried, so the result doesn't
// prove that the text fits.
int TextLayout::LargestFittingSize(std::u16string_view text, int from) {
    int saved = settings.fontSize;
    int size = std::max(1, from);
    for (; size > 1; --size) {
        // Wrapping and measuring read the size from the settings, so it is set there for each try
        // and the caller's value is restored after the loop.
        settings.fontSize = size;
        std::u16string wrapped;
        if (WrapText(text, wrapped)) {
            glm::vec2 printed = CalculatePrintedSize(wrapped);
            // Wrapping can succeed with a single character wider than the region, since such a
            // character stays on its line; this check turns that size down.
            if (printed.x <= settings.regionWidth + kSlack && printed.y <= settings.regionHeight + kSlack)
                break;
        }
    }
    settings.fontSize = saved;
    return size;
}

}  // namespace uikit
