#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/uikit/NoticeList.h"
#include "platform/uikit/UIRect.h"

namespace uikit {

class UIDrawCall;
class UIWidget;

enum class Clipping { None = 0, SoftClip = 1 };
// Automatic: the panels' draw calls take queues from 3000 up in panel order;
// StartAt: this panel's from its starting queue up; Explicit: all of this
// panel's draw calls take the starting queue.
enum class RenderQueue { Automatic = 0, StartAt = 1, Explicit = 2 };

// Collects the widgets below it (down to the next panel), clips them and
// batches them into draw calls. Panels draw in panel order: depth, then
// creation.
// Template fields: those of UIRect and "depth", "alpha", "clipping",
// "clipSoftness", "baseClipRegion", "clipOffset", "sortingOrder",
// "sortingLayerName", "renderQueue", "startingRenderQueue".
class UIPanel : public UIRect {
public:
    static constexpr int kAutomaticStartQueue = 3000;

    UIPanel();
    ~UIPanel() override;

    // Every enabled panel in panel order.
    static std::vector<UIPanel*> List();
    // The nearest panel on the object or above it.
    static UIPanel* Find(host::Transform& transform);

    int Depth() const { return m_depth; }
    void SetDepth(int depth);
    float Alpha() const override { return m_alpha; }
    void SetAlpha(float alpha) override;
    float CalculateFinalAlpha(int frameID) override;

    Clipping clipping() const { return m_clipping; }
    void SetClipping(Clipping clipping);
    glm::vec2 clipSoftness{4.0f, 4.0f};
    bool HasClipping() const { return m_clipping != Clipping::None; }
    // Centre and size (cx, cy, w, h) in the panel's space; a negative size
    // throws std::invalid_argument and changes nothing.
    const glm::vec4& BaseClipRegion() const { return m_baseClipRegion; }
    void SetBaseClipRegion(const glm::vec4& region);
    const glm::vec2& ClipOffset() const { return m_clipOffset; }
    // Runs the clip-move notice when the offset changes.
    void SetClipOffset(const glm::vec2& offset);
    // The base region moved by the offset; without clipping the whole view
    // around the offset.
    glm::vec4 FinalClipRegion() const;
    // The clip region of the draw calls and visibility: the final region
    // grown downwards by the clip-bottom seam.
    glm::vec4 DrawClipRegion() const;
    glm::vec2 GetViewSize() const;
    Corners LocalCorners() const override;
    Sides GetSides(const host::Transform* relativeTo) const override;

    // How far the content box (min, max in panel space) must move to sit in
    // the clip area; the constrain seam may replace the answer.
    glm::vec3 CalculateConstrainOffset(const glm::vec2& min, const glm::vec2& max) const;
    std::function<glm::vec3(const glm::vec3& offset, const glm::vec2& min, const glm::vec2& max)>
        constrainOffsetSeam;
    // Moves `target` at once by the constrain offset of the widgets below
    // it; true when it moved.
    bool ConstrainTargetToBounds(host::Transform& target, bool immediate = true);

    // Extra height below the clip region that still counts as inside (for
    // visibility and the draw-call clip); none when unset.
    std::function<float(const UIPanel&)> clipBottomSeam;
    // The seam's answer when it is set, else clipBottomOffset.
    float ClipBottomExtension() const;
    // A widget whose height extends the clip downwards; clipBottomOffset
    // follows its height every late update and every draw step.
    std::shared_ptr<UIWidget> clipBottomTarget() const { return m_clipBottomTarget.lock(); }
    void SetClipBottomTarget(const std::shared_ptr<UIWidget>& widget);
    float clipBottomOffset = 0;
    void RefreshClipBottom();

    // Pins content smaller than the clip area to the area's top.
    bool RestrictRebound = false;
    // Storage for scripts; the rebound restriction resets pOldoffset (also
    // when it answers through a const panel).
    glm::vec2 pminRect{0.0f}, pmaxRect{0.0f}, pminArea{0.0f}, pmaxArea{0.0f}, pNewoffset{0.0f};
    mutable glm::vec2 pOldoffset{0.0f};
    // Moves the panel by its clip centre's height and puts the clip centre
    // and offset at zero (size kept): position (x, y + cy, 0).
    void ResetVerticalPanel();

    // A world point inside the (drawn) clip region; always true without clipping.
    bool IsVisible(const glm::vec3& worldPoint) const;
    bool IsVisible(const UIWidget& widget) const;

    NoticeList<UIPanel&> onClipMove;

    // Clipping panels at and above this one.
    int ClipCount() const;
    int sortingOrder = 0;
    std::string sortingLayerName = "Default";
    RenderQueue renderQueue = RenderQueue::Automatic;
    int startingRenderQueue = kAutomaticStartQueue;

    // Widgets by depth (ties in creation order) and the draw calls built
    // from them at the last step.
    const std::vector<UIWidget*>& Widgets() const { return m_widgets; }
    const std::vector<UIDrawCall*>& DrawCalls() const { return m_drawCalls; }
    void AddWidget(UIWidget& widget);
    void RemoveWidget(UIWidget& widget);
    // Rebuild every draw call at the next step.
    void Refresh();
    void RebuildAllDrawCalls() { Refresh(); }
    // Clip values on the draw calls again (after the region changed).
    void RecomputeClipping();
    int Serial() const { return m_serial; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnLateUpdate() override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

    // The draw-call step (uikit::Install): fills, sorts and batches every
    // panel, then hands out the render queues.
    static void UpdateAll(int frameID);

private:
    void Step(int frameID, int& nextQueue);
    bool FillWidgets(int frameID);
    void BuildDrawCalls();
    void ApplyQueuesAndClip(int& nextQueue);
    void DestroyDrawCalls();
    void Unlist();

    int m_depth = 0;
    float m_alpha = 1;
    Clipping m_clipping = Clipping::None;
    glm::vec4 m_baseClipRegion{0.0f, 0.0f, 300.0f, 200.0f};
    glm::vec2 m_clipOffset{0.0f};
    std::vector<UIWidget*> m_widgets;
    std::vector<UIDrawCall*> m_drawCalls;
    std::vector<std::shared_ptr<host::SceneObject>> m_drawCallObjects;
    bool m_rebuild = true;
    bool m_sortWidgets = true;
    bool m_listed = false;
    int m_serial;
    std::weak_ptr<UIWidget> m_clipBottomTarget;
};

}  // namespace uikit
