// The preview half of DiyShowTool: rebuilding the preview character from its
// templates, binding the parts to the skeleton and hanging the accessories.
#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "character/DiyShowTool.h"
#include "framework/LMDebuger.h"
#include "framework/Util.h"
#include "platform/host/Host.h"
#include "platform/host/SceneObject.h"

namespace LMPhysics {

using FrameWork::LMDebuger;

namespace {

// The lambda takes unsigned char because std::tolower is undefined for the negative values a
// non-ASCII char can have.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The skinned renderers of the active objects under `root`.
SkinnedRendererList ActiveRenderers(const host::ObjectPtr& root) {
    SkinnedRendererList out;
    root->GetComponentsInChildren(out);
    return out;
}

// Puts `piece` on `bone` at its origin, unscaled and unturned; a piece
// without its bone stays where it was made.
void HangOn(const host::ObjectPtr& piece, host::SceneObject* bone) {
    if (!piece || !bone) return;
    auto& t = piece->transform();
    t.SetParent(bone, false);
    t.localPosition = glm::vec3(0.0f);
    t.localScale = glm::vec3(1.0f);
    t.localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// A null template gives a null object, which HangOn ignores, so optional accessories need no test
// at the call.
host::ObjectPtr Make(const TemplatePtr& tmpl, host::SceneObject* parent = nullptr) {
    return tmpl ? host::Host::Current().Instantiate(*tmpl, parent) : nullptr;
}

}  // namespace

void DiyShowTool::AddDefaultPart(EquipType type, TemplatePtr go) {
    // emplace keeps an existing entry and reports false, even if the stored template is null, so a
    // slot can be filled once until the map is cleared.
    if (!DefualtGos.emplace(type, std::move(go)).second)
        throw std::runtime_error("Failed to add a default part: slot " +
                                 std::to_string(static_cast<int>(type)) + " already has one.");
}

// The order is fixed: destroy the old objects, make the skeleton, record its bones, add the parts,
// bind them, then hang accessories on named bones. The template check precedes any destruction, so
// a missing skeleton leaves the old preview standing.
void DiyShowTool::RefreshPart() {
    if (!MainBonePrefab)
        throw std::runtime_error("Failed to refresh the preview: MainBonePrefab is not set.");
    host::Host& hostRef = host::Host::Current();
    // This list is a copy, so destroying the children does not disturb the loop over it.
    const auto children = Object()->transform().Children();
    for (const auto& child : children) hostRef.DestroyImmediate(child.get());
    // CurGo is made under Object(), so the loop has normally destroyed it already; this catches
    // one that was moved elsewhere.
    if (CurGo && !CurGo->IsDestroyed()) hostRef.DestroyImmediate(CurGo.get());
    CurGo = hostRef.Instantiate(*MainBonePrefab, Object());
    // Recorded before any part is made under CurGo; later the search would also find the parts'
    // own bones.
    main_Bones.clear();
    for (auto* bone : ActiveTransforms(CurGo.get())) main_Bones.push_back(bone->shared_from_this());

    ClothGosPrefab = {{EquipType::EP_CHEST, body01Cloth},
                      {EquipType::EP_WAIST, body02Cloth},
                      {EquipType::EP_CROTCH, body03Cloth},
                      {EquipType::EP_THIGH, leg01Cloth},
                      {EquipType::EP_KNEE, leg02Cloth},
                      {EquipType::EP_LEG, leg03Cloth},
                      {EquipType::EP_FOOT, feetCloth},
                      {EquipType::EP_HAND, handCloth},
                      {EquipType::EP_18, neck},
                      {EquipType::EP_40, wing}};
    // Emptied first: AddDefaultPart refuses a slot that is taken, so a second
    // refresh would fail on the first part.
    DefualtGos.clear();
    AddDefaultPart(EquipType::EP_WAIST, body02);
    AddDefaultPart(EquipType::EP_THIGH, leg01);
    AddDefaultPart(EquipType::EP_KNEE, leg02);
    AddDefaultPart(EquipType::EP_LEG, leg03);
    AddDefaultPart(EquipType::EP_FOOT, feet);
    AddDefaultPart(EquipType::EP_HAND, hand);

    SkinnedRendererList body, cloth;
    for (const auto& [slot, part] : DefualtGos) {
        // The lookup comes before the null test, so even a default slot without a template needs
        // an EquipShowType entry.
        auto shown = EquipShowType.find(slot);
        if (shown == EquipShowType.end())
            throw std::runtime_error("Failed to refresh the preview: EquipShowType has no entry for slot " +
                                     std::to_string(static_cast<int>(slot)) + ".");
        if (!shown->second || !part) continue;
        for (auto& r : ActiveRenderers(Make(part, CurGo.get()))) body.push_back(r);
    }
    for (const auto& [slot, part] : ClothGosPrefab) {
        if (!part) continue;
        // The renderer's object name decides the material: "Body_01" contains "body" once lowered
        // and takes the skin material, while "Skirt" goes to `cloth` and keeps its own.
        for (auto& r : ActiveRenderers(Make(part, CurGo.get())))
            (Lower(r->Object()->Name()).find("body") != std::string::npos ? body : cloth).push_back(r);
    }
    BoneMap map;
    // If two bones share a name, the later one replaces the earlier in the map.
    for (const auto& bone : main_Bones) map[bone->Name()] = bone;
    BindSkinnedMeshRenderBone(skinMaterial, map, body, cloth);

    auto onBone = [this](const std::string& name) -> host::SceneObject* {
        for (auto* t : ActiveTransforms(CurGo.get()))
            if (t->Name() == name) return t;
        return nullptr;
    };
    auto under = [](const host::ObjectPtr& parent, const std::string& name) -> host::SceneObject* {
        if (!parent) return nullptr;
        auto found = FrameWork::Util::FindChild(parent.get(), name);
        return found.get();
    };
    HangOn(Make(HeadPrefab), onBone("Bip001 Head"));
    // Hats and hairpins hang on points inside the hair, so without hair none of them is made.
    if (hair) {
        RealHair = Make(hair);
        HangOn(RealHair, onBone("Bip001 Head"));
        const std::pair<const TemplatePtr*, const char*> hats[] = {
            {&hat, "hat"},         {&hat_01, "hat-01"},   {&hat_02, "hat-02"},   {&hat_03, "hat-03"},
            {&hat_04, "hat-04"},   {&hat_001, "hat-001"}, {&hat_002, "hat-002"}, {&hat_003, "hat-003"},
            {&hat_004, "hat-004"}, {&hat_005, "hat-005"}};
        for (const auto& [tmpl, bone] : hats) {
            if (!*tmpl) continue;
            // Every template that is set gets its own object, but RealHat keeps just the last:
            // with `hat` and `hat_02` set, both are shown and RealHat is the one from `hat_02`.
            RealHat = Make(*tmpl);
            HangOn(RealHat, under(RealHair, bone));
        }
        for (const auto& [tmpl, bone] :
             {std::pair{hairpin_001, "hat-001"}, std::pair{hairpin_002, "hat-005"}}) {
            if (!tmpl) continue;
            RealHairPin = Make(tmpl);
            HangOn(RealHairPin, under(RealHair, bone));
        }
    }
    HangOn(Make(Earrings), onBone("Bip001 Head"));
    HangOn(Make(FaceMask), onBone("Bip001 Head"));
    HangOn(Make(LFinger2Hanging), onBone("handpoint-l"));
    HangOn(Make(RFinger2Hanging), onBone("handpoint-r"));
    HangOn(Make(Spine2Hanging), onBone("Bip001 Spine2"));
}

// Works in passes over all renderers: missing bones are dealt with first, so that a bone brought
// in by one part can be found when another part is remapped.
void DiyShowTool::BindSkinnedMeshRenderBone(const std::shared_ptr<host::Material>& skinMat,
                                            BoneMap& mainBoneMaps, SkinnedRendererList& BodySkinnedMeshs,
                                            const SkinnedRendererList& ClothSkinnedMeshs) {
    // Done before the cloth is appended, so cloth keeps its materials. The append changes the
    // caller's list, which afterwards holds both groups.
    for (const auto& r : BodySkinnedMeshs) r->SetMaterial(skinMat);
    BodySkinnedMeshs.insert(BodySkinnedMeshs.end(), ClothSkinnedMeshs.begin(), ClothSkinnedMeshs.end());
    for (const auto& r : BodySkinnedMeshs)
        for (const auto& bone : r->Bones()) {
            // The map is asked again for each bone, so a name that has entered it since is not
            // rebuilt a second time.
            if (!bone || mainBoneMaps.count(bone->Name())) continue;
            std::vector<std::string> moved;
            ReBuildBone(nullptr, mainBoneMaps, bone.get(), moved);
        }
    for (const auto& r : BodySkinnedMeshs) {
        const std::string& name = r->Object()->Name();
        auto root = r->RootBone();
        // A renderer whose root is null or unknown is logged and skipped whole, keeping its own
        // root and bones.
        if (!root) {
            LMDebuger::LogError(name + ":rootBone is nil");
            continue;
        }
        auto mappedRoot = mainBoneMaps.find(root->Name());
        if (mappedRoot == mainBoneMaps.end()) {
            LMDebuger::LogError(name + ":rootBone not exit in main bones");
            continue;
        }
        r->SetRootBone(mappedRoot->second);
        // A copy is edited and written back by SetBones. Null and unmapped entries stay in place,
        // because skin weights refer to bones by their position in this list.
        auto bones = r->Bones();
        for (auto& bone : bones) {
            if (!bone) continue;
            auto mapped = mainBoneMaps.find(bone->Name());
            if (mapped == mainBoneMaps.end())
                LMDebuger::LogError(name + ":" + bone->Name() + "not exit in main bones");
            else
                bone = mapped->second;
        }
        r->SetBones(bones);
    }
}

}  // namespace LMPhysics
