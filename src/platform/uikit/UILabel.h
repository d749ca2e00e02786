#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/host/FontAsset.h"
#include "platform/uikit/TextLayout.h"
#include "platform/uikit/UIWidget.h"

namespace uikit {

class TrueTypeFont;
class UIFont;

enum class Overflow { ShrinkContent = 0, ClampContent = 1, ResizeFreely = 2, ResizeHeight = 3 };

// A widget that shows text in a bitmap font or a TrueType font (size and
// style), wrapped into its rectangle by its overflow mode, with markup,
// effects, gradient and links. Text is kept as UTF-16; the UTF-8 accessors
// are the script boundary.
// Template fields: those of UIWidget and "text", "bitmapFont" (entry path of
// a bitmap font data asset; its atlas is the picture named by the font, in
// the same folder), "trueTypeFont" (entry path of a font asset, or
// "Arial.ttf" for the built-in font), "fontSize", "fontStyle",
// "overflowMethod", "overflowEllipsis", "alignment", "applyGradient",
// "gradientTop", "gradientBottom", "effectStyle", "effectColor",
// "effectDistance", "spacingX", "spacingY", "useFloatSpacing",
// "floatSpacingX", "floatSpacingY", "maxLineCount", "supportEncoding",
// "symbolStyle".
class UILabel : public UIWidget {
public:
    using Wrapper = std::function<bool(std::u16string_view text, std::u16string& finalText,
                                       bool keepCharCount, bool wrapLineColors, bool useEllipsis)>;
    // Seams of text processing, process-wide: right after the label's
    // settings went into the text engine; the wrapper to use (asked once per
    // processing; null keeps the engine's own); after the processed text is
    // set.
    static std::function<void(UILabel&)> settingsApplied;
    static std::function<Wrapper(UILabel&)> wrapperChoice;
    static std::function<void(UILabel&)> processEnd;

    std::string text() const;
    void SetText(std::string_view utf8);
    const std::u16string& Text16() const { return m_text; }
    void SetText16(std::u16string text);

    const std::shared_ptr<UIFont>& bitmapFont() const { return m_bitmapFont; }
    void SetBitmapFont(std::shared_ptr<UIFont> font);
    const std::shared_ptr<host::FontAsset>& trueTypeFont() const { return m_trueTypeFont; }
    void SetTrueTypeFont(std::shared_ptr<host::FontAsset> font);
    int fontSize() const { return m_fontSize; }
    // Below 1 throws std::invalid_argument and changes nothing.
    void SetFontSize(int size);
    host::FontStyle fontStyle() const { return m_fontStyle; }
    // Outside 0 to 3 throws std::invalid_argument.
    void SetFontStyle(int style);
    Overflow overflowMethod() const { return m_overflow; }
    void SetOverflowMethod(int mode);
    bool overflowEllipsis() const { return m_ellipsis; }
    void SetOverflowEllipsis(bool on);
    TextAlignment alignment() const { return m_alignment; }
    void SetAlignment(int alignment);
    bool applyGradient() const { return m_gradient; }
    void SetApplyGradient(bool on);
    const glm::vec4& gradientTop() const { return m_gradientTop; }
    void SetGradientTop(const glm::vec4& color);
    const glm::vec4& gradientBottom() const { return m_gradientBottom; }
    void SetGradientBottom(const glm::vec4& color);
    TextEffect effectStyle() const { return m_effect; }
    void SetEffectStyle(int effect);
    const glm::vec4& effectColor() const { return m_effectColor; }
    void SetEffectColor(const glm::vec4& color);
    const glm::vec2& effectDistance() const { return m_effectDistance; }
    void SetEffectDistance(const glm::vec2& distance);
    int spacingX() const { return m_spacingX; }
    void SetSpacingX(int spacing);
    int spacingY() const { return m_spacingY; }
    void SetSpacingY(int spacing);
    bool useFloatSpacing() const { return m_useFloatSpacing; }
    void SetUseFloatSpacing(bool on);
    float floatSpacingX() const { return m_floatSpacingX; }
    void SetFloatSpacingX(float spacing);
    float floatSpacingY() const { return m_floatSpacingY; }
    void SetFloatSpacingY(float spacing);
    int maxLineCount() const { return m_maxLines; }
    void SetMaxLineCount(int lines);
    bool supportEncoding() const { return m_encoding; }
    void SetSupportEncoding(bool on);
    SymbolStyle symbolStyle() const { return m_symbolStyle; }
    void SetSymbolStyle(int style);

    // Drawn lower by this many pixels in TrueType fonts. A label on an
    // object tagged "Effects" sets it to its text's tallest glyph top at
    // every processing.
    int nBaseLineOff = 0;

    // The current language id of the framework (Simplified Chinese 40,
    // Traditional 41); the framework installs it. Unset: no language
    // asks for the punctuation-aware wrapper.
    static std::function<int()> currentLanguage;
    // Wrap with punctuation kept off line starts when the language is 40
    // or 41.
    bool fitPunctuation = false;
    // The width Rerange clamps a resize-freely label to.
    int maxWidth = 0;
    // Rerange after every text processing.
    bool needRerange = false;
    std::function<void()> onRerange;
    // The end of every text processing.
    std::function<void()> onProcessEnd;
    bool isClampContent() const { return m_overflow == Overflow::ClampContent; }
    // A resize-freely label wider than maxWidth becomes clamp-content with
    // ellipsis at maxWidth; onRerange runs in every case.
    void Rerange();
    // ProcessText with the punctuation-aware wrapper whatever the language.
    void FitPunctuationProcessText(bool legacyMode, bool full);
    // The text as that processing (legacy false, full true) leaves it.
    const std::u16string& GetFitPunctuationText16();
    std::string GetFitPunctuationText();

    // The text as wrapped for the rectangle (UTF-16 and UTF-8), the size it
    // prints at and its printed size; processed on demand.
    const std::u16string& ProcessedText16();
    std::string processedText();
    glm::vec2 printedSize();
    int finalFontSize();

    // Puts the label's settings into the text engine, with the region its
    // overflow mode measures in.
    void LoadTextSettings();
    // Wraps the text for the rectangle and, with `full`, resizes the label
    // as its overflow mode says. `legacyMode` is accepted for callers that
    // pass it; processing is the same.
    void ProcessText(bool legacyMode = false, bool full = true);
    // The link under a world point, "" when there is none.
    std::string GetUrlAtPosition(const glm::vec3& worldPoint);
    // The index (UTF-16 units of the processed text) of the character under
    // a world point, -1 when none.
    int GetCharacterIndexAtPosition(const glm::vec3& worldPoint);

    std::shared_ptr<host::Texture> mainTexture() const override;
    void OnFill(std::vector<glm::vec3>& verts, std::vector<glm::vec2>& uvs,
                std::vector<glm::vec4>& cols) override;
    void OnUpdateStep() override;
    void MakePixelPerfect() override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

    // The quads of the last fill's glyphs (effects included) in text space.
    size_t GlyphQuadCount() const { return m_quads; }

private:
    void Changed();
    // The text's top-left corner in local space, for the region width.
    glm::vec2 TextOrigin();
    TextAlignment EffectiveAlignment() const;
    std::shared_ptr<TrueTypeFont> Face() const;

    std::u16string m_text;
    std::shared_ptr<UIFont> m_bitmapFont;
    std::shared_ptr<host::DataAsset> m_bitmapFontAsset;  // where a template's font came from
    std::shared_ptr<host::FontAsset> m_trueTypeFont;
    int m_fontSize = 16;
    host::FontStyle m_fontStyle = host::FontStyle::Normal;
    Overflow m_overflow = Overflow::ShrinkContent;
    bool m_ellipsis = false;
    TextAlignment m_alignment = TextAlignment::Automatic;
    bool m_gradient = true;
    glm::vec4 m_gradientTop{1.0f}, m_gradientBottom{0.7f, 0.7f, 0.7f, 1.0f};
    TextEffect m_effect = TextEffect::None;
    glm::vec4 m_effectColor{0, 0, 0, 1};
    glm::vec2 m_effectDistance{1.0f, 1.0f};
    int m_spacingX = 0, m_spacingY = 0;
    bool m_useFloatSpacing = false;
    float m_floatSpacingX = 0, m_floatSpacingY = 0;
    int m_maxLines = 0;
    bool m_encoding = true;
    SymbolStyle m_symbolStyle = SymbolStyle::Normal;

    bool m_shouldProcess = true;
    bool m_forceFitPunctuation = false;
    std::u16string m_processed;
    glm::vec2 m_printedSize{0.0f};
    int m_finalFontSize = 16;
    size_t m_quads = 0;
    mutable std::shared_ptr<TrueTypeFont> m_face;
    int m_faceVersion = -1;
};

}  // namespace uikit
