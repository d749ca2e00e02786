#pragma once
#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/host/FontAsset.h"

namespace host {
class Transform;
}
namespace uikit {
class UILabel;
}

namespace FrameWork {

// One language's overrides of a label's place and look, each with its
// flag, kept by the authoring tools.
struct LocalizeStyleParams {
    bool OverrideLocalPosition = false;
    glm::vec3 LocalPosition{0.0f};
    bool OverrideLocalRotation = false;
    glm::quat LocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool OverrideLocalScale = false;
    glm::vec3 LocalScale{1.0f};
    bool OverrideTrueTypeFont = false;
    std::shared_ptr<host::FontAsset> TrueTypeFont;
    bool OverrideFontSize = false;
    int FontSize = 16;
    bool OverrideFontStyle = false;
    host::FontStyle FontStyle = host::FontStyle::Normal;
    bool OverrideApplyGradient = false;
    bool ApplyGradient = false;
    bool OverrideGradientTop = false;
    glm::vec4 GradientTop{1.0f};
    bool OverrideGradientBottom = false;
    glm::vec4 GradientBottom{1.0f};
    bool OverrideEffectStyle = false;
    int EffectStyle = 0;
    bool OverrideEffectColor = false;
    glm::vec4 EffectColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool OverrideEffectDistance = false;
    glm::vec2 EffectDistance{1.0f};
    bool OverrideSpacingX = false;
    int SpacingX = 0;
    bool OverrideSpacingY = false;
    int SpacingY = 0;
    bool OverrideUseFloatSpacing = false;
    bool UseFloatSpacing = false;
    bool OverrideFloatSpacingX = false;
    float FloatSpacingX = 0.0f;
    bool OverrideFloatSpacingY = false;
    float FloatSpacingY = 0.0f;
    bool OverrideColor = false;
    glm::vec4 Color{1.0f};

    // Place from the transform, every look value from the label; the flags
    // stay as they are.
    void CopyFrom(const host::Transform& owner, const uikit::UILabel& source);
    // The overridden place onto the target's transform, then each look value
    // from the override when flagged, else from `defaultStyle`; fractional
    // or whole spacing as this record's float-spacing value says.
    void Replace(uikit::UILabel& target, const uikit::UILabel& defaultStyle) const;
};

}  // namespace FrameWork
