/*
 * Holds the anchor handling and geometry shared by rectangles in the object tree. The update mode
 * decides which of OnEnable, OnStart and OnUpdate calls UpdateAnchors, which lets the subclass
 * place itself through OnAnchor and then tells the listeners. Geometry builds up from LocalCorners
 * through WorldCorners to GetSides, so a subclass that overrides the corners gets matching sides.
 * TargetSides gives the same four points for any object, with or without a rectangle.
 */
#include "platform/uikit/UIRect.h"

#include "platform/host/ComponentRegistry.h"
#include "platform/host/JsonFields.h"
#include "platform/uikit/UIRoot.h"
#include "platform/uikit/UikitFields.h"

namespace uikit {

host::SceneObject* AnchorPoint::Target() const {
    auto object = target.lock();
    // An object that is destroyed but still owned somewhere counts as no target.
    return object && !object->IsDestroyed() ? object.get() : nullptr;
}

void AnchorPoint::Set(host::SceneObject* to, float rel, int abs) {
    target = to ? to->shared_from_this() : std::weak_ptr<host::SceneObject>();
    relative = rel;
    absolute = abs;
}

bool UIRect::IsAnchored() const {
    return IsAnchoredHorizontally() || IsAnchoredVertically();
}

// Left and bottom get relative 0, right and top get relative 1, all on the same target. Mind the
// argument order: left, bottom, right, top.
void UIRect::SetAnchor(host::SceneObject* target, int left, int bottom, int right, int top) {
    leftAnchor.Set(target, 0, left);
    rightAnchor.Set(target, 1, right);
    bottomAnchor.Set(target, 0, bottom);
    topAnchor.Set(target, 1, top);
}

void UIRect::ClearAnchors() {
    for (auto* anchor : {&leftAnchor, &rightAnchor, &bottomAnchor, &topAnchor}) anchor->Set(nullptr, 0, 0);
}

void UIRect::UpdateAnchors() {
    // Placement comes first, so the listeners below see the updated rectangle. They are told even
    // when nothing is anchored.
    if (IsAnchored()) OnAnchor();
    if (onAnchorFinished) onAnchorFinished(*this);
    anchorUpdated.Raise(*this);
    if (OnAnchorCallback) OnAnchorCallback();
}

void UIRect::UpdateAnchorsUnder(host::SceneObject& object) {
    // The list shares ownership, so a rectangle that a listener drops during the loop stays valid
    // until the loop ends.
    std::vector<std::shared_ptr<UIRect>> rects;
    object.GetComponentsInChildren<UIRect>(rects, true);
    for (auto& rect : rects) rect->UpdateAnchors();
}

// A plain rectangle has no extent of its own; UIPanel overrides this.
Corners UIRect::LocalCorners() const {
    return {};
}

Corners UIRect::WorldCorners() const {
    Corners corners = LocalCorners();
    for (auto& c : corners) c = transform().TransformPoint(c);
    return corners;
}

Sides UIRect::GetSides(const host::Transform* relativeTo) const {
    Corners c = WorldCorners();
    if (relativeTo)
        for (auto& p : c) p = relativeTo->InverseTransformPoint(p);
    // Each side is the midpoint of two neighbouring corners, the last pair wrapping round to
    // corner 0. Corners (0,0), (0,10), (20,10), (20,0) give (0,5), (10,10), (20,5), (10,0).
    return {(c[0] + c[1]) * 0.5f, (c[1] + c[2]) * 0.5f, (c[2] + c[3]) * 0.5f, (c[3] + c[0]) * 0.5f};
}

Sides UIRect::TargetSides(host::SceneObject& target, const host::Transform* relativeTo) {
    if (auto rect = target.GetComponent<UIRect>()) return rect->GetSides(relativeTo);
    // Without a rectangle all four sides fall together on the object's position.
    glm::vec3 p = target.transform().Position();
    if (relativeTo) p = relativeTo->InverseTransformPoint(p);
    return {p, p, p, p};
}

UIRect* UIRect::ParentRect() const {
    // Starts at the parent, so a rectangle never finds itself; Root starts at its own object.
    for (auto* p = transform().Parent(); p; p = p->transform().Parent())
        if (auto rect = p->GetComponent<UIRect>()) return rect.get();
    return nullptr;
}

UIRoot* UIRect::Root() const {
    for (auto* p = Object(); p; p = p->transform().Parent())
        if (auto root = p->GetComponent<UIRoot>()) return root.get();
    return nullptr;
}

void UIRect::OnEnable() {
    if (updateAnchors == AnchorUpdate::OnEnable) UpdateAnchors();
}

void UIRect::OnStart() {
    if (updateAnchors == AnchorUpdate::OnStart) UpdateAnchors();
}

void UIRect::OnUpdate() {
    if (updateAnchors == AnchorUpdate::OnUpdate) UpdateAnchors();
}

namespace {

void ReadAnchor(const nlohmann::json& fields, const char* key, AnchorPoint& anchor,
                host::FieldContext& context) {
    auto it = fields.find(key);
    // A missing key leaves the anchor untouched.
    if (it == fields.end()) return;
    if (!it->is_object()) host::ThrowFieldError(key, *it, "an anchor object");
    float relative = anchor.relative;
    ReadFloat(*it, "relative", relative);
    const int absolute = host::IntegerField<int>(*it, "absolute", anchor.absolute);
    // Starts empty, so an anchor object without "target" clears the old target, while a missing
    // "relative" or "absolute" keeps its current value.
    std::shared_ptr<host::SceneObject> target;
    if (auto t = it->find("target"); t != it->end()) target = context.ResolveObject(*t);
    anchor.Set(target.get(), relative, absolute);
}

// Writes the numbers only; the target reference is left out.
nlohmann::json WriteAnchor(const AnchorPoint& anchor) {
    return {{"relative", anchor.relative}, {"absolute", anchor.absolute}};
}

}  // namespace

void UIRect::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    ReadAnchor(fields, "leftAnchor", leftAnchor, context);
    ReadAnchor(fields, "rightAnchor", rightAnchor, context);
    ReadAnchor(fields, "bottomAnchor", bottomAnchor, context);
    ReadAnchor(fields, "topAnchor", topAnchor, context);
    const int mode = host::IntegerField<int>(fields, "updateAnchors", static_cast<int>(updateAnchors));
    // The const lookup needs the key to exist; it does here, as a mode out of range comes from the
    // field itself.
    if (mode < 0 || mode > 2) host::ThrowFieldError("updateAnchors", fields["updateAnchors"], "0, 1 or 2");
    updateAnchors = static_cast<AnchorUpdate>(mode);
}

nlohmann::json UIRect::WriteFields() const {
    return {{"leftAnchor", WriteAnchor(leftAnchor)},
            {"rightAnchor", WriteAnchor(rightAnchor)},
            {"bottomAnchor", WriteAnchor(bottomAnchor)},
            {"topAnchor", WriteAnchor(topAnchor)},
            {"updateAnchors", static_cast<int>(updateAnchors)}};
}

}  // namespace uikit
