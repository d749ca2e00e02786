#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "platform/uikit/UITween.h"

namespace uikit {

class UIWidget;

// Fades its object's widget between two colours.
// Template fields: those of UITween and "from", "to".
class UITweenColor : public UITween {
public:
    glm::vec4 from{1.0f};
    glm::vec4 to{1.0f};

    // The widget's colour (white without a widget).
    glm::vec4 Value() const;
    void SetValue(const glm::vec4& color);

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

protected:
    void OnSample(float value, bool finished) override;

private:
    UIWidget* Widget() const;

    // Looked up again only once it is gone: every running tween samples each
    // frame, and a search of the object's components is most of that cost.
    mutable std::weak_ptr<UIWidget> m_widget;
};

}  // namespace uikit
