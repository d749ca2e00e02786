#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "platform/host/Camera.h"

namespace FrameWork {

// Matrices set on a camera in place of the ones it would compute from its
// transform and lens, as a mirror camera needs. The host's camera keeps no
// such overrides, so they ride on a component of the camera's object.
class CameraMatrices : public host::Component {
public:
    // The camera object's overrides, added when it has none.
    static std::shared_ptr<CameraMatrices> Of(host::Camera& camera);
    // The override when set, else what the camera computes.
    static glm::mat4 WorldToCamera(const host::Camera& camera);
    static glm::mat4 Projection(const host::Camera& camera);

    bool hasWorldToCamera = false;
    glm::mat4 worldToCameraMatrix{1.0f};
    bool hasProjection = false;
    glm::mat4 projectionMatrix{1.0f};
};

}  // namespace FrameWork
