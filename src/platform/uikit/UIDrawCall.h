#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/graphics/CameraNotices.h"
#include "platform/host/Component.h"

namespace host {
class Material;
class Mesh;
class MeshRenderer;
class RenderTexture;
class Shader;
class Texture;
}  // namespace host

namespace uikit {

class UIPanel;
class UIWidget;

// One batch of a panel's widgets: a hidden object on the panel's layer with
// a mesh renderer and a material of its own, made from the widgets' material,
// else their shader, else "Unlit/Transparent Colored".
class UIDrawCall : public host::Component, public host::CameraNotices {
public:
    // Answers the shader of a name, or null. Replaceable; the host's shader
    // search by default.
    using ShaderLookup = std::function<std::shared_ptr<host::Shader>(const std::string& name)>;
    static void SetShaderLookup(ShaderLookup lookup);
    static const ShaderLookup& GetShaderLookup();
    // The shader a draw call of `clipCount` clipping panels uses for the
    // shader named `baseName`: "Hidden/<base> <c>", "<base> <c>", "<base>"
    // through the lookup, else the host's "Unlit/Transparent Colored".
    static std::shared_ptr<host::Shader> FindShader(const std::string& baseName, int clipCount);
    static constexpr const char* kDefaultShader = "Unlit/Transparent Colored";

    // Made by the panel with the first widget of the batch; `object` takes
    // the hidden object that carries it.
    static UIDrawCall* Create(UIPanel& panel, UIWidget& first, int clipCount,
                              std::shared_ptr<host::SceneObject>& object);
    // Starts the batch again at `first`, keeping the material when the
    // batching key stays.
    void Reset(UIWidget& first, int clipCount);

    UIPanel* Panel() const { return m_panel; }
    const std::vector<UIWidget*>& Widgets() const { return m_widgets; }
    int WidgetCount() const { return static_cast<int>(m_widgets.size()); }
    int VertexCount() const { return static_cast<int>(verts.size()); }
    bool Batches(const UIWidget& widget) const;
    void Add(UIWidget& widget);
    // The widget left the panel: no notice reaches it any more.
    void Forget(UIWidget& widget);

    const std::shared_ptr<host::Material>& BaseMaterial() const { return m_baseMaterial; }
    const std::shared_ptr<host::Material>& DynamicMaterial() const { return m_dynamicMaterial; }
    const std::shared_ptr<host::Texture>& MainTexture() const { return m_texture; }
    const std::shared_ptr<host::RenderTexture>& MainRenderTexture() const { return m_renderTexture; }
    const std::shared_ptr<host::Shader>& Shader() const { return m_shader; }
    // Straight onto the material, as a single-widget draw call takes a new
    // texture or shader without a rebuild.
    void SetMainTexture(std::shared_ptr<host::Texture> texture);
    void SetShader(std::shared_ptr<host::Shader> shader);

    int renderQueue = 3000;
    int FinalRenderQueue() const;
    // (cx, cy, w, h) in panel space, softness (x, y).
    glm::vec4 clipRect{0.0f};
    glm::vec2 clipSoftness{0.0f};
    bool clipped = false;
    void ApplyClip(const glm::vec4& region, const glm::vec2& softness, bool clipping);
    void ApplyQueue(int queue);

    // The batch's geometry in panel space.
    std::vector<glm::vec3> verts;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec4> cols;
    // Moves the geometry into the mesh and the object onto the panel.
    void UpdateGeometry();
    // Places the object where the panel is, on the panel's layer.
    void FollowPanel();

    void OnWillRenderObject(host::Camera& camera) override;
    void OnDestroy() override;

private:
    void MakeMaterial(int clipCount);

    UIPanel* m_panel = nullptr;
    std::vector<UIWidget*> m_widgets;
    std::shared_ptr<host::Material> m_baseMaterial;
    std::shared_ptr<host::Material> m_dynamicMaterial;
    std::shared_ptr<host::Texture> m_texture;
    std::shared_ptr<host::RenderTexture> m_renderTexture;
    std::shared_ptr<host::Shader> m_widgetShader;
    std::shared_ptr<host::Shader> m_shader;
    std::shared_ptr<host::Mesh> m_mesh;
    int m_clipCount = -1;
};

}  // namespace uikit
