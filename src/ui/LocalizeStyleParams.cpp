/*
 * Takes a snapshot of a label's place and look, and later applies it to another label value by
 * value. CopyFrom fills the values but leaves the override flags alone, so the flags must be set
 * separately for Replace to pick the copied values. Replace treats the two groups differently: an
 * unflagged place value leaves the target as it is, while an unflagged look value is taken from
 * the default style.
 */
#include "ui/LocalizeStyleParams.h"

#include "platform/host/Transform.h"
#include "platform/uikit/UILabel.h"

namespace FrameWork {

void LocalizeStyleParams::CopyFrom(const host::Transform& owner, const uikit::UILabel& source) {
    LocalPosition = owner.localPosition;
    LocalRotation = owner.localRotation;
    LocalScale = owner.localScale;
    TrueTypeFont = source.trueTypeFont();
    FontSize = source.fontSize();
    FontStyle = source.fontStyle();
    ApplyGradient = source.applyGradient();
    GradientTop = source.gradientTop();
    GradientBottom = source.gradientBottom();
    // The record keeps the effect style as a plain int, which is also what Replace passes to
    // SetEffectStyle.
    EffectStyle = static_cast<int>(source.effectStyle());
    EffectColor = source.effectColor();
    EffectDistance = source.effectDistance();
    SpacingX = source.spacingX();
    SpacingY = source.spacingY();
    UseFloatSpacing = source.useFloatSpacing();
    FloatSpacingX = source.floatSpacingX();
    FloatSpacingY = source.floatSpacingY();
    Color = source.Color();
}

void LocalizeStyleParams::Replace(uikit::UILabel& target, const uikit::UILabel& defaultStyle) const {
    host::Transform& place = target.transform();
    // `defaultStyle` offers no place here: without its flag, each part keeps what the target's
    // transform already holds.
    if (OverrideLocalPosition) place.localPosition = LocalPosition;
    if (OverrideLocalRotation) place.localRotation = LocalRotation;
    if (OverrideLocalScale) place.localScale = LocalScale;
    const auto& d = defaultStyle;
    // The setter runs whether flagged or not, so an earlier override does not linger: with
    // FontSize 24 and a default of 20, the target gets 24 when flagged and 20 otherwise.
    target.SetFontSize(OverrideFontSize ? FontSize : d.fontSize());
    target.SetTrueTypeFont(OverrideTrueTypeFont ? TrueTypeFont : d.trueTypeFont());
    target.SetFontStyle(static_cast<int>(OverrideFontStyle ? FontStyle : d.fontStyle()));
    target.SetApplyGradient(OverrideApplyGradient ? ApplyGradient : d.applyGradient());
    target.SetGradientTop(OverrideGradientTop ? GradientTop : d.gradientTop());
    target.SetGradientBottom(OverrideGradientBottom ? GradientBottom : d.gradientBottom());
    target.SetEffectStyle(OverrideEffectStyle ? EffectStyle : static_cast<int>(d.effectStyle()));
    target.SetEffectColor(OverrideEffectColor ? EffectColor : d.effectColor());
    target.SetEffectDistance(OverrideEffectDistance ? EffectDistance : d.effectDistance());
    target.SetUseFloatSpacing(OverrideUseFloatSpacing ? UseFloatSpacing : d.useFloatSpacing());
    if (UseFloatSpacing) {
        target.SetFloatSpacingX(OverrideFloatSpacingX ? FloatSpacingX : d.floatSpacingX());
        target.SetFloatSpacingY(OverrideFloatSpacingY ? FloatSpacingY : d.floatSpacingY());
    } else {
        target.SetSpacingX(OverrideSpacingX ? SpacingX : d.spacingX());
        target.SetSpacingY(OverrideSpacingY ? SpacingY : d.spacingY());
    }
    target.SetColor(OverrideColor ? Color : d.Color());
}

}  // namespace FrameWork
