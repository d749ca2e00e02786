#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "platform/host/Component.h"
#include "platform/uikit/UIDump.h"
#include "platform/uikit/UIEventDelegate.h"

namespace uikit {

enum class ProgressFillDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

// A value from 0 to 1 shown by its foreground widget: a filled sprite gets
// the value as its fill amount, any other widget is sized to that part of
// its full size (its size when the bar first drew it). The change list runs
// only when the value really changes.
// Template fields: "value", "numberOfSteps", "fillDirection", "foreground",
// "thumb" (object references), "onChange" (template bindings).
class UIProgressBar : public host::Component, public UIDumpSource {
public:
    std::weak_ptr<host::SceneObject> foreground;
    // Moved along the bar to the value, when set.
    std::weak_ptr<host::SceneObject> thumb;
    ProgressFillDirection fillDirection = ProgressFillDirection::LeftToRight;

    float Value() const { return m_value; }
    // Clamped to 0 to 1, then snapped to the steps.
    void SetValue(float value);
    // 0 or 1: any value; more: that many evenly spaced values. Negative:
    // std::invalid_argument, nothing changes.
    int NumberOfSteps() const { return m_steps; }
    void SetNumberOfSteps(int steps);

    UIEventDelegateList onChange;

    // Puts the foreground and the thumb at the value.
    void ForceUpdate();

    void OnStart() override;
    void DumpInto(nlohmann::ordered_json& out) const override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

protected:
    float Snap(float value) const;
    bool Horizontal() const {
        return fillDirection == ProgressFillDirection::LeftToRight ||
               fillDirection == ProgressFillDirection::RightToLeft;
    }
    bool Inverted() const {
        return fillDirection == ProgressFillDirection::RightToLeft ||
               fillDirection == ProgressFillDirection::TopToBottom;
    }

    // The value under a world point, along the foreground's full rectangle
    // (the current value without a foreground).
    float ValueAt(const glm::vec3& world);

private:
    float m_value = 1;
    int m_steps = 0;
    bool m_hasFullSize = false;
    glm::ivec2 m_fullSize{0};
};

}  // namespace uikit
