/*
 * Gathers widgets into draw calls and works out the region they are clipped and culled in.
 * UpdateAll steps the enabled panels in depth order; each Step refills widget geometry, sorts the
 * widgets if asked, rebuilds the draw calls if something changed, and then assigns render queues
 * and the clip. Changes between steps mostly just raise the rebuild and sort flags, so their cost
 * is paid once in the next Step. Widgets and enabled panels are held as raw pointers, so
 * disabling, destroying and removing must unlink them.
 */
#include "platform/uikit/UIPanel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/host/Host.h"
#include "platform/host/JsonFields.h"
#include "platform/uikit/UIDrawCall.h"
#include "platform/uikit/UIRoot.h"
#include "platform/uikit/UIWidget.h"
#include "platform/uikit/UikitFields.h"

namespace uikit {

namespace {

// Holds panels in the order they were enabled. The pointers own nothing, so Unlist has to run
// before a panel dies.
std::vector<UIPanel*>& EnabledPanels() {
    static std::vector<UIPanel*> panels;
    return panels;
}

int NextSerial() {
    static int serial = 0;
    return ++serial;
}

// Serials grow with creation, so of two panels with equal depth the older comes first and the
// order does not change between frames.
bool PanelOrder(const UIPanel* a, const UIPanel* b) {
    if (a->Depth() != b->Depth()) return a->Depth() < b->Depth();
    return a->Serial() < b->Serial();
}

// How far [low, high] must move to sit in [areaLow, areaHigh]; content
// larger than the area only closes the gap at the edge that shows one.
float ConstrainAxis(float low, float high, float areaLow, float areaHigh) {
    // Content that fits is moved by its overhang: 0 to 40 in an area of -50 to 30 returns -10.
    if (high - low <= areaHigh - areaLow) {
        if (low < areaLow) return areaLow - low;
        if (high > areaHigh) return areaHigh - high;
        return 0;
    }
    // Oversized content may overhang both edges, but must not leave a gap: -80 to 40 in an area of
    // -50 to 50 returns 10, which brings the high edge to 50.
    if (low > areaLow) return areaLow - low;
    if (high < areaHigh) return areaHigh - high;
    return 0;
}

}  // namespace

UIPanel::UIPanel() : m_serial(NextSerial()) {}

UIPanel::~UIPanel() {
    Unlist();
    for (auto* w : m_widgets) w->DetachPanel();
}

// Returns a sorted copy, so a panel that is enabled or disabled while UpdateAll walks the list
// changes only the registry.
std::vector<UIPanel*> UIPanel::List() {
    std::vector<UIPanel*> panels = EnabledPanels();
    std::stable_sort(panels.begin(), panels.end(), PanelOrder);
    return panels;
}

// The search starts at the transform's own object, so a panel's own transform finds that panel;
// null means no enabled panel on the way up to the root.
UIPanel* UIPanel::Find(host::Transform& transform) {
    for (host::SceneObject* o = transform.Owner(); o; o = o->transform().Parent())
        for (const auto& c : o->Components())
            if (auto* panel = dynamic_cast<UIPanel*>(c.get());
                panel && !panel->IsDestroyed() && panel->Enabled())
                return panel;
    return nullptr;
}

void UIPanel::SetDepth(int depth) {
    if (depth == m_depth) return;
    m_depth = depth;
    Refresh();
}

void UIPanel::SetAlpha(float alpha) {
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (alpha == m_alpha) return;
    m_alpha = alpha;
    // Drops the value cached for this frame; otherwise CalculateFinalAlpha would keep returning
    // the old product until the frame id changes.
    m_alphaFrame = -1;
    for (auto* w : m_widgets) w->Invalidate(false);
}

// Multiplies alphas up the parent chain, once per frame id: a panel at 0.5 under a parent whose
// final alpha is 0.5 gives 0.25.
float UIPanel::CalculateFinalAlpha(int frameID) {
    if (m_alphaFrame == frameID) return m_finalAlpha;
    m_alphaFrame = frameID;
    UIRect* parent = ParentRect();
    m_finalAlpha = m_alpha * (parent ? parent->CalculateFinalAlpha(frameID) : 1.0f);
    return m_finalAlpha;
}

void UIPanel::SetClipping(Clipping clipping) {
    const int value = static_cast<int>(clipping);
    // ReadFields turns a template integer straight into the enum, so a value such as 2 can arrive
    // here and has to be refused.
    if (value < 0 || value > 1)
        throw std::invalid_argument("Failed to set the panel clipping to " + std::to_string(value) +
                                    ": it is None 0 or SoftClip 1.");
    if (clipping == m_clipping) return;
    m_clipping = clipping;
    Refresh();
}

// The region is centre x, centre y, width, height, in the panel's local space.
void UIPanel::SetBaseClipRegion(const glm::vec4& region) {
    if (region.z < 0 || region.w < 0)
        throw std::invalid_argument("Failed to set the clip region of '" + Name() +
                                    "': a size is not negative.");
    if (region == m_baseClipRegion) return;
    m_baseClipRegion = region;
    Refresh();
}

void UIPanel::SetClipOffset(const glm::vec2& offset) {
    if (offset == m_clipOffset) return;
    m_clipOffset = offset;
    Refresh();
    // Raised after the offset is stored, so listeners read the new one. Setting an equal offset
    // returns earlier, which also ends the recursion when a listener sets the same offset again.
    onClipMove.Raise(*this);
}

glm::vec2 UIPanel::GetViewSize() const {
    if (HasClipping()) return {m_baseClipRegion.z, m_baseClipRegion.w};
    if (UIRoot* root = Root()) return root->ViewSize();
    return glm::vec2(UIRoot::ScreenSize());
}

// With clipping, a base region of (10, 0, 200, 100) and an offset of (0, -30) give (10, -30, 200,
// 100). Without it the base region is ignored and the view size is centred on the offset.
glm::vec4 UIPanel::FinalClipRegion() const {
    if (HasClipping())
        return {m_baseClipRegion.x + m_clipOffset.x, m_baseClipRegion.y + m_clipOffset.y, m_baseClipRegion.z,
                m_baseClipRegion.w};
    const glm::vec2 view = GetViewSize();
    return {m_clipOffset.x, m_clipOffset.y, view.x, view.y};
}

void UIPanel::SetClipBottomTarget(const std::shared_ptr<UIWidget>& widget) {
    m_clipBottomTarget = widget;
    RefreshClipBottom();
}

// The target's height is polled, both here in late update and at the start of Step. Once the
// target is gone, the last offset stays in force.
void UIPanel::RefreshClipBottom() {
    auto target = m_clipBottomTarget.lock();
    if (!target || target->IsDestroyed()) return;
    const float height = static_cast<float>(target->Height());
    if (height == clipBottomOffset) return;
    clipBottomOffset = height;
    Refresh();
}

void UIPanel::OnLateUpdate() {
    RefreshClipBottom();
}

void UIPanel::ResetVerticalPanel() {
    glm::vec3& position = transform().localPosition;
    // Must run before the region is reset, as it reads the old centre. Position y 100 with centre
    // y -20 becomes 80 with centre 0, so in an unscaled panel without a clip offset the area keeps
    // its height on screen. The centre's x is dropped, not carried over.
    position = {position.x, position.y + m_baseClipRegion.y, 0.0f};
    SetBaseClipRegion({0.0f, 0.0f, m_baseClipRegion.z, m_baseClipRegion.w});
    SetClipOffset({0.0f, 0.0f});
}

// A seam replaces clipBottomOffset altogether. Negative, infinite or NaN results count as no
// extension.
float UIPanel::ClipBottomExtension() const {
    const float extra = clipBottomSeam ? clipBottomSeam(*this) : clipBottomOffset;
    return std::isfinite(extra) && extra > 0 ? extra : 0.0f;
}

// Extends the region at the bottom only. With centre y 0, height 100 and an extension of 20, the
// centre becomes -10 and the height 120, so the top stays at 50 and the bottom goes from -50 to
// -70. Drawing and visibility use this region, while corners and constraining use FinalClipRegion.
glm::vec4 UIPanel::DrawClipRegion() const {
    glm::vec4 region = FinalClipRegion();
    const float extra = ClipBottomExtension();
    region.y -= extra * 0.5f;
    region.w += extra;
    return region;
}

// The corners run bottom-left, top-left, top-right, bottom-right.
Corners UIPanel::LocalCorners() const {
    const glm::vec4 r = FinalClipRegion();
    const float x0 = r.x - r.z * 0.5f;
    const float y0 = r.y - r.w * 0.5f;
    const float x1 = x0 + r.z;
    const float y1 = y0 + r.w;
    return {glm::vec3(x0, y0, 0), glm::vec3(x0, y1, 0), glm::vec3(x1, y1, 0), glm::vec3(x1, y0, 0)};
}

Sides UIPanel::GetSides(const host::Transform* relativeTo) const {
    return UIRect::GetSides(relativeTo);
}

glm::vec3 UIPanel::CalculateConstrainOffset(const glm::vec2& min, const glm::vec2& max) const {
    const glm::vec4 r = FinalClipRegion();
    const glm::vec2 half(r.z * 0.5f, r.w * 0.5f);
    glm::vec3 offset(ConstrainAxis(min.x, max.x, r.x - half.x, r.x + half.x),
                     ConstrainAxis(min.y, max.y, r.y - half.y, r.y + half.y), 0.0f);
    const float areaTop = r.y + half.y;
    const bool smaller = max.x - min.x < r.z || max.y - min.y < r.w;
    // Pins content to the top of the area, even where ConstrainAxis found that it fits: with the
    // area's top at 50 and the content's at 20, the y offset becomes 30. Being smaller on one axis
    // is enough, so narrow content taller than the area is pinned too.
    if (RestrictRebound && smaller && max.y < areaTop) {
        offset.y = areaTop - max.y;
        pOldoffset = glm::vec2(0.0f);
    }
    // The seam gets the offset after the rebound rule and has the last word.
    if (constrainOffsetSeam) offset = constrainOffsetSeam(offset, min, max);
    return offset;
}

bool UIPanel::ConstrainTargetToBounds(host::Transform& target, bool /*immediate*/) {
    const host::Bounds b = UIWidget::CalculateRelativeWidgetBounds(transform(), target);
    const glm::vec3 offset = CalculateConstrainOffset(glm::vec2(b.Min()), glm::vec2(b.Max()));
    // Offsets under a thousandth of a unit count as none, so false means the target was not moved.
    if (glm::length(offset) < 0.001f) return false;
    // The offset is in panel space. Subtracting the transformed origin removes the panel's
    // translation and leaves its rotation and scale, which gives a world displacement.
    const glm::vec3 worldDelta =
        transform().TransformPoint(offset) - transform().TransformPoint(glm::vec3(0.0f));
    target.SetPosition(target.Position() + worldDelta);
    Refresh();
    return true;
}

// Tests this panel's own region only, edges included; regions of panels above it are not
// consulted.
bool UIPanel::IsVisible(const glm::vec3& worldPoint) const {
    if (!HasClipping()) return true;
    const glm::vec3 p = transform().InverseTransformPoint(worldPoint);
    const glm::vec4 r = DrawClipRegion();
    return p.x >= r.x - r.z * 0.5f && p.x <= r.x + r.z * 0.5f && p.y >= r.y - r.w * 0.5f &&
           p.y <= r.y + r.w * 0.5f;
}

bool UIPanel::IsVisible(const UIWidget& widget) const {
    if (!HasClipping()) return true;
    const glm::vec4 r = DrawClipRegion();
    glm::vec2 lo(r.x - r.z * 0.5f, r.y - r.w * 0.5f);
    glm::vec2 hi(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
    glm::vec2 wlo(std::numeric_limits<float>::max());
    glm::vec2 whi(std::numeric_limits<float>::lowest());
    // Compares the box around the widget's corners in panel space, not its exact outline. A
    // rotated widget can therefore count as visible when only its box overlaps, and touching edges
    // count as overlap.
    for (const auto& c : widget.WorldCorners()) {
        const glm::vec2 p(transform().InverseTransformPoint(c));
        wlo = glm::min(wlo, p);
        whi = glm::max(whi, p);
    }
    return whi.x >= lo.x && wlo.x <= hi.x && whi.y >= lo.y && wlo.y <= hi.y;
}

// Counts this panel as well as those above it, so a result above zero means its draw calls are
// clipped by something.
int UIPanel::ClipCount() const {
    int count = 0;
    for (host::SceneObject* o = Object(); o; o = o->transform().Parent())
        for (const auto& c : o->Components())
            if (auto* panel = dynamic_cast<UIPanel*>(c.get());
                panel && !panel->IsDestroyed() && panel->HasClipping())
                ++count;
    return count;
}

void UIPanel::AddWidget(UIWidget& widget) {
    if (std::find(m_widgets.begin(), m_widgets.end(), &widget) != m_widgets.end()) return;
    m_widgets.push_back(&widget);
    m_sortWidgets = true;
    m_rebuild = true;
}

void UIPanel::RemoveWidget(UIWidget& widget) {
    auto it = std::find(m_widgets.begin(), m_widgets.end(), &widget);
    if (it == m_widgets.end()) return;
    m_widgets.erase(it);
    // The draw call has to forget the widget now, because the rebuild waits for the next Step and
    // the widget may be gone by then. Erasing keeps the remaining order, so no sort is requested.
    if (UIDrawCall* dc = widget.DrawCall()) dc->Forget(widget);
    m_rebuild = true;
}

void UIPanel::Refresh() {
    m_rebuild = true;
    m_sortWidgets = true;
}

// Rebuilds without sorting, for changes that leave the widget order alone.
void UIPanel::RecomputeClipping() {
    m_rebuild = true;
}

void UIPanel::OnEnable() {
    UIRect::OnEnable();
    if (!m_listed) {
        EnabledPanels().push_back(this);
        m_listed = true;
    }
    // Widgets enabled before this panel belonged to the one above it.
    std::vector<std::shared_ptr<UIWidget>> below;
    Object()->GetComponentsInChildren<UIWidget>(below, false);
    for (auto& w : below) {
        // Skips inactive widgets, widgets whose nearest panel is a nested one, and widgets already
        // here.
        if (!w->IsActiveAndEnabled() || UIPanel::Find(w->transform()) != this || w->Panel() == this) continue;
        w->RemoveFromPanel();
        w->CreatePanel();
    }
    Refresh();
}

// The widgets stay listed while the panel is disabled; only their draw calls go, and the flags
// make the first Step afterwards build them again.
void UIPanel::OnDisable() {
    Unlist();
    DestroyDrawCalls();
    Refresh();
}

void UIPanel::OnDestroy() {
    Unlist();
    DestroyDrawCalls();
    for (auto* w : m_widgets) w->DetachPanel();
    m_widgets.clear();
}

void UIPanel::Unlist() {
    if (!m_listed) return;
    std::erase(EnabledPanels(), this);
    m_listed = false;
}

void UIPanel::DestroyDrawCalls() {
    // Cleared first, so that no widget is left pointing at a draw call destroyed below.
    for (auto* w : m_widgets) w->SetDrawCall(nullptr);
    m_drawCalls.clear();
    auto* host = host::Host::CurrentOrNull();
    for (auto& object : m_drawCallObjects)
        if (host && object && !object->IsDestroyed()) host->DestroyImmediate(object.get());
    m_drawCallObjects.clear();
}

// One queue counter runs through all panels, so automatic queues of a deeper panel follow those of
// the panels stepped before it.
void UIPanel::UpdateAll(int frameID) {
    int nextQueue = kAutomaticStartQueue;
    for (UIPanel* panel : List())
        if (panel->IsActiveAndEnabled()) panel->Step(frameID, nextQueue);
}

bool UIPanel::FillWidgets(int frameID) {
    bool changed = false;
    const glm::mat4 toPanel = transform().WorldToLocal();
    // The loop does not stop at the first change, since each widget needs its geometry and
    // visibility brought up to date. A widget that crosses the clip edge counts as a change,
    // because BuildDrawCalls leaves invisible widgets out.
    for (UIWidget* w : m_widgets) {
        if (w->UpdateGeometry(frameID, toPanel * w->transform().LocalToWorld())) changed = true;
        const bool visible = IsVisible(*w);
        if (visible != w->IsVisible()) changed = true;
        w->SetVisible(visible);
        if (w->autoResizeBoxCollider) w->ResizeCollider();
    }
    return changed;
}

void UIPanel::Step(int frameID, int& nextQueue) {
    // Comes before FillWidgets, whose visibility test uses the extended bottom of the clip region.
    RefreshClipBottom();
    bool changed = FillWidgets(frameID);
    if (m_sortWidgets) {
        std::stable_sort(m_widgets.begin(), m_widgets.end(), [](const UIWidget* a, const UIWidget* b) {
            if (a->Depth() != b->Depth()) return a->Depth() < b->Depth();
            return a->Serial() < b->Serial();
        });
        m_sortWidgets = false;
        changed = true;
    }
    for (auto& object : m_drawCallObjects)
        if (!object || object->IsDestroyed()) changed = true;  // a scene change took it
    if (changed || m_rebuild) BuildDrawCalls();
    m_rebuild = false;
    // Runs even when nothing was rebuilt, as queues, softness and the panel's own position can
    // change without touching the geometry.
    ApplyQueuesAndClip(nextQueue);
}

// Walks the widgets in depth order and merges neighbours only, since a widget is compared just
// with the current draw call. If two kinds of widget cannot share one, the order A, A, B, A gives
// three draw calls; joining the last A to the first two would draw it out of order with B.
// Existing objects are reused slot by slot.
void UIPanel::BuildDrawCalls() {
    const int clipCount = ClipCount();
    size_t used = 0;
    UIDrawCall* current = nullptr;
    for (auto* w : m_widgets) w->SetDrawCall(nullptr);
    for (UIWidget* w : m_widgets) {
        if (!w->IsVisible() || !w->HasVertices()) continue;
        if (!current || !current->Batches(*w)) {
            // Finishes the previous batch before current moves on; the last batch is finished
            // after the loop.
            if (current) current->UpdateGeometry();
            if (used < m_drawCallObjects.size() && m_drawCallObjects[used] &&
                !m_drawCallObjects[used]->IsDestroyed()) {
                current = m_drawCallObjects[used]->GetComponent<UIDrawCall>().get();
                current->Reset(*w, clipCount);
            } else {
                std::shared_ptr<host::SceneObject> object;
                current = UIDrawCall::Create(*this, *w, clipCount, object);
                if (used < m_drawCallObjects.size())
                    m_drawCallObjects[used] = object;
                else
                    m_drawCallObjects.push_back(object);
            }
            ++used;
        }
        current->Add(*w);
    }
    if (current) current->UpdateGeometry();
    auto* host = host::Host::CurrentOrNull();
    // Destroys the slots this build did not use: if five objects existed and three were needed,
    // the last two go.
    for (size_t i = used; i < m_drawCallObjects.size(); ++i)
        if (host && m_drawCallObjects[i] && !m_drawCallObjects[i]->IsDestroyed())
            host->DestroyImmediate(m_drawCallObjects[i].get());
    m_drawCallObjects.resize(used);
    // Collected afresh because slots may hold new objects; the raw pointers rely on
    // m_drawCallObjects keeping their owners alive.
    m_drawCalls.clear();
    for (auto& object : m_drawCallObjects) m_drawCalls.push_back(object->GetComponent<UIDrawCall>().get());
}

void UIPanel::ApplyQueuesAndClip(int& nextQueue) {
    const glm::vec4 region = DrawClipRegion();
    const bool clipped = ClipCount() > 0;
    for (size_t i = 0; i < m_drawCalls.size(); ++i) {
        UIDrawCall* dc = m_drawCalls[i];
        int queue = nextQueue;
        // Only automatic panels advance the shared counter. StartAt counts from the panel's own
        // start, so 3100 with three draw calls gives 3100, 3101 and 3102; in the remaining mode
        // they all share the starting queue.
        if (renderQueue == RenderQueue::Automatic)
            ++nextQueue;
        else if (renderQueue == RenderQueue::StartAt)
            queue = startingRenderQueue + static_cast<int>(i);
        else
            queue = startingRenderQueue;
        dc->ApplyQueue(queue);
        // Softness is zero unless this panel clips itself, though an ancestor's clipping still
        // turns the clipped flag on.
        dc->ApplyClip(region, m_clipping == Clipping::SoftClip ? clipSoftness : glm::vec2(0.0f), clipped);
        dc->FollowPanel();
    }
}

void UIPanel::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    UIRect::ReadFields(fields, context);
    // Values go through the setters, so templates meet the same checks and raise the same flags as
    // code does. Each starts from the current value, which an absent field leaves unchanged.
    SetDepth(host::IntegerField<int>(fields, "depth", m_depth));
    float alpha = m_alpha;
    ReadFloat(fields, "alpha", alpha);
    SetAlpha(alpha);
    if (fields.contains("clipping"))
        SetClipping(host::IntegerField<Clipping>(fields["clipping"], "clipping"));
    ReadVec2(fields, "clipSoftness", clipSoftness);
    glm::vec4 region = m_baseClipRegion;
    ReadVec4(fields, "baseClipRegion", region);
    SetBaseClipRegion(region);
    glm::vec2 offset = m_clipOffset;
    ReadVec2(fields, "clipOffset", offset);
    // Set after the base region, so onClipMove listeners that read the clip region see both loaded
    // values.
    SetClipOffset(offset);
    sortingOrder = host::IntegerField<int>(fields, "sortingOrder", sortingOrder);
    if (auto it = fields.find("sortingLayerName"); it != fields.end() && it->is_string())
        sortingLayerName = it->get<std::string>();
    if (fields.contains("renderQueue")) {
        const auto mode = host::IntegerField<int>(fields["renderQueue"], "renderQueue");
        // Checked before the cast, because ApplyQueuesAndClip would treat an unknown mode like the
        // fixed-queue one.
        if (mode < 0 || mode > 2) host::ThrowFieldError("renderQueue", fields["renderQueue"], "0, 1 or 2");
        renderQueue = static_cast<RenderQueue>(mode);
    }
    startingRenderQueue = host::IntegerField<int>(fields, "startingRenderQueue", startingRenderQueue);
}

// Enums are written as the integers ReadFields accepts. The bottom extension and its target are
// not saved.
nlohmann::json UIPanel::WriteFields() const {
    nlohmann::json out = UIRect::WriteFields();
    out["depth"] = m_depth;
    out["alpha"] = m_alpha;
    out["clipping"] = static_cast<int>(m_clipping);
    out["clipSoftness"] = ToJson(clipSoftness);
    out["baseClipRegion"] = ToJson(m_baseClipRegion);
    out["clipOffset"] = ToJson(m_clipOffset);
    out["sortingOrder"] = sortingOrder;
    out["sortingLayerName"] = sortingLayerName;
    out["renderQueue"] = static_cast<int>(renderQueue);
    out["startingRenderQueue"] = startingRenderQueue;
    return out;
}

}  // namespace uikit
