/*
 * Turns a label's text and settings into wrapped text, a measured size and, at fill time, textured
 * quads. Setters that affect the layout call Changed, which marks the wrap as stale; those for
 * colours and effects only ask for new geometry. ProcessText does the wrapping later, in the
 * update step or when a getter first needs the result, and OnFill prints what it stored.
 * TextLayout::settings is shared by all labels, so a method must load its own label's values
 * before it measures, prints or hit-tests.
 */
#include "platform/uikit/UILabel.h"

#include <cmath>
#include <map>
#include <stdexcept>

#include "platform/graphics/AssetFields.h"
#include "platform/host/Host.h"
#include "platform/host/SceneObject.h"
#include "platform/host/Transform.h"
#include "platform/uikit/TextUnicode.h"
#include "platform/uikit/TrueTypeFont.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UikitFields.h"

namespace uikit {

// Optional hooks shared by all labels; ProcessText tests each one before calling it. Without this
// one the language counts as -1.
std::function<int()> UILabel::currentLanguage;

// Runs after the settings are loaded and before the wrap, so it can still adjust them for this
// pass. The font size is the exception, as the sizing loop sets it again.
std::function<void(UILabel&)> UILabel::settingsApplied;
std::function<UILabel::Wrapper(UILabel&)> UILabel::wrapperChoice;
std::function<void(UILabel&)> UILabel::processEnd;

namespace {

constexpr float kUnbounded = 1000000.0f;

// `last` is the highest accepted number, not a count, so a new enumerator needs the number at the
// matching call raised as well.
int CheckedEnum(int value, int last, const char* what) {
    if (value < 0 || value > last)
        throw std::invalid_argument(std::string("UILabel: ") + what + " " + std::to_string(value) +
                                    " is unknown.");
    return value;
}

// A missing key does not call `apply`, so the setting stays as it is. A number written as 12.0 is
// refused, because the JSON library holds it as floating point.
void ReadInt(const nlohmann::json& fields, const char* key, const std::function<void(int)>& apply) {
    auto it = fields.find(key);
    if (it == fields.end()) return;
    if (!it->is_number_integer())
        throw std::invalid_argument(std::string("Field '") + key + "' is not a whole number.");
    apply(it->get<int>());
}

// One parsed font per data asset, shared by every label that names it.
std::shared_ptr<UIFont> BitmapFontOf(const std::shared_ptr<host::DataAsset>& asset,
                                     host::FieldContext& context) {
    // Weak pointers let a font go when its last user drops it; the next label that names the asset
    // then parses it again.
    static std::map<const host::DataAsset*, std::weak_ptr<UIFont>> fonts;
    if (auto found = fonts[asset.get()].lock()) return found;
    auto font = UIFont::FromJson(asset->Name(), asset->Data());
    if (!font->AtlasName().empty()) {
        // The atlas is looked up beside the font: "fonts/a.json" gives "fonts/". Without a slash,
        // npos + 1 wraps to 0 and the folder is empty.
        std::string folder = asset->Path().substr(0, asset->Path().find_last_of('/') + 1);
        font->SetAtlas(
            host::AssetFields::Read<host::Texture>(nlohmann::json(folder + font->AtlasName()), context));
    }
    // Stored only after the atlas was accepted, so a font that failed to load is not handed to the
    // next label.
    fonts[asset.get()] = font;
    return font;
}

}  // namespace

std::string UILabel::text() const {
    return ToUtf8(m_text);
}
void UILabel::SetText(std::string_view utf8) {
    SetText16(ToUtf16(utf8));
}
void UILabel::SetText16(std::u16string text) {
    // Setting the same text again costs no new wrap, so callers may do it every frame.
    if (text == m_text) return;
    m_text = std::move(text);
    Changed();
}

// Only marks the work, so several setters in a row share one wrap.
void UILabel::Changed() {
    m_shouldProcess = true;
    MarkAsChanged();
}

void UILabel::SetBitmapFont(std::shared_ptr<UIFont> font) {
    if (font == m_bitmapFont) return;
    m_bitmapFont = std::move(font);
    // The asset belongs to the font being replaced. ReadFields sets the new one after this call; a
    // font set from code has none.
    m_bitmapFontAsset.reset();
    m_face.reset();
    Rebatch();
    Changed();
}
void UILabel::SetTrueTypeFont(std::shared_ptr<host::FontAsset> font) {
    if (font == m_trueTypeFont) return;
    m_trueTypeFont = std::move(font);
    // The face is made for one font and style, so a change of either drops it and Face() fetches
    // another. A change of size keeps it.
    m_face.reset();
    Rebatch();
    Changed();
}
void UILabel::SetFontSize(int size) {
    if (size < 1) throw std::invalid_argument("UILabel: font size " + std::to_string(size) + " is below 1.");
    if (size == m_fontSize) return;
    m_fontSize = size;
    Changed();
}
void UILabel::SetFontStyle(int style) {
    auto s = static_cast<host::FontStyle>(CheckedEnum(style, 3, "font style"));
    if (s == m_fontStyle) return;
    m_fontStyle = s;
    m_face.reset();
    Rebatch();
    Changed();
}
void UILabel::SetOverflowMethod(int mode) {
    m_overflow = static_cast<Overflow>(CheckedEnum(mode, 3, "overflow"));
    Changed();
}
void UILabel::SetOverflowEllipsis(bool on) {
    m_ellipsis = on;
    Changed();
}
void UILabel::SetAlignment(int alignment) {
    m_alignment = static_cast<TextAlignment>(CheckedEnum(alignment, 4, "alignment"));
    Changed();
}
// Colours do not move line breaks, so the stored wrap stays valid and only the geometry is
// rebuilt.
void UILabel::SetApplyGradient(bool on) {
    m_gradient = on;
    MarkAsChanged();
}
void UILabel::SetGradientTop(const glm::vec4& color) {
    m_gradientTop = color;
    MarkAsChanged();
}
void UILabel::SetGradientBottom(const glm::vec4& color) {
    m_gradientBottom = color;
    MarkAsChanged();
}
// The effect is applied to quads already printed, so it needs no new wrap either.
void UILabel::SetEffectStyle(int effect) {
    m_effect = static_cast<TextEffect>(CheckedEnum(effect, 3, "effect"));
    MarkAsChanged();
}
void UILabel::SetEffectColor(const glm::vec4& color) {
    m_effectColor = color;
    MarkAsChanged();
}
void UILabel::SetEffectDistance(const glm::vec2& distance) {
    m_effectDistance = distance;
    MarkAsChanged();
}
void UILabel::SetSpacingX(int spacing) {
    m_spacingX = spacing;
    Changed();
}
void UILabel::SetSpacingY(int spacing) {
    m_spacingY = spacing;
    Changed();
}
void UILabel::SetUseFloatSpacing(bool on) {
    m_useFloatSpacing = on;
    Changed();
}
void UILabel::SetFloatSpacingX(float spacing) {
    m_floatSpacingX = spacing;
    Changed();
}
void UILabel::SetFloatSpacingY(float spacing) {
    m_floatSpacingY = spacing;
    Changed();
}
void UILabel::SetMaxLineCount(int lines) {
    m_maxLines = std::max(0, lines);
    Changed();
}
void UILabel::SetSupportEncoding(bool on) {
    m_encoding = on;
    Changed();
}
void UILabel::SetSymbolStyle(int style) {
    m_symbolStyle = static_cast<SymbolStyle>(CheckedEnum(style, 2, "symbol style"));
    Changed();
}

TextAlignment UILabel::EffectiveAlignment() const {
    if (m_alignment != TextAlignment::Automatic) return m_alignment;
    float x = PivotOffset().x;
    return x < 0.25f ? TextAlignment::Left : x > 0.75f ? TextAlignment::Right : TextAlignment::Center;
}

void UILabel::LoadTextSettings() {
    auto& s = TextLayout::settings;
    s.bitmapFont = m_bitmapFont;
    s.trueTypeFont = m_trueTypeFont;
    s.fontSize = m_fontSize;
    s.fontStyle = m_fontStyle;
    s.spacingX = m_spacingX;
    s.spacingY = m_spacingY;
    s.useFloatSpacing = m_useFloatSpacing;
    s.floatSpacingX = m_floatSpacingX;
    s.floatSpacingY = m_floatSpacingY;
    s.maxLines = m_maxLines;
    s.encoding = m_encoding;
    s.symbolStyle = m_symbolStyle;
    s.alignment = EffectiveAlignment();
    // FinalAlpha replaces the colour's own alpha here.
    s.tint = glm::vec4(Color().r, Color().g, Color().b, FinalAlpha());
    s.gradient = m_gradient;
    s.gradientTop = m_gradientTop;
    s.gradientBottom = m_gradientBottom;
    // A direction in which the label may grow gets the huge bound: both for ResizeFreely, only the
    // height for ResizeHeight. The other modes wrap within the current rectangle.
    s.regionWidth = m_overflow == Overflow::ResizeFreely ? kUnbounded : static_cast<float>(Width());
    s.regionHeight = m_overflow == Overflow::ResizeFreely || m_overflow == Overflow::ResizeHeight
                         ? kUnbounded
                         : static_cast<float>(Height());
}

void UILabel::ProcessText(bool legacyMode, bool full) {
    (void)legacyMode;
    // Cleared before the work, so that a hook reading processedText() does not start another pass,
    // and a Changed() made during this one, as in Rerange, still asks for the next.
    m_shouldProcess = false;
    LoadTextSettings();
    // Measured under the settings just loaded, so it must follow LoadTextSettings. Print and the
    // hit test later take the same offset.
    if (Object() && Object()->Tag() == "Effects")
        nBaseLineOff = TextLayout::CalculateMaxCharacterSize(m_text);
    if (settingsApplied) settingsApplied(*this);
    const int language = currentLanguage ? currentLanguage() : -1;
    Wrapper wrap;
    // Punctuation fitting wins over wrapperChoice. The plain wrapper below serves when no choice
    // is installed or when the choice answers an empty function.
    if (m_forceFitPunctuation || (fitPunctuation && (language == 40 || language == 41)))
        wrap = &TextLayout::FitPunctuationWrapText;
    else if (wrapperChoice)
        wrap = wrapperChoice(*this);
    if (!wrap)
        wrap = [](std::u16string_view text, std::u16string& out, bool keep, bool colors, bool ellipsis) {
            return TextLayout::WrapText(text, out, keep, colors, ellipsis);
        };
    const bool ellipsis = m_overflow == Overflow::ClampContent && m_ellipsis;
    auto& s = TextLayout::settings;
    int size = m_fontSize;
    // Only ShrinkContent goes round more than once, one size smaller each time: from 20, a text
    // that first fits at 17 is wrapped four times and ends with 17. Size 1 is accepted even when
    // the text still does not fit, which ends the loop.
    for (;; --size) {
        s.fontSize = size;
        bool fits = wrap(m_text, m_processed, false, false, ellipsis);
        m_printedSize = m_processed.empty() ? glm::vec2(0.0f) : TextLayout::CalculatePrintedSize(m_processed);
        if (m_overflow != Overflow::ShrinkContent || size <= 1) break;
        // The small margin keeps float rounding in the measured size from costing a whole font
        // size.
        if (fits && m_printedSize.x <= s.regionWidth + 0.01f && m_printedSize.y <= s.regionHeight + 0.01f)
            break;
    }
    m_finalFontSize = size;
    // With `full` false the text is wrapped and measured but the rectangle stays. Sizes are
    // rounded up, so 100.2 becomes 101 and still holds the text.
    if (full) {
        if (m_overflow == Overflow::ResizeFreely)
            SetDimensions(static_cast<int>(std::ceil(m_printedSize.x)),
                          static_cast<int>(std::ceil(m_printedSize.y)));
        else if (m_overflow == Overflow::ResizeHeight)
            SetHeight(static_cast<int>(std::ceil(m_printedSize.y)));
    }
    MarkAsChanged();
    // Follows the resize because Rerange compares the new width with maxWidth. The end hooks come
    // last and see the size and text of this pass, even if Rerange has just asked for another.
    if (needRerange) Rerange();
    if (onProcessEnd) onProcessEnd();
    if (processEnd) processEnd(*this);
}

// Turns a label that grew too wide into a clamped one: with maxWidth 300, a width of 350 becomes
// 300 and the next pass wraps with an ellipsis. The mode is no longer ResizeFreely then, so this
// does not repeat. onRerange runs whether or not the width was cut.
void UILabel::Rerange() {
    if (m_overflow == Overflow::ResizeFreely && Width() > maxWidth) {
        m_overflow = Overflow::ClampContent;
        m_ellipsis = true;
        SetWidth(maxWidth);
        Changed();
    }
    if (onRerange) onRerange();
}

void UILabel::FitPunctuationProcessText(bool legacyMode, bool full) {
    m_forceFitPunctuation = true;
    try {
        ProcessText(legacyMode, full);
    } catch (...) {
        // The flag must also fall when the pass throws, or every later pass would be forced to fit
        // punctuation.
        m_forceFitPunctuation = false;
        throw;
    }
    m_forceFitPunctuation = false;
}

const std::u16string& UILabel::GetFitPunctuationText16() {
    // Processes even when nothing is stale, because the stored wrap may come from another wrapper.
    // The result replaces the stored text, so it is also what OnFill draws until the next pass.
    FitPunctuationProcessText(false, true);
    return m_processed;
}

std::string UILabel::GetFitPunctuationText() {
    return ToUtf8(GetFitPunctuationText16());
}

// The reference is to the member, so its content changes with the next pass.
const std::u16string& UILabel::ProcessedText16() {
    if (m_shouldProcess) ProcessText();
    return m_processed;
}
std::string UILabel::processedText() {
    return ToUtf8(ProcessedText16());
}
glm::vec2 UILabel::printedSize() {
    if (m_shouldProcess) ProcessText();
    return m_printedSize;
}
int UILabel::finalFontSize() {
    if (m_shouldProcess) ProcessText();
    return m_finalFontSize;
}

// A bitmap font takes precedence, so a label with both fonts has no face. The face is fetched on
// first use and kept.
std::shared_ptr<TrueTypeFont> UILabel::Face() const {
    if (m_bitmapFont || !m_trueTypeFont) return nullptr;
    if (!m_face) m_face = TrueTypeFont::For(m_trueTypeFont, m_fontStyle);
    return m_face;
}

std::shared_ptr<host::Texture> UILabel::mainTexture() const {
    if (m_bitmapFont) return m_bitmapFont->Atlas();
    auto face = Face();
    return face ? face->Texture() : UIWidget::mainTexture();
}

void UILabel::OnUpdateStep() {
    // Resizing overflow modes change the rectangle, which must happen before
    // the fill reads it.
    if (m_shouldProcess) ProcessText();
    // A face that emptied its texture to make room left our UVs stale.
    if (auto face = Face(); face && face->Version() != m_faceVersion) {
        // Stored at once, so one change of version asks for one refill; OnFill records the version
        // again after printing.
        m_faceVersion = face->Version();
        MarkAsChanged();
    }
}

// Gives the top left corner of the printed block. With height 100, printed height 40 and a pivot
// offset of 0.5, the room of 60 moves the text down by 30; text taller than the label starts at
// its top. It reads m_printedSize as it stands, so the text must be processed first.
glm::vec2 UILabel::TextOrigin() {
    const glm::vec4 d = DrawingDimensions();
    float room = static_cast<float>(Height()) - m_printedSize.y;
    float down = room > 0 ? room * (1.0f - PivotOffset().y) : 0.0f;
    return {d.x, d.w - down};
}

void UILabel::OnFill(std::vector<glm::vec3>& verts, std::vector<glm::vec2>& uvs,
                     std::vector<glm::vec4>& cols) {
    // Reset before the early returns, so an empty fill does not keep the count of the last one.
    m_quads = 0;
    if (!m_bitmapFont && !m_trueTypeFont) return;
    // Must come before LoadTextSettings: a pending pass works on the same shared settings and
    // would overwrite them.
    const std::u16string& text = ProcessedText16();
    if (text.empty()) return;
    LoadTextSettings();
    // The load puts in the requested size and perhaps the huge width; printing needs the size the
    // wrap settled on and the label's real width.
    TextLayout::settings.fontSize = m_finalFontSize;
    TextLayout::settings.regionWidth = static_cast<float>(Width());
    TextVertices glyphs;
    TextLayout::Print(text, glyphs, nBaseLineOff);
    // The effect's alpha is multiplied by the label's, so it fades along: 0.5 on a label at 0.5 is
    // drawn at 0.25.
    TextLayout::ApplyEffect(m_effect, glm::vec4(glm::vec3(m_effectColor), m_effectColor.a * FinalAlpha()),
                            m_effectDistance, glyphs, 0, glyphs.QuadCount());
    // Counted after the effect, so quads it adds are included.
    m_quads = glyphs.QuadCount();
    if (auto face = Face()) m_faceVersion = face->Version();
    glm::vec2 origin = TextOrigin();
    for (const auto& p : glyphs.positions) verts.push_back({p.x + origin.x, p.y + origin.y, 0});
    uvs.insert(uvs.end(), glyphs.uvs.begin(), glyphs.uvs.end());
    cols.insert(cols.end(), glyphs.colors.begin(), glyphs.colors.end());
}

// Loads the same settings, size, width and origin as OnFill, so that the point is tested against
// the text as drawn. The index counts in the processed text, not the original; -1 also means that
// there is no object or font.
int UILabel::GetCharacterIndexAtPosition(const glm::vec3& worldPoint) {
    if (!Object() || (!m_bitmapFont && !m_trueTypeFont)) return -1;
    const std::u16string& text = ProcessedText16();
    glm::vec3 local = Object()->transform().InverseTransformPoint(worldPoint);
    glm::vec2 origin = TextOrigin();
    LoadTextSettings();
    TextLayout::settings.fontSize = m_finalFontSize;
    TextLayout::settings.regionWidth = static_cast<float>(Width());
    return TextLayout::GetCharacterIndexAtPosition(text, glm::vec2(local) - origin, nBaseLineOff);
}

std::string UILabel::GetUrlAtPosition(const glm::vec3& worldPoint) {
    int index = GetCharacterIndexAtPosition(worldPoint);
    if (index < 0) return {};
    TextLayout::settings.encoding = m_encoding;
    return ToUtf8(TextLayout::GetUrlAtCharacterIndex(m_processed, index));
}

void UILabel::MakePixelPerfect() {
    UIWidget::MakePixelPerfect();
    // Processes at once, so the rectangle has its final size on return instead of after the next
    // update step.
    if (m_overflow == Overflow::ResizeFreely || m_overflow == Overflow::ResizeHeight) ProcessText();
}

void UILabel::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    if (auto it = fields.find("text"); it != fields.end() && it->is_string()) SetText(it->get<std::string>());
    if (auto it = fields.find("bitmapFont"); it != fields.end() && !it->is_null()) {
        auto asset = host::AssetFields::Read<host::DataAsset>(*it, context);
        SetBitmapFont(BitmapFontOf(asset, context));
        // Set after SetBitmapFont, which clears it when the font changes.
        m_bitmapFontAsset = asset;
    }
    if (auto it = fields.find("trueTypeFont"); it != fields.end() && !it->is_null()) {
        if (it->is_string() && it->get<std::string>() == "Arial.ttf")
            SetTrueTypeFont(host::Host::Current().GetBuiltinFont("Arial.ttf"));
        else
            SetTrueTypeFont(host::AssetFields::Read<host::FontAsset>(*it, context));
    }
    ReadInt(fields, "fontSize", [this](int v) { SetFontSize(v); });
    ReadInt(fields, "fontStyle", [this](int v) { SetFontStyle(v); });
    ReadInt(fields, "overflowMethod", [this](int v) { SetOverflowMethod(v); });
    ReadInt(fields, "alignment", [this](int v) { SetAlignment(v); });
    ReadInt(fields, "effectStyle", [this](int v) { SetEffectStyle(v); });
    ReadInt(fields, "spacingX", [this](int v) { SetSpacingX(v); });
    ReadInt(fields, "spacingY", [this](int v) { SetSpacingY(v); });
    ReadInt(fields, "maxLineCount", [this](int v) { SetMaxLineCount(v); });
    ReadInt(fields, "symbolStyle", [this](int v) { SetSymbolStyle(v); });
    // From here on, values go straight into the members without their setters, so the Changed() at
    // the end is what makes them take effect.
    ReadBool(fields, "overflowEllipsis", m_ellipsis);
    ReadBool(fields, "applyGradient", m_gradient);
    ReadVec4(fields, "gradientTop", m_gradientTop);
    ReadVec4(fields, "gradientBottom", m_gradientBottom);
    ReadVec4(fields, "effectColor", m_effectColor);
    ReadVec2(fields, "effectDistance", m_effectDistance);
    ReadBool(fields, "useFloatSpacing", m_useFloatSpacing);
    ReadFloat(fields, "floatSpacingX", m_floatSpacingX);
    ReadFloat(fields, "floatSpacingY", m_floatSpacingY);
    ReadBool(fields, "supportEncoding", m_encoding);
    UIWidget::ReadFields(fields, context);
    Changed();
}

nlohmann::json UILabel::WriteFields() const {
    nlohmann::json out = UIWidget::WriteFields();
    out["text"] = text();
    // A font set from code has no asset to refer to, so it is left out.
    if (m_bitmapFont && m_bitmapFontAsset) out["bitmapFont"] = host::AssetFields::Write(m_bitmapFontAsset);
    if (m_trueTypeFont) {
        // The built-in font belongs to no bundle; it is written under the name that ReadFields
        // looks up at the host.
        if (m_trueTypeFont->bundle.empty() && m_trueTypeFont->Name() == "Arial")
            out["trueTypeFont"] = "Arial.ttf";
        else
            out["trueTypeFont"] = host::AssetFields::Write(m_trueTypeFont);
    }
    // The requested size, not the one ShrinkContent arrived at, so a label read back shrinks
    // afresh.
    out["fontSize"] = m_fontSize;
    out["fontStyle"] = static_cast<int>(m_fontStyle);
    out["overflowMethod"] = static_cast<int>(m_overflow);
    out["overflowEllipsis"] = m_ellipsis;
    out["alignment"] = static_cast<int>(m_alignment);
    out["applyGradient"] = m_gradient;
    out["gradientTop"] = ToJson(m_gradientTop);
    out["gradientBottom"] = ToJson(m_gradientBottom);
    out["effectStyle"] = static_cast<int>(m_effect);
    out["effectColor"] = ToJson(m_effectColor);
    out["effectDistance"] = ToJson(m_effectDistance);
    out["spacingX"] = m_spacingX;
    out["spacingY"] = m_spacingY;
    out["useFloatSpacing"] = m_useFloatSpacing;
    out["floatSpacingX"] = m_floatSpacingX;
    out["floatSpacingY"] = m_floatSpacingY;
    out["maxLineCount"] = m_maxLines;
    out["supportEncoding"] = m_encoding;
    out["symbolStyle"] = static_cast<int>(m_symbolStyle);
    return out;
}

}  // namespace uikit
