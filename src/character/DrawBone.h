#pragma once

#include <glm/vec3.hpp>

#include "platform/host/Component.h"
#include "platform/host/DebugDraw.h"

namespace LMPhysics {

// Shows the skeleton below its own object in the host's debug drawing: a red
// cube at every descendant bone and a line from each bone to each child.
class DrawBone : public host::Component, public host::DebugDrawTarget {
public:
    glm::vec3 size{0.1f, 0.1f, 0.1f};

    // The root of the drawn skeleton: this component's own transform.
    host::Transform& rootBone() const { return transform(); }

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    void OnDrawDebug() override;

private:
    void DrawChildren(const host::Transform& bone) const;
};

}  // namespace LMPhysics
