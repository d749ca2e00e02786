#pragma once
#include <glm/glm.hpp>

#include "platform/graphics/Camera.h"
#include "platform/host/SceneObject.h"

namespace FrameWork {

// The toolbox's camera and lighting switches and the mirror-camera
// computation of planar reflections, offered to the scripts under "Util".
class UtilCamera {
public:
    // Both do nothing for a null camera.
    static void SetSolidColorCamera(host::Camera* cam);
    static void SetDepthCamera(host::Camera* cam);
    static float GetEnvironmentLightIntensity();
    static void SetEnvironmentLightIntensity(float intensity);
    // Switches the object's post-processing component when it has one and
    // its state differs; raises std::invalid_argument for a null object.
    static void EnabledPostProcessing(host::SceneObject* go, bool enable);
    static void SetPostProcessingValue(host::SceneObject* /*go*/, const std::string& /*propertyPath*/,
                                       int /*propertyType*/, const std::string& /*propertyValue*/) {}

    // Places `ReflectionCamera` as the mirror of `CurrentMainCamera` in the
    // horizontal plane at PlaneHeight (+0.001): its position, world-to-camera
    // matrix and oblique projection clipped at the plane. The mirror's
    // position is the main camera's reflected, so calling it every frame
    // keeps it in place. FarClipDistance is accepted and not used.
    static void CalulateReflectionCamra(host::Camera* CurrentMainCamera, host::Camera* ReflectionCamera,
                                        float ClipOffset, float FarClipDistance, float PlaneHeight);
    // The reflection in the plane (a, b, c, d) with a unit normal.
    static void CalculateReflectionMatrix(glm::mat4& reflectionMatrix, const glm::vec4& plane);
    // The plane through pos + normal * offset, in camera space.
    static glm::vec4 CameraSpacePlane(const glm::mat4& worldToCameraMatrix, const glm::vec3& pos,
                                      const glm::vec3& normal, float sideSign, float ClipPlaneOffset);
    // `projection` with its near plane replaced by `clipPlane` (camera space).
    static glm::mat4 ObliqueProjection(const glm::mat4& projection, const glm::vec4& clipPlane);
};

}  // namespace FrameWork
