#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/host/Component.h"
#include "platform/uikit/UIDump.h"
#include "platform/uikit/UIEventDelegate.h"
#include "platform/uikit/UIEventReceiver.h"

namespace uikit {

enum class ButtonState { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };

// A clickable control: it colours its tween target's widget by state (fading
// over `duration`), swaps the target's sprite by state, and runs its click
// list when clicked while enabled. Without a tween target it colours its own
// object's widget.
// Template fields: "hover", "pressed", "disabledColor", "duration",
// "isEnabled", "normalSprite", "hoverSprite", "pressedSprite",
// "disabledSprite", "tweenTarget" (an object reference), "onClick"
// (template bindings).
class UIButton : public host::Component, public UIEventReceiver, public UIDumpSource {
public:
    std::weak_ptr<host::SceneObject> tweenTarget;
    glm::vec4 hover{225 / 255.0f, 200 / 255.0f, 150 / 255.0f, 1.0f};
    glm::vec4 pressed{183 / 255.0f, 163 / 255.0f, 123 / 255.0f, 1.0f};
    glm::vec4 disabledColor{0.5f, 0.5f, 0.5f, 1.0f};
    float duration = 0.2f;
    std::string normalSprite;
    std::string hoverSprite;
    std::string pressedSprite;
    std::string disabledSprite;

    UIEventDelegateList onClick;

    // The colour of the Normal state: the target widget's colour when the
    // button first saw it, unless set.
    glm::vec4 DefaultColor();
    void SetDefaultColor(const glm::vec4& color);

    ButtonState State() const { return m_state; }
    // A state outside Normal (0) to Disabled (3) throws std::invalid_argument
    // and changes nothing.
    void SetState(int state, bool immediate);
    void SetState(ButtonState state, bool immediate) { SetState(static_cast<int>(state), immediate); }

    // Off: the Disabled state and no clicks; on: back to Normal (or Hover
    // under the pointer).
    bool IsEnabled() const { return m_isEnabled; }
    void SetIsEnabled(bool enabled);

    void OnUIEvent(std::string_view name, const UIEventValue& value) override;
    void DumpInto(nlohmann::ordered_json& out) const override;

    void OnEnable() override;
    void OnUpdate() override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    host::SceneObject* Target() const;
    glm::vec4 ColorOf(ButtonState state);
    const std::string& SpriteOf(ButtonState state) const;
    void ApplySprite();

    ButtonState m_state = ButtonState::Normal;
    bool m_isEnabled = true;
    bool m_hovered = false;
    bool m_hasDefault = false;
    glm::vec4 m_defaultColor{1.0f};
    glm::vec4 m_fadeFrom{1.0f};
    glm::vec4 m_fadeTo{1.0f};
    float m_fadeLeft = 0;
};

}  // namespace uikit
