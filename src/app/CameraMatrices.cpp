/*
 * Gives access to a camera's own view and projection matrices through proxy members that read and
 * write like plain fields. Matrix and Flag hold no values: each use finds the camera on the
 * component's object again and picks the matrix by slot.
 */
#include "app/CameraMatrices.h"

#include <stdexcept>

#include "platform/host/SceneObject.h"

namespace FrameWork {

std::shared_ptr<CameraMatrices> CameraMatrices::Of(host::Camera& camera) {
    host::SceneObject* object = camera.Object();
    if (!object) throw std::invalid_argument("Failed to set camera matrices: the camera has no object.");
    // Reusing the component keeps it to one per object, however often this is called.
    if (auto existing = object->GetComponent<CameraMatrices>()) return existing;
    return object->AddComponent<CameraMatrices>();
}

glm::mat4 CameraMatrices::WorldToCamera(const host::Camera& camera) {
    return camera.WorldToCameraMatrix();
}

glm::mat4 CameraMatrices::Projection(const host::Camera& camera) {
    return camera.ProjectionMatrix();
}

std::shared_ptr<host::Camera> CameraMatrices::TheCamera() const {
    return Object() ? GetComponent<host::Camera>() : nullptr;
}

CameraMatrices::Matrix::operator glm::mat4() const {
    auto camera = m_owner.TheCamera();
    // Without a camera a read gives the identity matrix, while a write raises.
    if (!camera) return glm::mat4(1.0f);
    return m_slot == Slot::WorldToCamera ? camera->WorldToCameraMatrix() : camera->ProjectionMatrix();
}

CameraMatrices::Matrix& CameraMatrices::Matrix::operator=(const glm::mat4& matrix) {
    auto camera = m_owner.TheCamera();
    if (!camera) throw std::invalid_argument("Failed to set camera matrices: the object has no camera.");
    if (m_slot == Slot::WorldToCamera)
        camera->SetWorldToCameraMatrix(matrix);
    else
        camera->SetProjectionMatrix(matrix);
    return *this;
}

CameraMatrices::Flag::operator bool() const {
    auto camera = m_owner.TheCamera();
    if (!camera) return false;
    return m_slot == Slot::WorldToCamera ? camera->HasWorldToCameraMatrix() : camera->HasProjectionMatrix();
}

CameraMatrices::Flag& CameraMatrices::Flag::operator=(bool set) {
    auto camera = m_owner.TheCamera();
    // Does nothing without a camera or when the state already matches, so setting true twice keeps
    // the matrix first set.
    if (!camera || set == static_cast<bool>(*this)) return *this;
    if (m_slot == Slot::WorldToCamera) {
        // Writing the computed matrix back freezes it: later moves of the camera no longer change
        // it until false is set.
        if (set)
            camera->SetWorldToCameraMatrix(camera->WorldToCameraMatrix());
        else
            camera->ResetWorldToCameraMatrix();
    } else {
        if (set)
            camera->SetProjectionMatrix(camera->ProjectionMatrix());
        else
            camera->ResetProjectionMatrix();
    }
    return *this;
}

}  // namespace FrameWork
