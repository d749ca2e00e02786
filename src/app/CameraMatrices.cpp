#include "app/CameraMatrices.h"

#include <stdexcept>

#include "platform/host/SceneObject.h"

namespace FrameWork {

std::shared_ptr<CameraMatrices> CameraMatrices::Of(host::Camera& camera) {
    host::SceneObject* object = camera.Object();
    if (!object) throw std::invalid_argument("Failed to set camera matrices: the camera has no object.");
    if (auto existing = object->GetComponent<CameraMatrices>()) return existing;
    return object->AddComponent<CameraMatrices>();
}

glm::mat4 CameraMatrices::WorldToCamera(const host::Camera& camera) {
    auto overrides = camera.GetComponent<CameraMatrices>();
    return overrides && overrides->hasWorldToCamera ? overrides->worldToCameraMatrix
                                                    : camera.WorldToCameraMatrix();
}

glm::mat4 CameraMatrices::Projection(const host::Camera& camera) {
    auto overrides = camera.GetComponent<CameraMatrices>();
    return overrides && overrides->hasProjection ? overrides->projectionMatrix : camera.ProjectionMatrix();
}

}  // namespace FrameWork
