/*
 * Exposes scene objects, their transforms and components to scripts as classes under the global
 * table "host". Each member is a small lambda or member pointer that the binder stores and runs
 * when a script uses it, so registration itself touches no host object. Transforms cross into Lua
 * as shared pointers tied to their owning scene object, and parent links are translated between
 * the object the host stores and the transform the script sees.
 */
#include "platform/lua/HostBindings.h"

#include <memory>
#include <string>

#include "platform/host/Component.h"
#include "platform/host/SceneObject.h"
#include "platform/host/Transform.h"
#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"

namespace luab {

namespace {

using host::Component;
using host::SceneObject;
using host::Transform;
using TransformPtr = std::shared_ptr<Transform>;

// A transform lives inside its object; the handle shares the object's life.
TransformPtr TransformOf(SceneObject& object) {
    // The aliasing constructor counts references on the scene object but points at its member; a
    // separate count would try to delete the transform on its own. The object must already be
    // owned by a shared_ptr, or shared_from_this throws std::bad_weak_ptr.
    return TransformPtr(object.shared_from_this(), &object.transform());
}

// Covers a transform without a parent, where the host returns a null object.
TransformPtr TransformOrNull(SceneObject* object) {
    return object ? TransformOf(*object) : nullptr;
}

}  // namespace

void RegisterHostBindings(State& state) {
    Module module(state, "host");
    // Properties given only a getter, such as activeSelf, have no setter here; scripts change the
    // active state through SetActive.
    module.Class<SceneObject>("SceneObject")
        .Property(
            "name", [](const SceneObject& o) { return o.Name(); },
            [](SceneObject& o, std::string name) { o.SetName(std::move(name)); })
        .Property(
            "tag", [](const SceneObject& o) { return o.Tag(); },
            [](SceneObject& o, std::string tag) { o.SetTag(std::move(tag)); })
        .Property(
            "layer", [](const SceneObject& o) { return o.Layer(); },
            [](SceneObject& o, int layer) { o.SetLayer(layer); })
        .Property("activeSelf", [](const SceneObject& o) { return o.ActiveSelf(); })
        .Property("activeInHierarchy", [](const SceneObject& o) { return o.ActiveInHierarchy(); })
        .Method("SetActive", [](SceneObject& o, bool active) { o.SetActive(active); })
        .Property("transform", [](SceneObject& o) { return TransformOf(o); })
        .Method("GetComponent",
                [](const SceneObject& o, const std::string& typeName) {
                    return o.GetComponentByTypeName(typeName);
                })
        .Method("GetInstanceID", [](const SceneObject& o) { return o.GetInstanceID(); });

    // The parent setter takes a transform but hands the host that transform's owner; an empty
    // pointer becomes nullptr and so clears the parent.
    module.Class<Transform>("Transform")
        .Property(
            "parent", [](const Transform& t) { return TransformOrNull(t.Parent()); },
            [](Transform& t, TransformPtr parent) { t.SetParent(parent ? parent->Owner() : nullptr); })
        .Property("localPosition", &Transform::localPosition)
        .Property("localRotation", &Transform::localRotation)
        .Property("localScale", &Transform::localScale)
        .Property(
            "position", [](const Transform& t) { return t.Position(); },
            [](Transform& t, glm::vec3 p) { t.SetPosition(p); })
        .Property(
            "rotation", [](const Transform& t) { return t.Rotation(); },
            [](Transform& t, glm::quat q) { t.SetRotation(q); })
        .Property("lossyScale", [](const Transform& t) { return t.LossyScale(); })
        .Property(
            "localEulerAngles", [](const Transform& t) { return t.LocalEulerAngles(); },
            [](Transform& t, glm::vec3 e) { t.SetLocalEulerAngles(e); })
        .Property(
            "eulerAngles", [](const Transform& t) { return t.EulerAngles(); },
            [](Transform& t, glm::vec3 e) { t.SetEulerAngles(e); });

    module.Class<Component>("Component")
        .Property(
            "enabled", [](const Component& c) { return c.Enabled(); },
            [](Component& c, bool on) { c.SetEnabled(on); });
}

}  // namespace luab
