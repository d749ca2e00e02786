/*
 * Merges body and cloth renderers into one skinned renderer on the main object. Init maps the
 * skeleton's active bones by name and creates the body mesh; it has to run first, since the
 * combine throws without that mesh. Each combine checks its input, takes off the chains recorded
 * by the previous one, then works on a copy of the bone map that gains the new chains. Body parts
 * merge into one sub-mesh, which joins the cloth entries in the final mesh, while bones and
 * materials are gathered in the same body-then-cloth order.
 */
#include "character/ClothMeshCombine.h"

#include <stdexcept>

#include "platform/host/Host.h"

namespace LMPhysics {

namespace {

void MapActive(BoneMap& map, host::SceneObject& node) {
    // An inactive node ends the walk for its whole subtree, so a child below it stays unmapped
    // even when its own flag is on.
    if (!node.ActiveSelf()) return;
    map[node.Name()] = node.shared_from_this();
    for (const auto& child : node.transform().Children()) MapActive(map, *child);
}

// Everything the combine reads from a part, checked before it changes
// anything, so a bad call leaves the character as it was.
void CheckParts(const SkinnedRenderers& parts, const char* list) {
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto& part = parts[i];
        // List positions are reported from one, as Lua counts: index 0 reads "element 1 of the
        // body parts". The bone number further down stays zero-based.
        const std::string where = std::string("element ") + std::to_string(i + 1) + " of the " + list;
        if (!part || part->IsDestroyed())
            throw std::invalid_argument("Failed to combine: " + where + " is no skinned renderer.");
        const auto& mesh = part->SharedMesh();
        if (!mesh || mesh->IsDestroyed())
            throw std::invalid_argument("Failed to combine: " + where + " ('" + part->Name() +
                                        "') has no mesh.");
        // GatherBones dereferences each bone without a test and relies on this check having
        // passed.
        const auto bones = part->Bones();
        for (size_t b = 0; b < bones.size(); ++b)
            if (!bones[b] || bones[b]->IsDestroyed())
                throw std::invalid_argument("Failed to combine: bone " + std::to_string(b) + " of " + where +
                                            " ('" + part->Name() + "') is missing.");
    }
}

}  // namespace

void ClothMeshCombine::Init(host::SceneObject* mainBone) {
    // ActiveInHierarchy also covers the ancestors, which the walk itself does not look at: a main
    // bone under an inactive parent maps nothing.
    if (mainBone && !mainBone->IsDestroyed() && mainBone->ActiveInHierarchy()) MapActive(mboneMap, *mainBone);
    bodyMesh = std::make_shared<host::Mesh>("bodyMesh");
    // The body of a detailed character passes 65,535 vertices; the combined
    // mesh it goes into is 32-bit as well.
    bodyMesh->SetIndexFormat(host::IndexFormat::UInt32);
    defaultMat.clear();
    BodycombineInstances.clear();
}

void ClothMeshCombine::CombineSkinMeshRender(host::SceneObject* main, const SkinnedRenderers& skinMeshs,
                                             const SkinnedRenderers& ClothMesh,
                                             std::shared_ptr<host::Material> skinmat) {
    if (!bodyMesh) throw std::invalid_argument("Failed to combine: Init was not called.");
    if (!main || main->IsDestroyed())
        throw std::invalid_argument("Failed to combine: the main object is null.");
    CheckParts(skinMeshs, "body parts");
    CheckParts(ClothMesh, "cloth parts");
    // Own copies of the lists hold the renderers until the combine ends, whatever happens to the
    // caller's lists meanwhile.
    const SkinnedRenderers body = skinMeshs;
    const SkinnedRenderers cloth = ClothMesh;

    host::Host& hostRef = host::Host::Current();
    for (const auto& name : SwayBoneRootNames) {
        auto found = mBoneCopy.find(name);
        if (found == mBoneCopy.end() || !found->second || found->second->IsDestroyed()) continue;
        // Destroy takes effect only at the end of the frame, so the chain is detached first;
        // otherwise it would still hang on the skeleton during this combine. The lookup needs the
        // old mBoneCopy, which is why the maps are cleared after the loop.
        found->second->transform().SetParent(nullptr, true);
        hostRef.Destroy(found->second.get());
    }
    SwayBoneRootNames.clear();
    mBoneCopy.clear();
    // New chains are entered in this copy only, so mboneMap keeps just what Init mapped and the
    // next combine starts from the bare skeleton.
    mBoneCopy = mboneMap;
    CombineSkinMeshRenderInterl(main, mBoneCopy, SwayBoneRootNames, body, cloth, std::move(skinmat));
}

void ClothMeshCombine::GatherBones(host::SceneObject* mainBone, BoneMap& boneMap,
                                   std::vector<std::string>& swayBonesNames,
                                   const host::SkinnedMeshRenderer& part, Bones& bones) {
    for (const auto& bone : part.Bones()) {
        auto found = boneMap.find(bone->Name());
        if (found == boneMap.end()) {
            DiyShowTool::ReBuildBone(mainBone, boneMap, bone.get(), swayBonesNames);
            found = boneMap.find(bone->Name());
        }
        // A bone that could not be attached was reported and stays out: the
        // bones after it move up one slot.
        if (found != boneMap.end()) bones.push_back(found->second);
    }
}

void ClothMeshCombine::CombineSkinMeshRenderInterl(host::SceneObject* mainBone, BoneMap& boneMap,
                                                   std::vector<std::string>& swayBonesNames,
                                                   const SkinnedRenderers& skinMeshs,
                                                   const SkinnedRenderers& ClothSkinMesh,
                                                   std::shared_ptr<host::Material> defaultskinMat) {
    defaultMat.clear();
    defaultMat.push_back(std::move(defaultskinMat));

    size_t subMeshes = 0, boneCount = 0;
    for (const auto& part : skinMeshs) {
        subMeshes += static_cast<size_t>(part->SharedMesh()->SubMeshCount());
        boneCount += part->Bones().size();
    }
    BodycombineInstances.clear();
    // Only the body's sub-meshes are counted here; the list is refilled for the final mesh later.
    BodycombineInstances.reserve(subMeshes);
    Bones bones;
    bones.reserve(boneCount);
    for (const auto& part : skinMeshs) {
        const auto& mesh = part->SharedMesh();
        for (int i = 0; i < mesh->SubMeshCount(); ++i)
            BodycombineInstances.push_back({mesh, i, glm::mat4(1.0f)});
        GatherBones(mainBone, boneMap, swayBonesNames, *part, bones);
    }
    bodyMesh->Clear(false);
    bodyMesh->CombineMeshes(BodycombineInstances, true, false);

    std::vector<host::CombineInstance> clothEntries;
    for (const auto& part : ClothSkinMesh) {
        defaultMat.push_back(part->SharedMaterial());
        const auto& mesh = part->SharedMesh();
        for (int i = 0; i < mesh->SubMeshCount(); ++i) clothEntries.push_back({mesh, i, glm::mat4(1.0f)});
        GatherBones(mainBone, boneMap, swayBonesNames, *part, bones);
    }

    // The list can be reused because the body merge has already consumed it. Two body parts with 2
    // sub-meshes each and one cloth part with 1 give a final mesh of 2 sub-meshes: 0 for the body,
    // 1 for the cloth.
    BodycombineInstances.clear();
    BodycombineInstances.push_back({bodyMesh, 0, glm::mat4(1.0f)});
    BodycombineInstances.insert(BodycombineInstances.end(), clothEntries.begin(), clothEntries.end());

    auto renderer = mainBone->GetComponent<host::SkinnedMeshRenderer>();
    if (!renderer) renderer = mainBone->AddComponent<host::SkinnedMeshRenderer>();
    renderer->updateWhenOffscreen = true;
    std::shared_ptr<host::Mesh> mesh = renderer->SharedMesh();
    // A live mesh is refilled in place, so any other holder of it sees the new contents.
    if (!mesh || mesh->IsDestroyed()) mesh = std::make_shared<host::Mesh>();
    mesh->Clear(true);
    mesh->SetIndexFormat(host::IndexFormat::UInt32);
    mesh->CombineMeshes(BodycombineInstances, false, false);
    // Setting the mesh again takes its new bounds and blend shapes.
    renderer->SetSharedMesh(mesh);
    renderer->SetBones(bones);
    renderer->SetSharedMaterials(defaultMat);
}

}  // namespace LMPhysics
