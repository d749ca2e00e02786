/*
 * Matches bones to a map keyed by name and changes the hierarchy where a name is absent:
 * ReBuildBone moves a part's own chain onto the skeleton, while CopyBoneNode instantiates a copy.
 * Both enter the new bones in the map, so later lookups find them. The two mapping walks treat
 * repeated names differently: AddChildTransformToMap throws at any depth, AddBoneName only for its
 * root.
 */
#include "character/DiyShowTool.h"

#include <stdexcept>

#include "framework/LMDebuger.h"
#include "platform/host/Host.h"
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
    // `chainRoot` trails `anchor` by one step. With Spine > A > B > C, only Spine mapped and C
    // passed in, the loop ends with anchor Spine and chain root A, so A's whole branch moves, not
    // just C.
    while (anchor && !boneMap.count(anchor->Name())) {
        chainRoot = anchor;
        anchor = anchor->transform().Parent();
    }
    if (!anchor) {
        LMDebuger::LogError(newBone->Name() + ": parent no find in main bone map,only hand in root bone");
        return;
    }
    // Recorded before the move and the mapping, so if a repeated name below makes the mapping
    // throw, the caller still knows which chain was attached.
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

namespace {

void CollectActive(host::SceneObject& node, std::vector<host::SceneObject*>& out) {
    if (!node.ActiveSelf()) return;
    out.push_back(&node);
    for (const auto& child : node.transform().Children()) CollectActive(*child, out);
}

void MapFirst(BoneMap& boneMap, host::SceneObject& node) {
    // emplace leaves an existing entry alone, which is how the first bone of a name stays.
    boneMap.emplace(node.Name(), node.shared_from_this());
    for (const auto& child : node.transform().Children()) MapFirst(boneMap, *child);
}

}  // namespace

std::vector<host::SceneObject*> DiyShowTool::ActiveTransforms(host::SceneObject* root) {
    std::vector<host::SceneObject*> out;
    if (root && !root->IsDestroyed()) CollectActive(*root, out);
    return out;
}

void DiyShowTool::AddBoneName(BoneMap& boneMap, host::SceneObject* root) {
    if (!root) throw std::invalid_argument("Failed to map bones: the root bone is null.");
    if (!boneMap.emplace(root->Name(), root->shared_from_this()).second)
        throw std::runtime_error("Failed to map bone '" + root->Name() +
                                 "': a bone of that name is already mapped.");
    for (const auto& child : root->transform().Children()) MapFirst(boneMap, *child);
}

void DiyShowTool::CopyBoneNode(host::SceneObject* des, host::SceneObject* src, BoneMap& boneMap) {
    if (!src) throw std::invalid_argument("Failed to copy bones: the source bone is null.");
    host::SceneObject* destination = nullptr;
    auto found = boneMap.find(src->Name());
    if (found != boneMap.end()) {
        // A mapped bone is left as it is, but its children are still visited, so missing ones are
        // added beneath it.
        destination = found->second.get();
    } else {
        auto copy = host::Host::Current().Instantiate(*src, nullptr);
        // The map is keyed by name, so the copy needs the source's name before AddBoneName runs.
        copy->SetName(src->Name());
        // The world pose is not kept; the local values set next place the copy under `des` as the
        // source sits under its own parent.
        copy->transform().SetParent(des, false);
        copy->transform().localPosition = src->transform().localPosition;
        copy->transform().localScale = src->transform().localScale;
        copy->transform().localRotation = src->transform().localRotation;
        AddBoneName(boneMap, copy.get());
        destination = copy.get();
    }
    // A copy above came with the children; they are mapped now, so the
    // recursion finds them instead of copying again.
    const auto children = src->transform().Children();
    for (const auto& child : children) CopyBoneNode(destination, child.get(), boneMap);
}

}  // namespace LMPhysics
