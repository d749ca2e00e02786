/*
 * Declares the camera component, whose public settings feed the matrix methods directly, so a
 * changed field takes effect on the next call.
 */
#pragma once
#include <glm/glm.hpp>

#include "platform/host/Component.h"

namespace host {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// A camera: holds its settings and computes its matrices. Nothing is drawn.
class Camera : public Component {
public:
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    glm::vec4 backgroundColor{0.19f, 0.3f, 0.47f, 0.0f};
    float depth = 0;
    bool orthographic = false;
    // Half the visible height in world units, used when orthographic is set.
    float orthographicSize = 5;
    // Vertical angle in degrees.
    float fieldOfView = 60;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    // -1 has all bits set.
    int cullingMask = -1;
    bool allowHDR = true;
    bool allowMSAA = true;
    bool useOcclusionCulling = true;
    // Width divided by height, here 0.5625 for a portrait view.
    float aspect = 1080.0f / 1920.0f;
    glm::vec4 rect{0, 0, 1, 1};

    glm::mat4 WorldToCameraMatrix() const;
    glm::mat4 ProjectionMatrix() const;
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;

    void ReadFields(const nlohmann::json& fields, FieldContext& context) override;
    nlohmann::json WriteFields() const override;
};

}  // namespace host
