#pragma once
#include <array>
#include <functional>
#include <memory>

#include <glm/glm.hpp>

#include "platform/host/Component.h"
#include "platform/uikit/NoticeList.h"

namespace uikit {

class UIPanel;
class UIRoot;

// When a rectangle places itself against its anchors.
enum class AnchorUpdate { OnEnable = 0, OnStart = 1, OnUpdate = 2 };

// One side's anchor: a point between the target's opposite sides
// (`relative` 0 to 1) moved by `absolute` UI pixels.
struct AnchorPoint {
    std::weak_ptr<host::SceneObject> target;
    float relative = 0;
    int absolute = 0;

    host::SceneObject* Target() const;
    bool IsSet() const { return Target() != nullptr; }
    void Set(host::SceneObject* target, float relative, int absolute);
    // The anchored coordinate from the target's two sides along the axis.
    float Resolve(float low, float high) const { return low + (high - low) * relative + absolute; }
};

// Sides are given in this order everywhere: left, top, right, bottom (the
// middle point of each side). Corners: bottom-left, top-left, top-right,
// bottom-right.
using Sides = std::array<glm::vec3, 4>;
using Corners = std::array<glm::vec3, 4>;

// Base of widgets and panels: anchors, corners and alpha.
// Template fields: "leftAnchor", "rightAnchor", "bottomAnchor", "topAnchor"
// ({"target": object, "relative", "absolute"}), "updateAnchors".
class UIRect : public host::Component {
public:
    AnchorPoint leftAnchor;
    AnchorPoint rightAnchor;
    AnchorPoint bottomAnchor;
    AnchorPoint topAnchor;
    AnchorUpdate updateAnchors = AnchorUpdate::OnUpdate;

    bool IsAnchored() const;
    bool IsAnchoredHorizontally() const { return leftAnchor.IsSet() || rightAnchor.IsSet(); }
    bool IsAnchoredVertically() const { return bottomAnchor.IsSet() || topAnchor.IsSet(); }
    // Anchors every side to `target` at its own edges (relative 0 / 1).
    void SetAnchor(host::SceneObject* target, int left, int bottom, int right, int top);
    void ClearAnchors();

    // Places the rectangle against its anchors (when any is set), then runs
    // the finished notice, anchored or not.
    void UpdateAnchors();
    // Runs at the end of every anchor update (the seam later layers hook).
    std::function<void(UIRect&)> onAnchorFinished;
    // Toolkit parts that follow this rectangle's anchor updates (a scroll
    // view on its panel); kept apart from the script's action so that a
    // script replacing it does not cut them off.
    NoticeList<UIRect&> anchorUpdated;
    // The script's action, last in every anchor update.
    std::function<void()> OnAnchorCallback;
    // UpdateAnchors on every rectangle of `object` and its descendants.
    static void UpdateAnchorsUnder(host::SceneObject& object);

    // In the object's local space / in world space.
    virtual Corners LocalCorners() const;
    Corners WorldCorners() const;
    // The side middles in the space of `relativeTo` (world when null).
    virtual Sides GetSides(const host::Transform* relativeTo) const;

    virtual float Alpha() const = 0;
    virtual void SetAlpha(float alpha) = 0;
    // Own alpha times the parents' (and so the panel's), once per frame id.
    virtual float CalculateFinalAlpha(int frameID) = 0;
    float FinalAlpha() const { return m_finalAlpha; }

    // The nearest rectangle among the parents.
    UIRect* ParentRect() const;
    UIRoot* Root() const;

    void OnEnable() override;
    void OnStart() override;
    void OnUpdate() override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

    // The sides of an anchor target in `relativeTo` space: a rectangle's
    // sides, or the target's position for all four.
    static Sides TargetSides(host::SceneObject& target, const host::Transform* relativeTo);

protected:
    // Moves and sizes the rectangle from its set anchors.
    virtual void OnAnchor() {}

    float m_finalAlpha = 1;
    int m_alphaFrame = -1;
    int m_anchoredFrame = -1;
};

}  // namespace uikit
