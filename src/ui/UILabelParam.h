#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/host/FontAsset.h"
#include "platform/uikit/TextLayout.h"

namespace uikit {
class UILabel;
}

namespace FrameWork {

// One named look of a label as a parameter table row gives it. The font
// style is kept with it but never applied: labels take their language's.
struct UILabelParam {
    bool mSelected = false;
    std::string mName;
    int mFontSize = 0;
    host::FontStyle mFontStyle = host::FontStyle::Normal;
    bool mApplyGradient = false;
    glm::vec4 mGradientTop{1.0f}, mGradientBottom{1.0f};
    uikit::TextEffect mEffectStyle = uikit::TextEffect::None;
    glm::vec4 mEffectColor{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec2 mEffectDistance{0.0f};
    int mSpacingX = 0, mSpacingY = 0;
    // Tables never set fractional spacing.
    bool mUseFloatSpacing = false;
    float mFloatSpacingX = 0.0f, mFloatSpacingY = 0.0f;
    glm::vec4 mColor{1.0f};

    // The label and the parameter the authoring preview shows.
    static std::weak_ptr<uikit::UILabel> mPreviewLabel;
    static std::shared_ptr<UILabelParam> mPreviewParam;

    // Setters of the authoring tools, one field each.
    void Name(std::string value) { mName = std::move(value); }
    void FontSize(int value) { mFontSize = value; }
    void UIFontStyle(host::FontStyle value) { mFontStyle = value; }
    void ApplyGradient(bool value) { mApplyGradient = value; }
    void GradientTop(const glm::vec4& value) { mGradientTop = value; }
    void GradientBottom(const glm::vec4& value) { mGradientBottom = value; }
    void EffectStyle(uikit::TextEffect value) { mEffectStyle = value; }
    void EffectColor(const glm::vec4& value) { mEffectColor = value; }
    void EffectDistance(const glm::vec2& value) { mEffectDistance = value; }
    void SpacingX(int value) { mSpacingX = value; }
    void SpacingY(int value) { mSpacingY = value; }
    void FontColor(const glm::vec4& value) { mColor = value; }

    // Writes the look onto the label; font and font style stay the label's.
    // The label rejects a font size below 1 (std::invalid_argument) and the
    // writes before it stay.
    void PasteTo(uikit::UILabel& uiLabel) const;
    // The same writes in the same order onto anything with the label's
    // setters, so the order can be watched.
    template <class Label>
    void PasteOnto(Label& label) const {
        label.SetFontSize(mFontSize);
        label.SetApplyGradient(mApplyGradient);
        label.SetGradientTop(mGradientTop);
        label.SetGradientBottom(mGradientBottom);
        label.SetEffectStyle(static_cast<int>(mEffectStyle));
        label.SetEffectColor(mEffectColor);
        label.SetEffectDistance(mEffectDistance);
        label.SetSpacingX(mSpacingX);
        label.SetSpacingY(mSpacingY);
        label.SetUseFloatSpacing(mUseFloatSpacing);
        label.SetFloatSpacingX(mFloatSpacingX);
        label.SetFloatSpacingY(mFloatSpacingY);
        label.SetColor(mColor);
    }
};

}  // namespace FrameWork
