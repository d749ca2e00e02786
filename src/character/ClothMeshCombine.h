#pragma once
#include <memory>
#include <string>
#include <vector>

#include "character/DiyShowTool.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/SkinnedMeshRenderer.h"
#include "platform/host/Component.h"

namespace LMPhysics {

using SkinnedRenderers = std::vector<std::shared_ptr<host::SkinnedMeshRenderer>>;

// Dresses a character: merges the skinned renderers of its body and cloth
// parts into one skinned renderer on the main object, binding every part
// bone to the main skeleton's bone of the same name and hanging the parts'
// extra bone chains on that skeleton. The combined mesh has one sub-mesh for
// the whole body, then one per cloth sub-mesh; the materials are the body's
// and then each cloth renderer's first.
class ClothMeshCombine : public host::Component {
public:
    // Maps every active transform under `mainBone` (itself included; a later
    // one wins on a repeated name); null maps nothing.
    void Init(host::SceneObject* mainBone);
    // Takes the chains the previous combine moved off the skeleton (destroyed
    // at the end of the frame), then combines. Bad input (an element that is
    // no live renderer with a mesh, a null bone, no `main`, no Init) throws
    // std::invalid_argument before anything changes; a moved chain holding
    // an already mapped name throws std::runtime_error naming it.
    void CombineSkinMeshRender(host::SceneObject* main, const SkinnedRenderers& skinMeshs,
                               const SkinnedRenderers& ClothMesh, std::shared_ptr<host::Material> skinmat);

    BoneMap mboneMap;
    BoneMap mBoneCopy;
    std::vector<std::string> SwayBoneRootNames;
    std::shared_ptr<host::Mesh> bodyMesh;
    std::vector<std::shared_ptr<host::Material>> defaultMat;
    std::vector<host::CombineInstance> BodycombineInstances;

private:
    using Bones = std::vector<host::ObjectPtr>;
    void CombineSkinMeshRenderInterl(host::SceneObject* mainBone, BoneMap& boneMap,
                                     std::vector<std::string>& swayBonesNames,
                                     const SkinnedRenderers& skinMeshs, const SkinnedRenderers& ClothSkinMesh,
                                     std::shared_ptr<host::Material> defaultskinMat);
    static void GatherBones(host::SceneObject* mainBone, BoneMap& boneMap,
                            std::vector<std::string>& swayBonesNames, const host::SkinnedMeshRenderer& part,
                            Bones& bones);
};

}  // namespace LMPhysics
