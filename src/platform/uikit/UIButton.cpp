/*
 * Turns pointer events and enable changes into one of four states, and shows the state as a colour
 * and a sprite on the target object. OnUIEvent, SetIsEnabled and OnEnable all go through SetState,
 * which sets the colour at once or arms a fade that OnUpdate then carries out frame by frame. The
 * Normal colour is not a template field but is taken from the widget, so it has to be read before
 * the first tint is written.
 */
#include "platform/uikit/UIButton.h"

#include <algorithm>
#include <stdexcept>

#include "platform/host/Host.h"
#include "platform/host/SceneObject.h"
#include "platform/uikit/UISprite.h"
#include "platform/uikit/UIWidget.h"
#include "platform/uikit/UikitFields.h"
#include "platform/uikit/UikitRefFields.h"

namespace uikit {

host::SceneObject* UIButton::Target() const {
    if (auto target = tweenTarget.lock()) return target.get();
    return Object();
}

glm::vec4 UIButton::DefaultColor() {
    // The first call settles the value until SetDefaultColor replaces it. If the target has no
    // widget at that moment, the initial white is kept.
    if (!m_hasDefault) {
        auto* target = Target();
        auto widget = target ? target->GetComponent<UIWidget>() : nullptr;
        if (widget) m_defaultColor = widget->Color();
        m_hasDefault = true;
    }
    return m_defaultColor;
}

void UIButton::SetDefaultColor(const glm::vec4& color) {
    m_defaultColor = color;
    m_hasDefault = true;
}

glm::vec4 UIButton::ColorOf(ButtonState state) {
    switch (state) {
        case ButtonState::Hover:
            return hover;
        case ButtonState::Pressed:
            return pressed;
        case ButtonState::Disabled:
            return disabledColor;
        case ButtonState::Normal:
            break;
    }
    return DefaultColor();
}

const std::string& UIButton::SpriteOf(ButtonState state) const {
    switch (state) {
        case ButtonState::Hover:
            // An empty name falls back to the normal sprite; when that is empty too, ApplySprite
            // leaves the sprite as it is.
            return hoverSprite.empty() ? normalSprite : hoverSprite;
        case ButtonState::Pressed:
            return pressedSprite.empty() ? normalSprite : pressedSprite;
        case ButtonState::Disabled:
            return disabledSprite.empty() ? normalSprite : disabledSprite;
        case ButtonState::Normal:
            break;
    }
    return normalSprite;
}

void UIButton::ApplySprite() {
    const auto& name = SpriteOf(m_state);
    if (name.empty()) return;
    auto* target = Target();
    if (auto sprite = target ? target->GetComponent<UISprite>() : nullptr) sprite->SetSpriteName(name);
}

void UIButton::SetState(int state, bool immediate) {
    if (state < 0 || state > static_cast<int>(ButtonState::Disabled))
        throw std::invalid_argument("button state out of range: " + std::to_string(state));
    m_state = static_cast<ButtonState>(state);
    auto* target = Target();
    auto widget = target ? target->GetComponent<UIWidget>() : nullptr;
    const glm::vec4 color = ColorOf(m_state);
    if (widget) {
        if (immediate || duration <= 0) {
            widget->SetColor(color);
            m_fadeLeft = 0;
        } else {
            // Starting from the widget's present colour avoids a jump when the state changes in
            // mid-fade.
            m_fadeFrom = widget->Color();
            m_fadeTo = color;
            m_fadeLeft = duration;
        }
    }
    ApplySprite();
}

void UIButton::SetIsEnabled(bool enabled) {
    // A repeated call with the same value must not restart the fade.
    if (m_isEnabled == enabled) return;
    m_isEnabled = enabled;
    if (!enabled)
        SetState(ButtonState::Disabled, false);
    else
        SetState(m_hovered ? ButtonState::Hover : ButtonState::Normal, false);
}

void UIButton::OnUIEvent(std::string_view name, const UIEventValue& value) {
    const bool* flag = std::get_if<bool>(&value);
    if (name == "OnHover" && flag) {
        // Tracked even while disabled, so that SetIsEnabled(true) can choose between Hover and
        // Normal.
        m_hovered = *flag;
        if (m_isEnabled) SetState(m_hovered ? ButtonState::Hover : ButtonState::Normal, false);
    } else if (name == "OnPress" && flag) {
        if (!m_isEnabled) return;
        if (*flag)
            SetState(ButtonState::Pressed, false);
        else
            SetState(m_hovered ? ButtonState::Hover : ButtonState::Normal, false);
    } else if (name == "OnClick") {
        if (m_isEnabled) onClick.Execute(this);
    }
}

void UIButton::OnEnable() {
    // Must come before SetState: a button that starts disabled is painted with disabledColor at
    // once, and a later first read would take that for the Normal colour.
    DefaultColor();
    SetState(m_isEnabled ? ButtonState::Normal : ButtonState::Disabled, true);
}

void UIButton::OnUpdate() {
    if (m_fadeLeft <= 0) return;
    m_fadeLeft -= static_cast<float>(host::Host::Current().Time().unscaledDeltaTime);
    auto* target = Target();
    auto widget = target ? target->GetComponent<UIWidget>() : nullptr;
    if (!widget) return;
    // With a duration of 0.2 and 0.05 left, t is 1 - 0.25 = 0.75, three quarters of the way to
    // m_fadeTo. Once the time is used up t is exactly 1, so the fade ends on the target colour.
    // The clamp covers a duration shortened in mid-fade, which would make t negative.
    const float t = m_fadeLeft <= 0 ? 1.0f : 1.0f - m_fadeLeft / duration;
    widget->SetColor(m_fadeFrom + (m_fadeTo - m_fadeFrom) * std::clamp(t, 0.0f, 1.0f));
}

void UIButton::DumpInto(nlohmann::ordered_json& out) const {
    out["state"] = static_cast<int>(m_state);
    out["isEnabled"] = m_isEnabled;
    out["clickCount"] = onClick.Size();
}

void UIButton::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    host::Component::ReadFields(fields, context);
    ReadVec4(fields, "hover", hover);
    ReadVec4(fields, "pressed", pressed);
    ReadVec4(fields, "disabledColor", disabledColor);
    ReadFloat(fields, "duration", duration);
    // Set directly, without SetState, so the look follows only at the next SetState, such as the
    // one in OnEnable.
    ReadBool(fields, "isEnabled", m_isEnabled);
    ReadText(fields, "normalSprite", normalSprite);
    ReadText(fields, "hoverSprite", hoverSprite);
    ReadText(fields, "pressedSprite", pressedSprite);
    ReadText(fields, "disabledSprite", disabledSprite);
    ReadObject(fields, "tweenTarget", context, tweenTarget);
    ReadDelegates(fields, "onClick", context, onClick);
}

nlohmann::json UIButton::WriteFields() const {
    return {{"hover", ToJson(hover)},
            {"pressed", ToJson(pressed)},
            {"disabledColor", ToJson(disabledColor)},
            {"duration", duration},
            {"isEnabled", m_isEnabled},
            {"normalSprite", normalSprite},
            {"hoverSprite", hoverSprite},
            {"pressedSprite", pressedSprite},
            {"disabledSprite", disabledSprite}};
}

}  // namespace uikit
