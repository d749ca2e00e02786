/*
 * Keeps a drawable rectangle's size, pivot, colour and depth, and turns them into vertices for a
 * panel to batch. The setters of these four return early when nothing differs, otherwise store the
 * value and raise m_changed; UpdateGeometry later reads that flag, refills through OnFill and
 * moves the points into panel space. OnEnable and OnUpdate join a panel through CreatePanel, while
 * OnDisable and OnDestroy leave it. A new texture or shader can go straight to a draw call the
 * widget has to itself; otherwise the widget leaves its panel and joins again.
 */
#include "platform/uikit/UIWidget.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/graphics/Material.h"
#include "platform/graphics/Shader.h"
#include "platform/host/JsonFields.h"
#include "platform/physics/BoxCollider.h"
#include "platform/uikit/UIDrawCall.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UikitFields.h"

namespace uikit {

namespace {

int NextSerial() {
    static int serial = 0;
    return ++serial;
}

void CheckSize(int size, const char* side) {
    if (size < 0)
        throw std::invalid_argument(std::string("Failed to set the widget ") + side + " to " +
                                    std::to_string(size) + ": a size is not negative.");
}

}  // namespace

void UIGeometry::Clear() {
    verts.clear();
    uvs.clear();
    cols.clear();
    panelVerts.clear();
}

UIWidget::UIWidget() : m_serial(NextSerial()) {}

UIWidget::~UIWidget() {
    if (m_panel) m_panel->RemoveWidget(*this);
}

void UIWidget::SetWidth(int width) {
    CheckSize(width, "width");
    // The sign is checked before this clamp; the other way round, a negative width would quietly
    // become 2.
    width = std::max(kMinSize, width);
    int height = m_height;
    // The ratio is width over height: width 101 at ratio 2 gives 50.5, which lround takes to 51.
    if (m_keepAspect == AspectRatioSource::BasedOnWidth)
        height = std::max(kMinSize, static_cast<int>(std::lround(width / m_aspectRatio)));
    if (width == m_width && height == m_height) return;
    m_width = width;
    m_height = height;
    DimensionsChanged();
}

void UIWidget::SetHeight(int height) {
    CheckSize(height, "height");
    height = std::max(kMinSize, height);
    int width = m_width;
    if (m_keepAspect == AspectRatioSource::BasedOnHeight)
        width = std::max(kMinSize, static_cast<int>(std::lround(height * m_aspectRatio)));
    if (width == m_width && height == m_height) return;
    m_width = width;
    m_height = height;
    DimensionsChanged();
}

void UIWidget::SetDimensions(int width, int height) {
    // Both sides are checked before either is stored, so a negative height does not leave a new
    // width behind.
    CheckSize(width, "width");
    CheckSize(height, "height");
    SetWidth(width);
    // A width-led aspect already gave the height.
    if (m_keepAspect != AspectRatioSource::BasedOnWidth) SetHeight(height);
}

void UIWidget::SetKeepAspectRatio(AspectRatioSource mode) {
    const int value = static_cast<int>(mode);
    if (value < 0 || value > 2)
        throw std::invalid_argument("Failed to set the aspect mode to " + std::to_string(value) +
                                    ": it is Free 0, BasedOnWidth 1 or BasedOnHeight 2.");
    m_keepAspect = mode;
    if (mode == AspectRatioSource::BasedOnWidth) {
        const int w = m_width;
        // No stored width is -1, so SetWidth cannot take its early return: it puts w back, derives
        // the height and raises the notice even when the size ends up the same.
        m_width = -1;  // forces the height to follow
        SetWidth(w);
    } else if (mode == AspectRatioSource::BasedOnHeight) {
        const int h = m_height;
        m_height = -1;
        SetHeight(h);
    }
}

void UIWidget::SetAspectRatio(float ratio) {
    // Written as a negated test so that NaN, for which every ordered comparison is false, is
    // refused too; isfinite refuses infinity.
    if (!(ratio > 0) || !std::isfinite(ratio))
        throw std::invalid_argument("Failed to set the aspect ratio to " + std::to_string(ratio) +
                                    ": it is above 0.");
    m_aspectRatio = ratio;
    SetKeepAspectRatio(m_keepAspect);
}

void UIWidget::SetPivot(Pivot pivot) {
    SetPivot(static_cast<int>(pivot));
}

void UIWidget::SetPivot(int pivot) {
    if (pivot < 0 || pivot > 8)
        throw std::invalid_argument("Failed to set the pivot to " + std::to_string(pivot) +
                                    ": it is TopLeft 0 to BottomRight 8.");
    if (static_cast<Pivot>(pivot) == m_pivot) return;
    m_pivot = static_cast<Pivot>(pivot);
    MarkAsChanged();
}

// Pivots are numbered row by row from the top, three a row. Right is 5: 5 % 3 = 2 gives x 1.0, and
// 5 / 3 = 1 gives y 0.5.
glm::vec2 UIWidget::PivotOffsetOf(Pivot pivot) {
    const int p = static_cast<int>(pivot);
    return {static_cast<float>(p % 3) * 0.5f, 1.0f - static_cast<float>(p / 3) * 0.5f};
}

void UIWidget::SetColor(const glm::vec4& color) {
    if (color == m_color) return;
    m_color = color;
    // Final alpha is multiplied down the hierarchy, so the widgets below must drop their cached
    // value as well.
    Invalidate(true);
}

void UIWidget::SetAlpha(float alpha) {
    glm::vec4 c = m_color;
    c.a = alpha;
    SetColor(c);
}

void UIWidget::SetDepth(int depth) {
    if (depth == m_depth) return;
    m_depth = depth;
    MarkAsChanged();
    if (m_panel) m_panel->Refresh();
}

// Panel depth 2 and own depth 15 give 2015, so panels sort first while widget depths stay within 0
// to 999. A widget without a panel looks one up here but does not join it.
int UIWidget::RaycastDepth() const {
    UIPanel* panel = m_panel ? m_panel : UIPanel::Find(transform());
    return panel ? panel->Depth() * 1000 + m_depth : m_depth;
}

// The object's own widget answers even when it is disabled; only the widgets found below are
// filtered. The starting maximum doubles as the mark for none found.
int UIWidget::CalculateRaycastDepth(host::SceneObject& object) {
    if (auto widget = object.GetComponent<UIWidget>()) return widget->RaycastDepth();
    std::vector<std::shared_ptr<UIWidget>> widgets;
    object.GetComponentsInChildren<UIWidget>(widgets, false);
    int best = std::numeric_limits<int>::max();
    for (auto& w : widgets)
        if (w->Enabled()) best = std::min(best, w->RaycastDepth());
    return best == std::numeric_limits<int>::max() ? 0 : best;
}

glm::vec4 UIWidget::DrawingDimensions() const {
    const glm::vec2 offset = PivotOffset();
    const float x0 = -offset.x * static_cast<float>(m_width);
    const float y0 = -offset.y * static_cast<float>(m_height);
    return {x0, y0, x0 + static_cast<float>(m_width), y0 + static_cast<float>(m_height)};
}

Corners UIWidget::LocalCorners() const {
    const glm::vec2 offset = PivotOffset();
    const float x0 = -offset.x * static_cast<float>(m_width);
    const float y0 = -offset.y * static_cast<float>(m_height);
    const float x1 = x0 + static_cast<float>(m_width);
    const float y1 = y0 + static_cast<float>(m_height);
    return {glm::vec3(x0, y0, 0), glm::vec3(x0, y1, 0), glm::vec3(x1, y1, 0), glm::vec3(x1, y0, 0)};
}

void UIWidget::MakePixelPerfect() {
    glm::vec3& p = transform().localPosition;
    p = glm::vec3(std::round(p.x), std::round(p.y), std::round(p.z));
    transform().localScale = glm::vec3(1.0f);
}

void UIWidget::MarkAsChanged() {
    // The panel's next step sees the flag; only a depth change re-sorts.
    m_changed = true;
}

void UIWidget::RemoveFromPanel() {
    if (m_panel) m_panel->RemoveWidget(*this);
    m_panel = nullptr;
    m_drawCall = nullptr;
    m_changed = true;
}

void UIWidget::Invalidate(bool includeChildren) {
    m_alphaFrame = -1;
    m_changed = true;
    if (!includeChildren || !Object()) return;
    std::vector<std::shared_ptr<UIWidget>> below;
    // Each widget below clears only itself, so none is reached a second time through another
    // widget's call.
    Object()->GetComponentsInChildren<UIWidget>(below, true);
    for (auto& w : below)
        if (w.get() != this) w->Invalidate(false);
}

// Returns the panel already joined, even for an inactive widget, and null when there is none to
// join. During AddWidget the widget's Panel() is still null, because m_panel is set afterwards.
UIPanel* UIWidget::CreatePanel() {
    if (m_panel || !IsActiveAndEnabled()) return m_panel;
    if (UIPanel* panel = UIPanel::Find(transform())) {
        panel->AddWidget(*this);
        m_panel = panel;
        m_changed = true;
    }
    return m_panel;
}

std::shared_ptr<host::Texture> UIWidget::mainTexture() const {
    if (m_texture) return m_texture;
    auto mat = material();
    return mat ? mat->GetTexture("_MainTex") : nullptr;
}

void UIWidget::Rebatch() {
    RemoveFromPanel();
    CreatePanel();
}

void UIWidget::SetMainTexture(std::shared_ptr<host::Texture> texture) {
    if (texture == m_texture) return;
    // A draw call with this one widget can take the texture in place. In a shared one the other
    // widgets would change texture too, so there the widget leaves and joins again.
    if (m_drawCall && m_drawCall->WidgetCount() == 1 && !m_material) {
        m_texture = std::move(texture);
        m_drawCall->SetMainTexture(m_texture);
        return;
    }
    m_texture = std::move(texture);
    Rebatch();
}

void UIWidget::SetMaterial(std::shared_ptr<host::Material> mat) {
    if (mat == m_material) return;
    // shader() reads the material first. Clearing the old shader keeps it from coming back when
    // the material is later set to null.
    m_shader = nullptr;
    m_material = std::move(mat);
    Rebatch();
}

std::shared_ptr<host::Shader> UIWidget::shader() const {
    auto mat = material();
    return mat ? mat->shader() : m_shader;
}

void UIWidget::SetShader(std::shared_ptr<host::Shader> value) {
    if (value == m_shader) return;
    if (m_drawCall && m_drawCall->WidgetCount() == 1 && !m_material) {
        m_shader = std::move(value);
        m_drawCall->SetShader(m_shader);
        return;
    }
    m_shader = std::move(value);
    // A material would hide the new shader in shader(), so it is dropped.
    m_material = nullptr;
    Rebatch();
}

void UIWidget::OnFill(std::vector<glm::vec3>&, std::vector<glm::vec2>&, std::vector<glm::vec4>&) {}

// Computed once for a frame number, then served from the cache until Invalidate. Alpha 0.5 under a
// parent at 0.8 gives 0.4. A panel on the same object takes precedence over ParentRect.
float UIWidget::CalculateFinalAlpha(int frameID) {
    if (m_alphaFrame == frameID) return m_finalAlpha;
    m_alphaFrame = frameID;
    UIRect* parent = nullptr;
    if (auto own = GetComponent<UIPanel>()) parent = own.get();
    if (!parent) parent = ParentRect();
    m_finalAlpha = m_color.a * (parent ? parent->CalculateFinalAlpha(frameID) : 1.0f);
    return m_finalAlpha;
}

// Built on DrawingDimensions, so an override of that also shapes the box. For (0, 0, 100, 40) the
// centre is (50, 20) and the size (100, 40).
void UIWidget::ResizeCollider() {
    if (!Object()) return;
    auto box = GetComponent<host::BoxCollider>();
    if (!box) box = Object()->AddComponent<host::BoxCollider>();
    const glm::vec4 d = DrawingDimensions();
    box->SetCenter({(d.x + d.z) * 0.5f, (d.y + d.w) * 0.5f, 0.0f});
    box->SetSize({d.z - d.x, d.w - d.y, 0.0f});
}

host::Bounds UIWidget::CalculateRelativeWidgetBounds(host::Transform& relativeTo, host::Transform& content,
                                                     bool considerInactive) {
    std::vector<std::shared_ptr<UIWidget>> widgets;
    content.Owner()->GetComponentsInChildren<UIWidget>(widgets, considerInactive);
    bool any = false;
    // The box starts inside out so that the first corner sets both ends. With no corner it would
    // stay that way, hence the flag and the default bounds.
    glm::vec3 lo(std::numeric_limits<float>::max());
    glm::vec3 hi(std::numeric_limits<float>::lowest());
    const glm::mat4 toRelative = relativeTo.WorldToLocal();
    for (auto& w : widgets) {
        if (!considerInactive && !w->Enabled()) continue;
        for (const auto& corner : w->WorldCorners()) {
            const glm::vec3 p = glm::vec3(toRelative * glm::vec4(corner, 1.0f));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
            any = true;
        }
    }
    return any ? host::Bounds::FromMinMax(lo, hi) : host::Bounds{};
}

void UIWidget::DimensionsChanged() {
    MarkAsChanged();
    // The collider is fitted before the notice, so handlers see it at the new size.
    if (autoResizeBoxCollider) ResizeCollider();
    onDimensionsChanged.Raise(*this);
}

void UIWidget::OnAnchor() {
    host::SceneObject* parentObject = transform().Parent();
    const host::Transform* space = parentObject ? &parentObject->transform() : nullptr;
    // Where the rectangle is now, in the parent's space.
    const glm::vec3 position = transform().localPosition;
    const glm::vec2 offset = PivotOffset();
    float left = position.x - offset.x * static_cast<float>(m_width);
    float bottom = position.y - offset.y * static_cast<float>(m_height);
    float right = left + static_cast<float>(m_width);
    float top = bottom + static_cast<float>(m_height);
    // A side whose anchor has no target keeps its present edge, already stored in out. Sides are
    // indexed 0 left, 1 top, 2 right, 3 bottom.
    auto resolve = [&](const AnchorPoint& anchor, bool horizontal, float& out) {
        host::SceneObject* target = anchor.Target();
        if (!target) return;
        const Sides sides = TargetSides(*target, space);
        out = horizontal ? anchor.Resolve(sides[0].x, sides[2].x) : anchor.Resolve(sides[3].y, sides[1].y);
    };
    resolve(leftAnchor, true, left);
    resolve(rightAnchor, true, right);
    resolve(bottomAnchor, false, bottom);
    resolve(topAnchor, false, top);
    // Edges that cross give a negative span; the clamp turns it into kMinSize, so SetDimensions
    // does not throw.
    const int width = std::max(kMinSize, static_cast<int>(std::lround(right - left)));
    const int height = std::max(kMinSize, static_cast<int>(std::lround(top - bottom)));
    // Puts the pivot back between the new edges: 0 and 200 with x offset 0.5 give x 100. The
    // position is set before the size so that onDimensionsChanged handlers see both.
    transform().localPosition =
        glm::vec3(std::lerp(left, right, offset.x), std::lerp(bottom, top, offset.y), position.z);
    SetDimensions(width, height);
}

bool UIWidget::UpdateGeometry(int frameID, const glm::mat4& widgetToPanel) {
    // Runs before the tests below, so a change it marks is filled in this same step.
    OnUpdateStep();
    const float alpha = CalculateFinalAlpha(frameID);
    const bool moved = widgetToPanel != m_lastToPanel;
    if (!m_changed && !moved && alpha == m_lastAlpha) return false;
    // A move alone keeps the old fill and only transforms the points again.
    if (m_changed || alpha != m_lastAlpha) {
        m_geometry.Clear();
        OnFill(m_geometry.verts, m_geometry.uvs, m_geometry.cols);
        // A fill that broke the four-a-quad rule draws nothing rather than
        // mixing channels of different lengths.
        if (m_geometry.uvs.size() != m_geometry.verts.size() ||
            m_geometry.cols.size() != m_geometry.verts.size())
            m_geometry.Clear();
        // Runs after the length check and before the transform, so positions the handler changes
        // reach panelVerts. The index is 0 because the lists hold this widget alone.
        if (onPostFill) onPostFill(*this, 0, m_geometry.verts, m_geometry.uvs, m_geometry.cols);
    }
    m_geometry.panelVerts.clear();
    m_geometry.panelVerts.reserve(m_geometry.verts.size());
    for (const auto& v : m_geometry.verts)
        m_geometry.panelVerts.push_back(glm::vec3(widgetToPanel * glm::vec4(v, 1.0f)));
    m_lastToPanel = widgetToPanel;
    m_lastAlpha = alpha;
    m_changed = false;
    return true;
}

void UIWidget::OnCreate() {
    if (autoResizeBoxCollider) ResizeCollider();
}

void UIWidget::OnEnable() {
    UIRect::OnEnable();
    m_changed = true;
    CreatePanel();
}

void UIWidget::OnUpdate() {
    UIRect::OnUpdate();
    // Moved under another panel, or left its own when its batching key
    // changed: join the nearest one again.
    if (m_panel && UIPanel::Find(transform()) != m_panel) RemoveFromPanel();
    // Tried on each update while there is no panel, so one added above later can still be found.
    if (!m_panel) CreatePanel();
}

void UIWidget::OnDisable() {
    RemoveFromPanel();
}

void UIWidget::OnDestroy() {
    RemoveFromPanel();
}

void UIWidget::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    UIRect::ReadFields(fields, context);
    if (fields.contains("pivot")) SetPivot(host::IntegerField<int>(fields["pivot"], "pivot"));
    // Ratio and mode come before the sizes, so the final SetDimensions derives the following side
    // from them.
    if (fields.contains("aspectRatio"))
        SetAspectRatio(host::FloatField(fields["aspectRatio"], "aspectRatio"));
    if (fields.contains("keepAspectRatio"))
        SetKeepAspectRatio(
            host::IntegerField<AspectRatioSource>(fields["keepAspectRatio"], "keepAspectRatio"));
    // A missing key keeps the present value. In the width-led mode the height read here is still
    // checked, then gives way to the derived one.
    const int width = host::IntegerField<int>(fields, "width", m_width);
    const int height = host::IntegerField<int>(fields, "height", m_height);
    SetDimensions(width, height);
    glm::vec4 color = m_color;
    ReadVec4(fields, "color", color);
    SetColor(color);
    SetDepth(host::IntegerField<int>(fields, "depth", m_depth));
    ReadBool(fields, "autoResizeBoxCollider", autoResizeBoxCollider);
}

nlohmann::json UIWidget::WriteFields() const {
    nlohmann::json out = UIRect::WriteFields();
    out["width"] = m_width;
    out["height"] = m_height;
    out["pivot"] = static_cast<int>(m_pivot);
    out["color"] = ToJson(m_color);
    out["depth"] = m_depth;
    out["keepAspectRatio"] = static_cast<int>(m_keepAspect);
    out["aspectRatio"] = m_aspectRatio;
    out["autoResizeBoxCollider"] = autoResizeBoxCollider;
    return out;
}

}  // namespace uikit
