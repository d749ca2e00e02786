#include "character/DiyShowTool.h"

#include <stdexcept>

#include "framework/LMDebuger.h"
#include "platform/host/SceneObject.h"

namespace LMPhysics {

using FrameWork::LMDebuger;
using FrameWork::LoggeTag;

void DiyShowTool::ReBuildBone(host::SceneObject* /*rootBone*/, BoneMap& boneMap, host::SceneObject* newBone,
                              std::vector<std::string>& AddRootBone) {
    if (!newBone) throw std::invalid_argument("Failed to rebuild a bone: the bone is null.");
    host::SceneObject* parent = newBone->transform().Parent();
    if (!parent) {
        LMDebuger::LogError(newBone->Name() + "Error: parent Bone null");
        return;
    }
    host::SceneObject* chainRoot = newBone;
    host::SceneObject* anchor = parent;
    while (anchor && !boneMap.count(anchor->Name())) {
        chainRoot = anchor;
        anchor = anchor->transform().Parent();
    }
    if (!anchor) {
        LMDebuger::LogError(newBone->Name() + ": parent no find in main bone map,only hand in root bone");
        return;
    }
    AddRootBone.push_back(chainRoot->Name());
    LMDebuger::LogFormat(LoggeTag::GameInfo, "Add Top Bone name:{0} to {1}", chainRoot->Name(),
                         anchor->Name());
    // The skeleton's own bone of that name, not the part's copy of it.
    chainRoot->transform().SetParent(boneMap.at(anchor->Name()).get(), true);
    AddChildTransformToMap(boneMap, chainRoot);
}

void DiyShowTool::AddChildTransformToMap(BoneMap& bonemap, host::SceneObject* rootNode) {
    if (!rootNode) throw std::invalid_argument("Failed to map bones: the root bone is null.");
    auto [it, added] = bonemap.emplace(rootNode->Name(), rootNode->shared_from_this());
    if (!added)
        throw std::runtime_error("Failed to map bone '" + rootNode->Name() +
                                 "': a bone of that name is already mapped.");
    for (const auto& child : rootNode->transform().Children()) AddChildTransformToMap(bonemap, child.get());
}

}  // namespace LMPhysics
