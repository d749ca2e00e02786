/*
 * Springs an object to a target position, in world or local space, and pulls content back inside a
 * panel. Begin sets up the object's spring and OnUpdate advances it each frame until it arrives,
 * then disables it and runs the finished handlers. ConstrainTargetToBounds works out the corrected
 * local position and either applies it at once or hands it to Begin.
 */
#include "platform/uikit/UISpringPosition.h"

#include "platform/host/Host.h"
#include "platform/host/SceneObject.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UISpring.h"
#include "platform/uikit/UikitFields.h"

namespace uikit {

namespace {

// A smaller offset is no need to move.
constexpr float kArrival = 0.01f;
// The strength the panel's content springs back with.
constexpr float kConstrainStrength = 13;

}  // namespace

// Reuses a spring already on the object. Only target and strength are replaced: worldSpace,
// ignoreTimeScale and the finished handlers keep their earlier settings, so a caller that depends
// on them must set them after this call.
std::shared_ptr<UISpringPosition> UISpringPosition::Begin(host::SceneObject& object, const glm::vec3& target,
                                                          float strength) {
    auto spring = object.GetComponent<UISpringPosition>();
    if (!spring) spring = object.AddComponent<UISpringPosition>();
    spring->target = target;
    spring->strength = strength;
    spring->SetEnabled(true);
    return spring;
}

void UISpringPosition::OnUpdate() {
    const float delta =
        ignoreTimeScale ? RealTimeDelta() : static_cast<float>(host::Host::Current().Time().deltaTime);
    // The start must be read in the same space the target is given in, and the result written back
    // to that space below.
    const glm::vec3 before = worldSpace ? transform().Position() : transform().localPosition;
    bool arrived = false;
    const glm::vec3 after = spring::Approach(before, target, strength, delta, arrived);
    if (worldSpace)
        transform().SetPosition(after);
    else
        transform().localPosition = after;
    if (!arrived) return;
    // Comes before the handlers so that one calling Begin on this object leaves the spring
    // enabled.
    SetEnabled(false);
    onFinished.Execute(this);
}

void UISpringPosition::DumpInto(nlohmann::ordered_json& out) const {
    out["target"] = ToJson(target);
    out["strength"] = strength;
    out["worldSpace"] = worldSpace;
    out["ignoreTimeScale"] = ignoreTimeScale;
    out["springing"] = Enabled();
}

void UISpringPosition::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    host::Component::ReadFields(fields, context);
    glm::vec3 t = target;
    float s = strength;
    bool world = worldSpace;
    bool real = ignoreTimeScale;
    ReadVec3(fields, "target", t);
    ReadFloat(fields, "strength", s);
    ReadBool(fields, "worldSpace", world);
    ReadBool(fields, "ignoreTimeScale", real);
    target = t;
    strength = s;
    worldSpace = world;
    ignoreTimeScale = real;
}

nlohmann::json UISpringPosition::WriteFields() const {
    return {{"target", ToJson(target)},
            {"strength", strength},
            {"worldSpace", worldSpace},
            {"ignoreTimeScale", ignoreTimeScale}};
}

// Returns true when a correction was needed, even if the spring has only been started and the
// target has not moved yet. Only the x and y of the box are used.
bool ConstrainTargetToBounds(UIPanel& panel, host::Transform& target, const host::Bounds& bounds,
                             bool immediate) {
    const glm::vec3 offset = panel.CalculateConstrainOffset(glm::vec2(bounds.Min()), glm::vec2(bounds.Max()));
    if (glm::length(offset) < kArrival) return false;
    // The offset is in the panel's space; the target moves in its parent's.
    const host::Transform& space = panel.transform();
    // Subtracting the transformed origin drops the panel's position and keeps its rotation and
    // scale. For an unrotated panel at x 100 with scale 2, an offset of 5 gives 110 - 100 = 10 in
    // world space.
    const glm::vec3 world = space.TransformPoint(offset) - space.TransformPoint(glm::vec3(0.0f));
    host::SceneObject* parent = target.Parent();
    // Without a parent, local and world position are the same, so no conversion is needed.
    const glm::vec3 local = parent ? parent->transform().InverseTransformPoint(target.Position() + world)
                                   : target.Position() + world;
    if (immediate) {
        target.localPosition = local;
        return true;
    }
    auto spring = UISpringPosition::Begin(*target.Owner(), local, kConstrainStrength);
    // Set explicitly because a reused spring may carry other flags; with worldSpace left on, the
    // local position would be taken as a world one.
    spring->worldSpace = false;
    spring->ignoreTimeScale = true;
    return true;
}

}  // namespace uikit
