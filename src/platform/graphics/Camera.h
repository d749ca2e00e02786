#pragma once
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/graphics/CommandBuffer.h"
#include "platform/graphics/Ray.h"
#include "platform/host/Component.h"

namespace host {

class Host;
class RenderTexture;
class Shader;

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// A camera: holds its settings and computes its matrices. Nothing is drawn.
//
// Points come in three spaces: world; viewport, (0, 0) to (1, 1) over the
// camera's own rectangle with z the distance in front of the camera in world
// units; and screen, in pixels from the bottom left of the screen, with the
// same z.
class Camera : public Component {
public:
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    glm::vec4 backgroundColor{0.19f, 0.3f, 0.47f, 0.0f};
    float depth = 0;
    bool orthographic = false;
    float orthographicSize = 5;
    float fieldOfView = 60;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    int cullingMask = -1;
    bool allowHDR = true;
    bool allowMSAA = true;
    bool useOcclusionCulling = true;
    bool allowDynamicResolution = false;
    // Width over height; 0 follows the pixel rectangle.
    float aspect = 0;
    // The view rectangle, fractions of the screen (x, y, width, height),
    // origin bottom left.
    glm::vec4 rect{0, 0, 1, 1};
    // Null renders to the screen.
    std::shared_ptr<RenderTexture> targetTexture;
    // Renders into an intermediate texture even without an image hook.
    bool forceIntoRenderTexture = false;

    // Renders this camera once now, with every notice, whether it is
    // enabled or not. A camera asked to render from inside its own render
    // refuses with an error in the log.
    void Render();
    // Renders once with every drawn material's shader replaced by `shader`
    // (null: as Render()); `tag` names the shaders' tag that picks the
    // replacement, recorded as given.
    void RenderWithShader(std::shared_ptr<Shader> shader, const std::string& tag);
    // Colour into one texture and depth into another; the colour texture
    // becomes the target texture.
    void SetTargetBuffers(std::shared_ptr<RenderTexture> color, std::shared_ptr<RenderTexture> depth);
    // The texture depth goes into: the depth buffer set by SetTargetBuffers,
    // else the target texture.
    std::shared_ptr<RenderTexture> DepthTarget() const;
    bool IsRendering() const { return m_rendering; }

    // Buffers run at `event` of each render, in the order added. Adding one
    // already there at that event adds nothing.
    void AddCommandBuffer(CameraEvent event, std::shared_ptr<CommandBuffer> buffer) {
        m_commandBuffers.Add(event, std::move(buffer));
    }
    void RemoveCommandBuffer(CameraEvent event, const std::shared_ptr<CommandBuffer>& buffer) {
        m_commandBuffers.Remove(event, buffer);
    }
    void RemoveCommandBuffers(CameraEvent event) { m_commandBuffers.RemoveAll(event); }
    void RemoveAllCommandBuffers() { m_commandBuffers.Clear(); }
    std::vector<std::shared_ptr<CommandBuffer>> GetCommandBuffers(CameraEvent event) const {
        return m_commandBuffers.Get(event);
    }
    int CommandBufferCount() const { return static_cast<int>(m_commandBuffers.Entries().size()); }

    // The first enabled camera whose object is tagged "MainCamera", or null.
    static std::shared_ptr<Camera> Main();
    // Every enabled camera of the current host, in ascending depth (ties
    // keep scene order).
    static std::vector<std::shared_ptr<Camera>> AllCameras();
    // The first enabled camera whose culling mask holds `layer`, or null.
    static std::shared_ptr<Camera> FirstForLayer(int layer);
    // Every camera of the host, enabled or not, with its settings; keys in
    // a fixed order so two dumps compare as text.
    static nlohmann::json Dump(const Host& host);

    float Aspect() const;
    // The view rectangle in pixels, kept inside the screen.
    glm::vec4 PixelRect() const;
    int PixelWidth() const;
    int PixelHeight() const;

    // The matrices follow the transform and the lens until set; a reset
    // brings that back.
    glm::mat4 WorldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const glm::mat4& matrix) { m_worldToCamera = matrix; }
    void ResetWorldToCameraMatrix() { m_worldToCamera.reset(); }
    bool HasWorldToCameraMatrix() const { return m_worldToCamera.has_value(); }
    glm::mat4 ProjectionMatrix() const;
    void SetProjectionMatrix(const glm::mat4& matrix) { m_projection = matrix; }
    void ResetProjectionMatrix() { m_projection.reset(); }
    bool HasProjectionMatrix() const { return m_projection.has_value(); }
    // This camera's projection with its near plane replaced by `clipPlane`
    // (camera space, (normal, distance)); the far plane stays put.
    glm::mat4 CalculateObliqueMatrix(const glm::vec4& clipPlane) const;
    static glm::mat4 ObliqueMatrix(const glm::mat4& projection, const glm::vec4& clipPlane);

    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
    glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
    // From the near plane through the point, direction of unit length.
    Ray ViewportPointToRay(const glm::vec3& viewport) const;
    Ray ScreenPointToRay(const glm::vec3& screen) const;

    // Takes over the other camera's settings, its set matrices, its object's
    // world placement and layer, as a camera standing in for it needs.
    void CopyFrom(const Camera& other);

    nlohmann::json Describe() const;
    void ReadFields(const nlohmann::json& fields, FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    // The size in pixels that the view rectangle divides.
    glm::vec2 TargetSize() const;
    // The view-space points where the line through a viewport point meets
    // the near and the far plane.
    std::pair<glm::vec3, glm::vec3> ViewLine(const glm::vec2& viewport) const;

    friend class CameraPass;
    AttachedCommandBuffers<CameraEvent> m_commandBuffers;
    std::shared_ptr<RenderTexture> m_depthTarget;
    bool m_rendering = false;
    std::optional<glm::mat4> m_worldToCamera;
    std::optional<glm::mat4> m_projection;
};

}  // namespace host
