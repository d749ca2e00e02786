#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/host/Component.h"

namespace LMPhysics {

// Bones of a skeleton by object name.
using BoneMap = std::unordered_map<std::string, host::ObjectPtr>;

// The character preview tool of the authoring scenes. Its static bone rules
// are shared with the run-time combine, which binds a part's bones to the
// main skeleton by name.
class DiyShowTool : public host::Component {
public:
    // Hangs the unmapped ancestry of `newBone` (the part's extra chain) on the
    // skeleton bone that `boneMap` names for the chain's first mapped
    // ancestor, keeping the chain's world pose; records the chain root's name
    // in `AddRootBone` and maps the whole chain. A bone without a parent or
    // without a mapped ancestor is only logged. `rootBone` is not read.
    static void ReBuildBone(host::SceneObject* rootBone, BoneMap& boneMap, host::SceneObject* newBone,
                            std::vector<std::string>& AddRootBone);
    // Maps `rootNode` and every descendant (depth first, in child order)
    // under its own name; a name already mapped throws std::runtime_error
    // naming it, the names before it staying mapped.
    static void AddChildTransformToMap(BoneMap& bonemap, host::SceneObject* rootNode);
};

}  // namespace LMPhysics
