#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "platform/graphics/Camera.h"

namespace FrameWork {

// Matrices set on a camera in place of the ones it would compute from its
// transform and lens, as a mirror camera needs. The camera keeps them
// itself; this component on the camera's object is the system's older way in
// and reads and writes the camera's own matrices.
class CameraMatrices : public host::Component {
public:
    // The camera object's overrides, added when it has none.
    static std::shared_ptr<CameraMatrices> Of(host::Camera& camera);
    // The override when set, else what the camera computes.
    static glm::mat4 WorldToCamera(const host::Camera& camera);
    static glm::mat4 Projection(const host::Camera& camera);

    enum class Slot { WorldToCamera, Projection };

    // One of the camera's matrices: reading gives what the camera uses,
    // writing sets it on the camera.
    class Matrix {
    public:
        Matrix(CameraMatrices& owner, Slot slot) : m_owner(owner), m_slot(slot) {}
        Matrix(const Matrix&) = delete;
        operator glm::mat4() const;
        Matrix& operator=(const glm::mat4& matrix);
        friend glm::vec4 operator*(const Matrix& m, const glm::vec4& v) { return glm::mat4(m) * v; }

    private:
        CameraMatrices& m_owner;
        Slot m_slot;
    };

    // Whether that matrix is set; false gives the computed one back, true
    // keeps what the camera computes now.
    class Flag {
    public:
        Flag(CameraMatrices& owner, Slot slot) : m_owner(owner), m_slot(slot) {}
        Flag(const Flag&) = delete;
        operator bool() const;
        Flag& operator=(bool set);

    private:
        CameraMatrices& m_owner;
        Slot m_slot;
    };

    Flag hasWorldToCamera{*this, Slot::WorldToCamera};
    Matrix worldToCameraMatrix{*this, Slot::WorldToCamera};
    Flag hasProjection{*this, Slot::Projection};
    Matrix projectionMatrix{*this, Slot::Projection};

private:
    std::shared_ptr<host::Camera> TheCamera() const;
};

}  // namespace FrameWork
