/*
 * Gathers the geometry of widgets that share material, textures and shader into one mesh, drawn
 * with a private copy of their material. A batch starts with Create or Reset, is filled by Add,
 * which does not check Batches itself, and reaches the mesh only with UpdateGeometry. Widgets are
 * held by plain pointers and point back to their draw call, so a widget has to be taken out with
 * Forget before it dies.
 */
#include "platform/uikit/UIDrawCall.h"

#include <algorithm>

#include "platform/graphics/Material.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/graphics/Shader.h"
#include "platform/host/Host.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UIWidget.h"

namespace uikit {

namespace {

UIDrawCall::ShaderLookup& Lookup() {
    static UIDrawCall::ShaderLookup lookup = [](const std::string& name) { return host::Shader::Find(name); };
    return lookup;
}

// "Hidden/Foo 2" and "Foo 2" both come from "Foo".
std::string BaseName(std::string name) {
    const std::string hidden = "Hidden/";
    if (name.rfind(hidden, 0) == 0) name.erase(0, hidden.size());
    const size_t space = name.find_last_of(' ');
    if (space != std::string::npos && space + 1 < name.size() &&
        std::all_of(name.begin() + static_cast<long>(space) + 1, name.end(),
                    [](char c) { return c >= '0' && c <= '9'; }))
        name.erase(space);
    return name;
}

}  // namespace

void UIDrawCall::SetShaderLookup(ShaderLookup lookup) {
    if (lookup)
        Lookup() = std::move(lookup);
    else
        Lookup() = [](const std::string& name) { return host::Shader::Find(name); };
}

const UIDrawCall::ShaderLookup& UIDrawCall::GetShaderLookup() {
    return Lookup();
}

std::shared_ptr<host::Shader> UIDrawCall::FindShader(const std::string& baseName, int clipCount) {
    std::vector<std::string> candidates;
    if (clipCount > 0) {
        std::string suffix(1, ' ');
        suffix += std::to_string(clipCount);
        // For "Foo" and two clips this tries "Hidden/Foo 2", "Foo 2" and "Foo". The default shader
        // is the last resort and is looked up in the host, past any replaced lookup.
        candidates = {"Hidden/" + baseName + suffix, baseName + suffix, baseName};
    } else {
        candidates = {baseName};
    }
    for (const auto& name : candidates)
        if (auto shader = Lookup()(name)) return shader;
    return host::Shader::Find(kDefaultShader);
}

UIDrawCall* UIDrawCall::Create(UIPanel& panel, UIWidget& first, int clipCount,
                               std::shared_ptr<host::SceneObject>& object) {
    auto& h = host::Host::Current();
    object = h.CreateObject("_UIDrawCall");
    object->hideFlags = host::HideFlags::HideAndDontSave;
    h.DontDestroyOnLoad(object.get());
    object->AddComponent<host::MeshFilter>();
    // The renderer has to exist before Reset, because MakeMaterial assigns the material to it and
    // passes over a missing one.
    object->AddComponent<host::MeshRenderer>();
    auto dc = object->AddComponent<UIDrawCall>();
    dc->m_panel = &panel;
    dc->Reset(first, clipCount);
    dc->FollowPanel();
    return dc.get();
}

void UIDrawCall::Reset(UIWidget& first, int clipCount) {
    // A widget may have joined another draw call since, so its pointer is cleared only if it still
    // leads here.
    for (auto* w : m_widgets)
        if (w->DrawCall() == this) w->SetDrawCall(nullptr);
    m_widgets.clear();
    verts.clear();
    uvs.clear();
    cols.clear();
    auto material = first.material();
    auto texture = first.mainTexture();
    auto renderTexture = first.mainRenderTexture();
    auto shader = first.shader();
    // Compared before the moves below overwrite the old values. An unchanged batch keeps its
    // material.
    const bool same = m_dynamicMaterial && material == m_baseMaterial && texture == m_texture &&
                      renderTexture == m_renderTexture && shader == m_widgetShader &&
                      clipCount == m_clipCount;
    m_baseMaterial = std::move(material);
    m_texture = std::move(texture);
    m_renderTexture = std::move(renderTexture);
    m_widgetShader = std::move(shader);
    if (!same) MakeMaterial(clipCount);
}

void UIDrawCall::MakeMaterial(int clipCount) {
    m_clipCount = clipCount;
    std::string base = kDefaultShader;
    if (m_baseMaterial && m_baseMaterial->shader())
        base = m_baseMaterial->shader()->DeclaredName();
    else if (m_widgetShader)
        base = m_widgetShader->DeclaredName();
    m_shader = FindShader(BaseName(base), clipCount);
    if (m_baseMaterial) {
        // A copy, so the texture, queue and clip values set on it stay out of the base material.
        m_dynamicMaterial = std::make_shared<host::Material>(*m_baseMaterial);
        m_dynamicMaterial->SetShader(m_shader);
    } else {
        m_dynamicMaterial = std::make_shared<host::Material>(m_shader);
    }
    m_dynamicMaterial->SetName("[UIDrawCall] " + m_dynamicMaterial->Name());
    if (m_texture) m_dynamicMaterial->SetTexture("_MainTex", m_texture);
    // Queue and texture are put on the new material here, the clip vectors are not, so a clipped
    // panel needs ApplyClip afterwards.
    m_dynamicMaterial->SetRenderQueue(renderQueue);
    if (auto renderer = GetComponent<host::MeshRenderer>()) renderer->SetSharedMaterial(m_dynamicMaterial);
}

bool UIDrawCall::Batches(const UIWidget& widget) const {
    return widget.material() == m_baseMaterial && widget.mainTexture() == m_texture &&
           widget.mainRenderTexture() == m_renderTexture && widget.shader() == m_widgetShader;
}

void UIDrawCall::Add(UIWidget& widget) {
    m_widgets.push_back(&widget);
    widget.SetDrawCall(this);
    const UIGeometry& g = widget.Geometry();
    verts.insert(verts.end(), g.panelVerts.begin(), g.panelVerts.end());
    uvs.insert(uvs.end(), g.uvs.begin(), g.uvs.end());
    cols.insert(cols.end(), g.cols.begin(), g.cols.end());
}

void UIDrawCall::Forget(UIWidget& widget) {
    // The widget's vertices stay in the arrays until the next Reset.
    std::erase(m_widgets, &widget);
    if (widget.DrawCall() == this) widget.SetDrawCall(nullptr);
}

void UIDrawCall::SetMainTexture(std::shared_ptr<host::Texture> texture) {
    // Batches and Reset compare against this too, so a widget that still reports the old texture
    // no longer fits, and a Reset from it makes a new material.
    m_texture = std::move(texture);
    if (m_dynamicMaterial) m_dynamicMaterial->SetTexture("_MainTex", m_texture);
}

void UIDrawCall::SetShader(std::shared_ptr<host::Shader> shader) {
    m_widgetShader = std::move(shader);
    MakeMaterial(m_clipCount < 0 ? 0 : m_clipCount);
}

int UIDrawCall::FinalRenderQueue() const {
    return m_dynamicMaterial ? m_dynamicMaterial->RenderQueue() : renderQueue;
}

void UIDrawCall::ApplyQueue(int queue) {
    renderQueue = queue;
    if (m_dynamicMaterial) m_dynamicMaterial->SetRenderQueue(queue);
}

void UIDrawCall::ApplyClip(const glm::vec4& region, const glm::vec2& softness, bool clipping) {
    clipRect = region;
    clipSoftness = softness;
    clipped = clipping;
    if (!m_dynamicMaterial || !clipping) return;
    // The region is a centre (x, y) and a size (z, w), and the first vector maps it to -1..1 as p
    // * zw + xy. For (100, 0, 200, 100) it is (-1, 0, 0.01, 0.02), which takes the right edge x =
    // 200 to 1. The lower bound keeps an empty region from dividing by zero.
    const float hw = std::max(region.z * 0.5f, 0.001f);
    const float hh = std::max(region.w * 0.5f, 0.001f);
    m_dynamicMaterial->SetVector("_ClipRange0", {-region.x / hw, -region.y / hh, 1.0f / hw, 1.0f / hh});
    // A half width of 100 with softness 20 gives 5; zero softness takes 1000 instead of a division
    // by zero.
    const glm::vec2 sharpness(softness.x > 0 ? hw / softness.x : 1000.0f,
                              softness.y > 0 ? hh / softness.y : 1000.0f);
    m_dynamicMaterial->SetVector("_ClipArgs0", {sharpness.x, sharpness.y, 0.0f, 1.0f});
}

void UIDrawCall::UpdateGeometry() {
    if (!m_mesh) {
        m_mesh = std::make_shared<host::Mesh>("[UIDrawCall]");
        m_mesh->MarkDynamic();
        if (auto filter = GetComponent<host::MeshFilter>()) filter->SetSharedMesh(m_mesh);
    }
    m_mesh->Clear(false);
    m_mesh->SetIndexFormat(verts.size() > host::Mesh::MaxUInt16Vertices ? host::IndexFormat::UInt32
                                                                        : host::IndexFormat::UInt16);
    std::vector<int> triangles;
    triangles.reserve(verts.size() / 4 * 6);
    // Each four vertices form a quad of two triangles, 0 1 2 and 2 3 0, so 8 vertices give 12
    // indices. A remainder below four gets no triangles.
    for (int i = 0; i + 3 < static_cast<int>(verts.size()); i += 4)
        triangles.insert(triangles.end(), {i, i + 1, i + 2, i + 2, i + 3, i});
    m_mesh->SetVertices(verts);
    m_mesh->SetUVs(0, uvs);
    m_mesh->SetColors(cols);
    m_mesh->SetTriangles(std::move(triangles));
}

void UIDrawCall::FollowPanel() {
    if (!m_panel || !Object() || !m_panel->Object()) return;
    auto& t = transform();
    const auto& p = m_panel->transform();
    // Create gives the object no parent, so the panel's world pose can go into the local fields.
    // It carries the panel-space vertices into the world.
    t.localPosition = p.Position();
    t.localRotation = p.Rotation();
    t.localScale = p.LossyScale();
    if (Object()->Layer() != m_panel->Object()->Layer()) Object()->SetLayer(m_panel->Object()->Layer());
}

void UIDrawCall::OnWillRenderObject(host::Camera& /*camera*/) {
    // Handlers may add or drop widgets, so the loop walks a copy and looks each pointer up again
    // before using it. Holding the material keeps it alive for the whole loop even if a handler
    // causes a new one to be made.
    const auto widgets = m_widgets;
    const auto material = m_dynamicMaterial;
    for (auto* w : widgets)
        if (std::find(m_widgets.begin(), m_widgets.end(), w) != m_widgets.end()) w->onRender.Raise(material);
}

void UIDrawCall::OnDestroy() {
    // The widgets can outlive this draw call, so their back pointers must not be left dangling.
    for (auto* w : m_widgets)
        if (w->DrawCall() == this) w->SetDrawCall(nullptr);
    m_widgets.clear();
}

}  // namespace uikit
