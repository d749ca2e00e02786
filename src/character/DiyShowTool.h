#pragma once
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "character/EquipType.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/SkinnedMeshRenderer.h"
#include "platform/host/Asset.h"
#include "platform/host/Component.h"

namespace LMPhysics {

// Bones of a skeleton by object name.
using BoneMap = std::unordered_map<std::string, host::ObjectPtr>;

using SkinnedRendererList = std::vector<std::shared_ptr<host::SkinnedMeshRenderer>>;
using TemplatePtr = std::shared_ptr<host::TemplateAsset>;

// The character preview tool of the authoring scenes: assembles a preview
// character from part templates on a fresh skeleton and hangs its
// accessories on named bones. Its static bone rules are shared with the
// run-time combine, which binds a part's bones to the main skeleton by name.
class DiyShowTool : public host::Component {
public:
    // Templates and materials set in the editor.
    std::shared_ptr<host::Material> skinMaterial;
    TemplatePtr MainBonePrefab, HeadPrefab, hair, LFinger2Hanging, RFinger2Hanging, Spine2Hanging, hat,
        Earrings, FaceMask;
    TemplatePtr hat_01, hat_02, hat_03, hat_04;
    TemplatePtr hat_001, hat_002, hat_003, hat_004, hat_005;
    TemplatePtr hairpin_001, hairpin_002;
    // Default body parts.
    TemplatePtr body02, feet, hand, leg01, leg02, leg03;
    // Cloth parts.
    TemplatePtr body01Cloth, body02Cloth, body03Cloth, feetCloth, handCloth, leg01Cloth, leg02Cloth,
        leg03Cloth, neck, wing;
    // Held for the editor; the assembly does not use them.
    std::shared_ptr<host::Material> faceMaterial, lipMaterial;
    TemplatePtr bracelet, anklet, ornaments;

    std::map<EquipType, TemplatePtr> DefualtGos;
    std::map<EquipType, TemplatePtr> ClothGosPrefab;
    // Which default parts show; set in the editor.
    std::map<EquipType, bool> EquipShowType;
    std::vector<host::ObjectPtr> main_Bones;
    host::ObjectPtr CurGo;
    host::ObjectPtr RealHat;
    host::ObjectPtr RealHair;
    host::ObjectPtr RealHairPin;

    // Replaces the whole preview character. Throws std::runtime_error when
    // `MainBonePrefab` is not set (nothing changes) or when a default slot
    // has no entry in `EquipShowType` (after the skeleton was rebuilt).
    void RefreshPart();
    // Throws std::runtime_error when the slot already has a part.
    void AddDefaultPart(EquipType type, TemplatePtr go);
    // Combines the renderers onto `mainBone` like the run-time combine.
    // Throws std::runtime_error, changing nothing, on a repeated name in
    // `main_Bones`.
    void CombineSkinMeshRender(host::SceneObject* mainBone, const SkinnedRendererList& skinMeshs,
                               const SkinnedRendererList& ClothSkinMesh);

    // Maps `root` (a repeated name throws std::runtime_error) and every
    // transform under it whose name is not mapped yet (the first one stays).
    static void AddBoneName(BoneMap& boneMap, host::SceneObject* root);
    // Copies the hierarchy `src` under `des`, reusing bones mapped by name.
    static void CopyBoneNode(host::SceneObject* des, host::SceneObject* src, BoneMap& boneMap);
    // Binds the renderers to the skeleton bones of the same names, moving
    // extra chains onto the skeleton; appends the cloth list to the body list.
    static void BindSkinnedMeshRenderBone(const std::shared_ptr<host::Material>& skinMat,
                                          BoneMap& mainBoneMaps, SkinnedRendererList& BodySkinnedMeshs,
                                          const SkinnedRendererList& ClothSkinnedMeshs);
    // Every active transform under `root` (itself first, depth first).
    static std::vector<host::SceneObject*> ActiveTransforms(host::SceneObject* root);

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
