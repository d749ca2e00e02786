/*
 * Switches a camera's clearing, the ambient light and an object's post-processing, and works out
 * the mirror camera for reflections in a horizontal plane. For the mirror, CalulateReflectionCamra
 * builds a reflection matrix, puts it in front of the main camera's world-to-camera matrix,
 * carries the clip plane into the resulting camera space and bends the main projection to it. Both
 * matrices are stored as overrides of the mirror camera; its transform receives just the position.
 */
#include "app/UtilCamera.h"

#include <stdexcept>

#include "app/CameraMatrices.h"
#include "platform/postfx/PostProcessLayer.h"
#include "render/AmbientLight.h"

namespace FrameWork {

namespace {

// CalulateReflectionCamra passes both cameras through here before it writes anything, so a throw
// leaves the mirror as it was.
host::Camera& LiveCamera(host::Camera* camera, const char* role) {
    if (!camera || camera->IsDestroyed())
        throw std::invalid_argument(std::string("Failed to place the mirror camera: no ") + role +
                                    " camera.");
    return *camera;
}

}  // namespace

void UtilCamera::SetSolidColorCamera(host::Camera* cam) {
    if (cam) cam->clearFlags = host::CameraClearFlags::SolidColor;
}

void UtilCamera::SetDepthCamera(host::Camera* cam) {
    if (cam) cam->clearFlags = host::CameraClearFlags::Depth;
}

float UtilCamera::GetEnvironmentLightIntensity() {
    return AmbientLight::Intensity();
}

void UtilCamera::SetEnvironmentLightIntensity(float intensity) {
    AmbientLight::SetIntensity(intensity);
}

void UtilCamera::EnabledPostProcessing(host::SceneObject* go, bool enable) {
    if (!go || go->IsDestroyed())
        throw std::invalid_argument("Failed to switch post-processing: no live object given.");
    auto layer = go->GetComponent<postfx::PostProcessLayer>();
    if (layer && layer->Enabled() != enable) layer->SetEnabled(enable);
}

// Every element is assigned, so the matrix passed in needs no initial value. For the plane (0, 1,
// 0, -2.001), m[1][1] is -1 and m[3][1] is 4.002: a point at y = 5 lands at y = -0.998, with x and
// z unchanged.
void UtilCamera::CalculateReflectionMatrix(glm::mat4& m, const glm::vec4& plane) {
    const float a = plane.x, b = plane.y, c = plane.z, d = plane.w;
    // glm indexes [column][row].
    m[0][0] = 1 - 2 * a * a;
    m[1][0] = -2 * a * b;
    m[2][0] = -2 * a * c;
    m[3][0] = -2 * a * d;
    m[0][1] = -2 * b * a;
    m[1][1] = 1 - 2 * b * b;
    m[2][1] = -2 * b * c;
    m[3][1] = -2 * b * d;
    m[0][2] = -2 * c * a;
    m[1][2] = -2 * c * b;
    m[2][2] = 1 - 2 * c * c;
    m[3][2] = -2 * c * d;
    m[0][3] = 0;
    m[1][3] = 0;
    m[2][3] = 0;
    m[3][3] = 1;
}

glm::vec4 UtilCamera::CameraSpacePlane(const glm::mat4& m, const glm::vec3& pos, const glm::vec3& normal,
                                       float sideSign, float ClipPlaneOffset) {
    const glm::vec3 offsetPos = pos + normal * ClipPlaneOffset;
    const glm::vec3 cpos = glm::vec3(m * glm::vec4(offsetPos, 1.0f));
    // w = 0 keeps the matrix's translation out of the direction, while the point above takes it
    // with w = 1.
    glm::vec3 cnormal = glm::vec3(m * glm::vec4(normal, 0.0f));
    const float length = glm::length(cnormal);
    // A near-zero normal gives a zero plane instead of a division by almost nothing.
    cnormal = length > 1e-5f ? cnormal / length * sideSign : glm::vec3(0.0f);
    return glm::vec4(cnormal, -glm::dot(cpos, cnormal));
}

glm::mat4 UtilCamera::ObliqueProjection(const glm::mat4& projection, const glm::vec4& clipPlane) {
    return host::Camera::ObliqueMatrix(projection, clipPlane);
}

void UtilCamera::CalulateReflectionCamra(host::Camera* CurrentMainCamera, host::Camera* ReflectionCamera,
                                         float ClipOffset, float /*FarClipDistance*/, float PlaneHeight) {
    host::Camera& main = LiveCamera(CurrentMainCamera, "main");
    host::Camera& mirror = LiveCamera(ReflectionCamera, "reflection");
    const glm::vec3 pos(0.0f, PlaneHeight, 0.0f);
    const glm::vec3 normal(0.0f, 1.0f, 0.0f);
    // With PlaneHeight 2, d is -2.001, which is the plane y = 2.001.
    const float d = -glm::dot(normal, pos) - 0.001f;
    glm::mat4 reflection(0.0f);
    CalculateReflectionMatrix(reflection, glm::vec4(normal, d));

    // The main camera's position is reflected: reflecting the mirror's own
    // would flip it back and forth on every call.
    const glm::vec3 newPosition = glm::vec3(reflection * glm::vec4(main.transform().Position(), 1.0f));

    auto overrides = CameraMatrices::Of(mirror);
    overrides->worldToCameraMatrix = CameraMatrices::WorldToCamera(main) * reflection;
    overrides->hasWorldToCamera = true;
    // Needs the reflected matrix stored just above, since the projection is applied in the
    // mirror's camera space. The clip height is PlaneHeight + ClipOffset, without the 0.001.
    const glm::vec4 clip = CameraSpacePlane(overrides->worldToCameraMatrix, pos, normal, 1.0f, ClipOffset);
    overrides->projectionMatrix = ObliqueProjection(CameraMatrices::Projection(main), clip);
    overrides->hasProjection = true;
    mirror.transform().SetPosition(newPosition);
}

}  // namespace FrameWork
