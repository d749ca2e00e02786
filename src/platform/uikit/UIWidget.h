#pragma once
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/graphics/Bounds.h"
#include "platform/uikit/NoticeList.h"
#include "platform/uikit/UIRect.h"

namespace host {
class Material;
class RenderTexture;
class Shader;
class Texture;
}  // namespace host

namespace uikit {

class UIDrawCall;
class UIPanel;

enum class Pivot { TopLeft = 0, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
enum class AspectRatioSource { Free = 0, BasedOnWidth = 1, BasedOnHeight = 2 };

// What a widget's fill produced, four vertices a quad, in the widget's
// local space; `panelVerts` are the same points in its panel's space.
struct UIGeometry {
    std::vector<glm::vec3> verts;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec4> cols;
    std::vector<glm::vec3> panelVerts;
    bool HasVertices() const { return !verts.empty(); }
    void Clear();
};

// A rectangle that draws: size, pivot, colour, depth, and the geometry its
// fill gives the panel to batch. Derived widgets override the fill and the
// texture, material and shader the batching reads.
// Template fields: those of UIRect and "width", "height", "pivot",
// "color", "depth", "keepAspectRatio", "aspectRatio", "autoResizeBoxCollider".
class UIWidget : public UIRect {
public:
    static constexpr int kMinSize = 2;

    UIWidget();
    ~UIWidget() override;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Sizes below 2 read 2; a negative size throws std::invalid_argument and
    // changes nothing. With an aspect mode the other side follows.
    void SetWidth(int width);
    void SetHeight(int height);
    // Width first, then height.
    void SetDimensions(int width, int height);
    AspectRatioSource KeepAspectRatio() const { return m_keepAspect; }
    void SetKeepAspectRatio(AspectRatioSource mode);
    float AspectRatio() const { return m_aspectRatio; }
    // Not above 0: std::invalid_argument.
    void SetAspectRatio(float ratio);

    Pivot GetPivot() const { return m_pivot; }
    // A pivot outside TopLeft (0) to BottomRight (8) throws
    // std::invalid_argument and changes nothing.
    void SetPivot(Pivot pivot);
    void SetPivot(int pivot);
    // (0, 1) for TopLeft to (1, 0) for BottomRight.
    glm::vec2 PivotOffset() const { return PivotOffsetOf(m_pivot); }
    static glm::vec2 PivotOffsetOf(Pivot pivot);

    const glm::vec4& Color() const { return m_color; }
    void SetColor(const glm::vec4& color);
    float Alpha() const override { return m_color.a; }
    void SetAlpha(float alpha) override;
    int Depth() const { return m_depth; }
    void SetDepth(int depth);
    // Panel depth x 1000 + own depth (own depth without a panel).
    int RaycastDepth() const;
    // The object's widget's raycast depth, else the smallest of the enabled
    // widgets below it, else 0.
    static int CalculateRaycastDepth(host::SceneObject& object);

    // (x0, y0, x1, y1) of what the widget draws, in local space.
    virtual glm::vec4 DrawingDimensions() const;
    Corners LocalCorners() const override;
    virtual void MakePixelPerfect();

    // Refill and rebatch at the next draw-call step.
    void MarkAsChanged();
    bool IsChanged() const { return m_changed; }
    // Leaves the panel (its draw call goes at the next step); the widget
    // finds its panel again when next needed.
    void RemoveFromPanel();
    // Drops the cached final alpha (with the widgets below, when asked) so
    // it is computed again.
    void Invalidate(bool includeChildren);
    UIPanel* Panel() const { return m_panel; }
    // Finds the panel at or above the object and joins it.
    UIPanel* CreatePanel();
    UIDrawCall* DrawCall() const { return m_drawCall; }

    // Read when batching: widgets share a draw call while all three agree.
    virtual std::shared_ptr<host::Texture> mainTexture() const;
    virtual void SetMainTexture(std::shared_ptr<host::Texture> texture);
    // A render texture drawn in place of a picture; none by default.
    virtual std::shared_ptr<host::RenderTexture> mainRenderTexture() const { return nullptr; }
    virtual std::shared_ptr<host::Material> material() const { return m_material; }
    virtual void SetMaterial(std::shared_ptr<host::Material> material);
    virtual std::shared_ptr<host::Shader> shader() const;
    virtual void SetShader(std::shared_ptr<host::Shader> shader);

    // The geometry: four positions, UVs and colours a quad appended to the
    // three lists. The base widget draws nothing.
    virtual void OnFill(std::vector<glm::vec3>& verts, std::vector<glm::vec2>& uvs,
                        std::vector<glm::vec4>& cols);
    // Runs once every draw-call step before the widget is filled.
    virtual void OnUpdateStep() {}
    float CalculateFinalAlpha(int frameID) override;

    // After every fill: the widget, the index of its first vertex and the
    // three lists (which the handler may change).
    std::function<void(UIWidget&, int, std::vector<glm::vec3>&, std::vector<glm::vec2>&,
                       std::vector<glm::vec4>&)>
        onPostFill;
    // After the width or height changed.
    NoticeList<UIWidget&> onDimensionsChanged;
    // Just before a camera draws the widget's draw call, with its material.
    NoticeList<const std::shared_ptr<host::Material>&> onRender;

    // Keeps a box collider on the object at the widget's rectangle.
    bool autoResizeBoxCollider = false;
    void ResizeCollider();

    // Whether its panel showed it at the last step.
    bool IsVisible() const { return m_visible; }
    bool HasVertices() const { return m_geometry.HasVertices(); }
    const UIGeometry& Geometry() const { return m_geometry; }

    // The box around the widgets under `content`, in `relativeTo` space;
    // inactive ones count only with `considerInactive`. Empty (zero) when
    // there are none.
    static host::Bounds CalculateRelativeWidgetBounds(host::Transform& relativeTo, host::Transform& content,
                                                      bool considerInactive = false);

    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

    // The draw-call step's side (UIPanel, UIDrawCall).
    bool UpdateGeometry(int frameID, const glm::mat4& widgetToPanel);
    void SetDrawCall(UIDrawCall* drawCall) { m_drawCall = drawCall; }
    void SetVisible(bool visible) { m_visible = visible; }
    void DetachPanel() {
        m_panel = nullptr;
        m_drawCall = nullptr;
    }
    // Creation order, the tie-break of equal depths.
    int Serial() const { return m_serial; }

protected:
    void OnAnchor() override;
    // Dimensions changed by anchoring, pixel-perfect or a setter.
    void DimensionsChanged();
    // For widgets whose texture, material or shader setter must move them to
    // another draw call: leave the panel, mark changed.
    void Rebatch();

    std::shared_ptr<host::Material> m_material;
    std::shared_ptr<host::Shader> m_shader;
    std::shared_ptr<host::Texture> m_texture;

private:
    int m_width = 100;
    int m_height = 100;
    AspectRatioSource m_keepAspect = AspectRatioSource::Free;
    float m_aspectRatio = 1;
    Pivot m_pivot = Pivot::Center;
    glm::vec4 m_color{1.0f};
    int m_depth = 0;
    bool m_changed = true;
    bool m_visible = true;
    UIPanel* m_panel = nullptr;
    UIDrawCall* m_drawCall = nullptr;
    UIGeometry m_geometry;
    glm::mat4 m_lastToPanel{0.0f};
    float m_lastAlpha = -1;
    int m_serial;
};

}  // namespace uikit
