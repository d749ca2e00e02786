#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/host/SceneObject.h"
#include "platform/lua/Ref.h"

namespace host {
class Asset;
}  // namespace host

namespace FrameWork {

// The toolbox's operations on host scene objects, offered to the scripts
// under "Util" next to the rest of it. A scene object stands for its own
// transform node. ResetTransform, SetTransformRotate and ClearChild do
// nothing for a null object; the others raise std::invalid_argument for one.
class UtilObjects {
public:
    static void ResetTransform(host::SceneObject* node);
    // Local rotation := the quaternion (x, y, z, w).
    static void SetTransformRotate(float x, float y, float z, float w, host::SceneObject* node);
    // The object at the '/'-separated path below `go` (each segment a direct
    // child's name), or null.
    static host::ObjectPtr Child(host::SceneObject* go, const std::string& subnode);
    // The same search below the parent of `go`; null for a root object.
    static host::ObjectPtr Peer(host::SceneObject* go, const std::string& subnode);
    // The framework's child searches (Util::FindChild, RecursiveFindChild),
    // kept here for the application's callers.
    static host::ObjectPtr FindChild(host::SceneObject* trans, const std::string& subnode);
    static host::ObjectPtr RecursiveFindChild(host::SceneObject* aParent, const std::string& aName);
    // Destroys every child, from the last to the first.
    static void ClearChild(host::SceneObject* go);
    // The layer of the object and of every descendant, in pre-order.
    static void SetObjLayer(host::SceneObject* parent, int layer);
    // One more click handler on the object's event listener (added when
    // missing), calling `luafuc` with no arguments.
    static void AddClick(host::SceneObject* go, luab::Ref luafuc);
    // A component of the type registered as assembly + "." + classname;
    // raises std::invalid_argument for a name nobody registered.
    static std::shared_ptr<host::Component> AddComponent(host::SceneObject* go, const std::string& assembly,
                                                         const std::string& classname);
    // A copy of the template under `parent`.
    static host::ObjectPtr Instantiate(host::SceneObject* mainBoneTemplate, host::SceneObject* parent);
    // A copy of a loaded template asset under `parent`, as it was authored;
    // throws std::invalid_argument for a missing asset or one that is no
    // template.
    static host::ObjectPtr InstantiateTemplate(host::Asset* asset, host::SceneObject* parent);
    // Whether the directions are parallel or opposite, within 0.1 of |dot| = 1;
    // a (near) zero vector is parallel to nothing.
    static bool Vector3IsParallel(const glm::vec3& left, const glm::vec3& right);
};

}  // namespace FrameWork
