/*
 * Rebuilds two transform lists each time the component is enabled: the active hierarchy, parents
 * before children, and the bones of the skinned mesh. The lists are snapshots, and their pointers
 * keep the listed objects alive until the lists are replaced.
 */
#include "ui/ShowSkinnedMeshBones.h"

#include "platform/graphics/SkinnedMeshRenderer.h"
#include "platform/host/Transform.h"

namespace FrameWork {

namespace {

// The object's transform, kept alive with its object.
std::shared_ptr<host::Transform> TransformOf(host::SceneObject& object) {
    return {object.shared_from_this(), &object.transform()};
}

// The starting object is added unchecked. An inactive child cuts off its whole subtree, even
// children that are active themselves.
void AddActive(host::SceneObject& object, std::vector<std::shared_ptr<host::Transform>>& out) {
    out.push_back(TransformOf(object));
    for (const auto& child : object.transform().Children())
        if (child && !child->IsDestroyed() && child->ActiveSelf()) AddActive(*child, out);
}

}  // namespace

void ShowSkinnedMeshBones::OnEnable() {
    ChildTransform.clear();
    bones.clear();
    AddActive(*Object(), ChildTransform);
    // A missing bone stays as null, so indexes match the skin's own bone list.
    if (auto skin = Object()->GetComponent<host::SkinnedMeshRenderer>())
        for (const auto& bone : skin->Bones()) bones.push_back(bone ? TransformOf(*bone) : nullptr);
}

}  // namespace FrameWork
