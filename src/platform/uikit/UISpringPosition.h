#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "platform/graphics/Bounds.h"
#include "platform/host/Component.h"
#include "platform/uikit/UIDump.h"
#include "platform/uikit/UIEventDelegate.h"

namespace uikit {

class UIPanel;

// Moves its object to a position (local, or world with `worldSpace`) by a
// spring, in game time or, with `ignoreTimeScale`, in real time; then
// disables itself and runs its finished list once.
// Template fields: "target", "strength", "worldSpace", "ignoreTimeScale".
class UISpringPosition : public host::Component, public UIDumpSource {
public:
    glm::vec3 target{0.0f};
    float strength = 10;
    bool worldSpace = false;
    bool ignoreTimeScale = false;
    UIEventDelegateList onFinished;

    // Starts (or restarts) the spring of `object`, adding one when missing.
    static std::shared_ptr<UISpringPosition> Begin(host::SceneObject& object, const glm::vec3& target,
                                                   float strength);

    void OnUpdate() override;
    void DumpInto(nlohmann::ordered_json& out) const override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;
};

// The panel's spring form of keeping content inside its clip area: how far
// `bounds` (in the panel's space) must move to sit inside; when it must,
// `target` moves that far at once (`immediate`) or by a real-time spring
// position. Answers whether it had to move.
bool ConstrainTargetToBounds(UIPanel& panel, host::Transform& target, const host::Bounds& bounds,
                             bool immediate);

}  // namespace uikit
