// The preview's own combine of renderers onto one skeleton object.
#include <stdexcept>

#include "character/DiyShowTool.h"
#include "framework/LMDebuger.h"
#include "platform/host/Host.h"
#include "platform/host/SceneObject.h"

namespace LMPhysics {

using FrameWork::LMDebuger;

namespace {

// Appends one entry per bone the skeleton can supply, in the part's order. A bone used by two
// parts is listed once for each, so parts with 3 and 2 resolved bones add 5 entries.
void GatherBones(host::SceneObject* mainBone, BoneMap& boneMap, std::vector<std::string>& moved,
                 const host::SkinnedMeshRenderer& part, std::vector<host::ObjectPtr>& bones) {
    for (const auto& bone : part.Bones()) {
        if (!bone) continue;
        auto found = boneMap.find(bone->Name());
        if (found == boneMap.end()) {
            DiyShowTool::ReBuildBone(mainBone, boneMap, bone.get(), moved);
            // ReBuildBone returns nothing, so only a second lookup shows whether the bone was
            // attached. Its insertions may also rehash the map, which invalidates iterators.
            found = boneMap.find(bone->Name());
        }
        if (found == boneMap.end())
            LMDebuger::LogError(part.Object()->Name() + ":Bone :" + bone->Name() + " no find in Main Bone");
        else
            bones.push_back(found->second);
    }
}

}  // namespace

// Runs in two passes: the body's sub-meshes are merged into one, then that mesh and the cloth
// sub-meshes are combined as separate sub-meshes. Both loops append to the same bone and material
// lists, body first.
void DiyShowTool::CombineSkinMeshRender(host::SceneObject* mainBone, const SkinnedRendererList& skinMeshs,
                                        const SkinnedRendererList& ClothSkinMesh) {
    if (!mainBone || mainBone->IsDestroyed())
        throw std::invalid_argument("Failed to combine the preview: the main bone is null.");
    // Built afresh from main_Bones on each call; chains attached below are entered here, not in
    // main_Bones.
    BoneMap boneMap;
    for (const auto& bone : main_Bones) {
        if (!bone || bone->IsDestroyed()) continue;
        // Repeated names are found before any bone is destroyed or moved, so this throw leaves the
        // preview as it was.
        if (!boneMap.emplace(bone->Name(), bone).second)
            throw std::runtime_error("Failed to combine the preview: the bone name '" + bone->Name() +
                                     "' occurs twice in main_Bones.");
    }
    host::Host& hostRef = host::Host::Current();
    // Helper bones of the skeleton that the preview must not carry.
    for (const char* helper : {"gen-t1", "gen-t2", "gen-t3"}) {
        auto found = boneMap.find(helper);
        if (found == boneMap.end()) continue;
        hostRef.DestroyImmediate(found->second.get());
        // Without the erase, a part bone of this name would be bound to the destroyed object.
        boneMap.erase(found);
    }

    std::vector<std::shared_ptr<host::Material>> materials{skinMaterial};
    std::vector<host::CombineInstance> entries;
    std::vector<host::ObjectPtr> bones;
    std::vector<std::string> moved;
    for (const auto& part : skinMeshs) {
        // A part without a mesh is passed over here, whereas the run-time combine throws for it.
        if (!part || !part->SharedMesh()) continue;
        const auto& mesh = part->SharedMesh();
        for (int i = 0; i < mesh->SubMeshCount(); ++i) entries.push_back({mesh, i, glm::mat4(1.0f)});
        GatherBones(mainBone, boneMap, moved, *part, bones);
    }
    auto body = std::make_shared<host::Mesh>("bodyMesh");
    body->SetIndexFormat(host::IndexFormat::UInt32);
    body->CombineMeshes(entries, true, false);

    std::vector<host::CombineInstance> clothEntries;
    for (const auto& part : ClothSkinMesh) {
        if (!part || !part->SharedMesh()) continue;
        const auto& mesh = part->SharedMesh();
        // Skipping before the lists are touched keeps a refused part from leaving materials or
        // bones without a matching sub-mesh.
        if (mesh->SubMeshCount() >= 2) {
            LMDebuger::LogError(part->Object()->Name() + " Have Mat Over One");
            continue;
        }
        for (const auto& m : part->SharedMaterials()) materials.push_back(m);
        for (int i = 0; i < mesh->SubMeshCount(); ++i) clothEntries.push_back({mesh, i, glm::mat4(1.0f)});
        GatherBones(mainBone, boneMap, moved, *part, bones);
    }
    entries.clear();
    // The merged body comes first to match skinMaterial at index 0. Body parts with 2 and 1
    // sub-meshes plus three accepted cloth parts of 1 each give 4 sub-meshes.
    entries.push_back({body, 0, glm::mat4(1.0f)});
    entries.insert(entries.end(), clothEntries.begin(), clothEntries.end());

    // The old renderer goes at once, not at the end of the frame, so the new one is added to an
    // object that no longer carries it.
    if (auto old = mainBone->GetComponent<host::SkinnedMeshRenderer>()) hostRef.DestroyImmediate(old.get());
    auto renderer = mainBone->AddComponent<host::SkinnedMeshRenderer>();
    renderer->updateWhenOffscreen = true;
    auto mesh = std::make_shared<host::Mesh>();
    mesh->SetIndexFormat(host::IndexFormat::UInt32);
    mesh->CombineMeshes(entries, false, false);
    renderer->SetSharedMesh(mesh);
    renderer->SetBones(bones);
    renderer->SetSharedMaterials(materials);
}

}  // namespace LMPhysics
