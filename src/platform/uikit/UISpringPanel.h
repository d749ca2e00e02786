#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "platform/host/Component.h"
#include "platform/uikit/UIDump.h"
#include "platform/uikit/UIEventDelegate.h"

namespace uikit {

// Moves a panel's object to a local position in real time, keeping what the
// panel shows in step (through the object's scroll view when it has one, so
// its scroll bars follow), then disables itself and runs its finished list
// once. A strength of 0 or less jumps to the target at the next frame.
// Template fields: "target", "strength".
class UISpringPanel : public host::Component, public UIDumpSource {
public:
    glm::vec3 target{0.0f};
    float strength = 10;
    UIEventDelegateList onFinished;

    // Starts (or restarts) the spring of `object`, adding one when missing.
    // Starting clears the finished list: a handler belongs to one run.
    static std::shared_ptr<UISpringPanel> Begin(host::SceneObject& object, const glm::vec3& target,
                                                float strength);

    void OnUpdate() override;
    void DumpInto(nlohmann::ordered_json& out) const override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    // Moves the object (and the clip offset against it) by a local step.
    void MoveBy(const glm::vec3& step);
};

}  // namespace uikit
