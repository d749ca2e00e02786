/*
 * Drives the preview tool on a small set of bundle templates: a skeleton, body and cloth parts,
 * hair and accessories. The fixture writes the templates as JSON files, loads them and assigns
 * them to the tool's public fields. RefreshPart then rebuilds everything below the tool's object,
 * and the tests inspect the resulting hierarchy, renderers and log lines. Template fields must be
 * set before RefreshPart, while CurGo, RealHair and the other results are read after it. The last
 * tests cover merging renderers into one and a second component that picks up the current hat and
 * hair.
 */
#include <gtest/gtest.h>

#include "AssemblyFixture.h"
#include "character/DiyShowTool.h"
#include "character/HairHatTool.h"
#include "framework/LogCapture.h"

namespace assemblytest {
namespace {

using LMPhysics::DiyShowTool;
using LMPhysics::EquipType;
using LMPhysics::TemplatePtr;

// A skinned mesh object `name` with its bones (paths from the part's root)
// and root bone ("" for none).
json MeshObject(const std::string& name, const std::string& mesh, const std::string& material,
                const std::vector<std::string>& bones, const std::string& rootBone) {
    json renderer = Renderer(mesh, {material}, bones);
    // The key is left out for an empty path, so the renderer loads with no root bone at all. The
    // noroot part uses this to reach the nil message.
    if (!rootBone.empty()) renderer["rootBone"] = {{"ref", rootBone}};
    return {{"name", name}, {"components", {renderer}}};
}

// A part template: root `root`, the mesh object, and its own copy of the
// skeleton's first bones with `extra` below the spine.
json Part(const std::string& root, json meshObject, json extra = json::array()) {
    // Bone paths in the mesh object start at the part's root, so they point at the part's own
    // Bip001 until the tool rebinds them to the preview's skeleton.
    return {{"name", root},
            {"children",
             {meshObject, Node("Bip001", {0, 1, 0}, {0, 0, 0},
                               {Node("Bip001 Spine2", {0, 0.3f, 0}, {0, 0, 0}, extra)})}}};
}

// The transform is deliberately far from identity. A piece that was hung shows zero offset and
// unit scale, while one that was left alone still shows position 5.
json Piece(const std::string& name, json children = json::array()) {
    return {{"name", name},
            {"position", {5, 5, 5}},
            {"rotation", {10, 20, 30}},
            {"scale", {2, 2, 2}},
            {"children", children}};
}

// The preview's skeleton, parts and accessories, as templates in a bundle.
//   Skel/Bip001/Bip001 Spine2/{Bip001 Head, handpoint-l, handpoint-r}, Skel/Bip001/gen-t1
//   hair Hair01 with hat, hat-01 .. hat-03 and deco/hat-001 .. hat-005 (no hat-04)
class PreviewToolTest : public AssemblyFixture {
protected:
    Files Contents() override {
        const std::string f = kFolder;
        json skeleton = {{"name", "Skel"},
                         {"children",
                          {Node("Bip001", {0, 1, 0}, {0, 0, 0},
                                {Node("Bip001 Spine2", {0, 0.3f, 0}, {0, 0, 0},
                                      {Node("Bip001 Head", {0, 0.4f, 0}, {0, 0, 0}),
                                       Node("handpoint-l", {0.3f, 0, 0}, {0, 0, 0}),
                                       Node("handpoint-r", {-0.3f, 0, 0}, {0, 0, 0})}),
                                 Node("gen-t1", {0, 0, 0}, {0, 0, 0})})}}};
        // These paths resolve inside the part, not inside the preview. The same names exist in the
        // skeleton, which is what makes rebinding possible.
        const std::vector<std::string> spine = {"Bip001", "Bip001/Bip001 Spine2"};
        // Skirt0 is missing from the preview's skeleton, so the part's extra bone has to be
        // carried over before the skirt can bind to it.
        json skirt0 = json::array({Node("Skirt0", {0, -0.2f, 0}, {0, 0, 0})});
        json deco = json::array();
        for (int i = 1; i <= 5; ++i)
            deco.push_back(Node("hat-00" + std::to_string(i), {0, 0.1f, 0}, {0, 0, 0}));
        json hairChildren = {Node("hat", {0, 0.2f, 0}, {0, 0, 0}), Node("hat-01", {0, 0.2f, 0}, {0, 0, 0}),
                             Node("hat-02", {0, 0.2f, 0}, {0, 0, 0}), Node("hat-03", {0, 0.2f, 0}, {0, 0, 0}),
                             Node("deco", {0, 0.1f, 0}, {0, 0, 0}, deco)};
        // Its root bone "Other" is a sibling of the part's skeleton and has no namesake in the
        // preview, so the lookup by name fails and is logged.
        json stray = Part("StrayPart", MeshObject("Stray", "one.mesh", "clothD.mat", spine, "Other"));
        stray["children"].push_back(Node("Other", {0, 0, 0}, {0, 0, 0}));
        Files files = {
            {f + "skel.prefab", skeleton.dump()},
            {f + "leg01.prefab",
             Part("Leg01", MeshObject("Leg01Mesh", "one.mesh", "bodyA.mat", spine, "Bip001")).dump()},
            {f + "feet.prefab",
             Part("Feet", MeshObject("FeetMesh", "one.mesh", "bodyB.mat", spine, "Bip001")).dump()},
            {f + "waist.prefab",
             Part("Waist", MeshObject("WaistMesh", "one.mesh", "bodyB.mat", spine, "Bip001")).dump()},
            {f + "bodyskirt.prefab",
             Part("BodySkirtPart",
                  MeshObject("Body_Skirt", "one.mesh", "clothC.mat",
                             {"Bip001/Bip001 Spine2", "Bip001/Bip001 Spine2/Skirt0"}, "Bip001"),
                  skirt0)
                 .dump()},
            {f + "skirt.prefab",
             Part("SkirtPart", MeshObject("Skirt", "one.mesh", "clothD.mat", spine, "Bip001")).dump()},
            {f + "noroot.prefab",
             Part("NoRootPart", MeshObject("NoRoot", "one.mesh", "clothD.mat", spine, "")).dump()},
            {f + "stray.prefab", stray.dump()},
            {f + "cape.prefab",
             Part("CapePart", MeshObject("Cape", "two.mesh", "clothC.mat", spine, "Bip001")).dump()},
            {f + "one.mesh", PartMesh(3, 1, 2, 1, {0, 1, 1}).dump()},
            {f + "two.mesh", PartMesh(6, 2, 2, 1, {0, 1, 0, 1, 0, 1}).dump()},
            {f + "hair.prefab", Piece("Hair01", hairChildren).dump()},
        };
        // The plain pieces need no children or meshes. Only where they end up and their transforms
        // are checked.
        for (const char* piece : {"Head01", "HatA", "HatB", "HatC", "HatD", "Pin1", "Pin2", "Ear", "Mask",
                                  "HangL", "HangR", "HangS"})
            files.emplace_back(f + piece + ".prefab", Piece(piece).dump());
        json mat = {{"shader", "Unlit/Transparent Colored"}};
        for (const char* m : {"skin.mat", "bodyA.mat", "bodyB.mat", "clothC.mat", "clothD.mat"})
            files.emplace_back(f + m, mat.dump());
        return files;
    }
    void SetUp() override {
        // The base set-up comes first, because the lines below already use its host and its
        // resource loader.
        AssemblyFixture::SetUp();
        holder = Host().CreateObject("Preview");
        tool = holder->AddComponent<DiyShowTool>();
        tool->skinMaterial = Mat("skin.mat");
        tool->MainBonePrefab = T("skel");
        tool->leg01 = T("leg01");
        tool->feet = T("feet");
        tool->body02 = T("waist");
        tool->body01Cloth = T("bodyskirt");
        tool->leg01Cloth = T("skirt");
        // The parts noroot and stray sit in ordinary cloth slots so that each refresh passes
        // through both root bone failures.
        tool->feetCloth = T("noroot");
        tool->handCloth = T("stray");
        // All six default slots need an entry here, even the hidden ones, since a missing flag
        // makes RefreshPart throw. Only thigh and foot are shown.
        tool->EquipShowType = {{EquipType::EP_WAIST, false}, {EquipType::EP_THIGH, true},
                               {EquipType::EP_KNEE, false},  {EquipType::EP_LEG, false},
                               {EquipType::EP_FOOT, true},   {EquipType::EP_HAND, false}};
        tool->HeadPrefab = T("Head01");
        tool->Earrings = T("Ear");
        tool->FaceMask = T("Mask");
        tool->LFinger2Hanging = T("HangL");
        tool->RFinger2Hanging = T("HangR");
        tool->Spine2Hanging = T("HangS");
    }
    TemplatePtr T(const std::string& name) {
        auto t = res->Load<host::TemplateAsset>(kFolder + name + ".prefab");
        // This failure does not stop the test. The null template is still returned and assigned,
        // so look at this message before any later one.
        EXPECT_TRUE(t) << name;
        return t;
    }
    // The path starts below CurGo, so "Skel" itself is not part of it. The pointer belongs to the
    // current skeleton and goes stale with the next refresh.
    host::SceneObject* Bone(const std::string& path) const { return tool->CurGo->FindChild(path); }
    // The object made from template `name` (named "<name>(Clone)").
    host::ObjectPtr Made(const std::string& name) {
        // Every root object is searched, not just the preview, so a piece that found no bone and
        // has no parent is found too. With several matches the first one is returned.
        for (const auto& root : Host().RootObjects())
            for (auto* o : DiyShowTool::ActiveTransforms(root.get()))
                if (o->Name() == name + "(Clone)") return o->shared_from_this();
        return nullptr;
    }
    // Returns void because the ASSERT macros can only be used in such functions. A failed ASSERT
    // leaves this helper but not the test that called it.
    static void ExpectHungOn(const host::ObjectPtr& piece, const host::SceneObject* bone) {
        ASSERT_TRUE(piece);
        ASSERT_TRUE(bone);
        EXPECT_EQ(piece->transform().Parent(), bone) << piece->Name();
        EXPECT_EQ(piece->transform().localPosition, glm::vec3(0)) << piece->Name();
        EXPECT_EQ(piece->transform().localScale, glm::vec3(1)) << piece->Name();
        // The quaternion lists w first, so these four numbers are the identity rotation.
        EXPECT_EQ(piece->transform().localRotation, glm::quat(1, 0, 0, 0)) << piece->Name();
    }
    std::shared_ptr<host::SkinnedMeshRenderer> RendererOf(const std::string& object) const {
        auto* o = tool->CurGo->FindChild(object);
        // Mesh objects sit below their part's root, one level under CurGo, so each child is
        // searched in turn. The result is null when the part was not made, which the tests use to
        // show that a slot is hidden.
        for (const auto& child : tool->CurGo->transform().Children())
            if (auto* hit = child->FindChild(object)) o = hit;
        return o ? o->GetComponent<host::SkinnedMeshRenderer>() : nullptr;
    }
    host::ObjectPtr holder;
    std::shared_ptr<DiyShowTool> tool;
    testsupport::LogCapture logs;
};

TEST_F(PreviewToolTest, RefreshRebuildsTheSkeletonAndBindsShownDefaultsAndClothParts) {
    auto old = Host().CreateObject("Old", holder.get());
    tool->RefreshPart();
    EXPECT_TRUE(old->IsDestroyed()) << "the tool's children go at once";
    ASSERT_TRUE(tool->CurGo);
    EXPECT_EQ(tool->CurGo->transform().Parent(), holder.get());
    // Skel, Bip001, Bip001 Spine2, Bip001 Head, the two hand points and gen-t1 make seven. Skirt0,
    // which a cloth part brings, is not counted.
    EXPECT_EQ(tool->main_Bones.size(), 7u);
    EXPECT_EQ(tool->ClothGosPrefab.size(), 10u);
    EXPECT_EQ(tool->ClothGosPrefab.at(EquipType::EP_CHEST), tool->body01Cloth);
    // A slot without a template is still listed, with a null value, so finding a key in this map
    // does not mean there is something to make.
    EXPECT_EQ(tool->ClothGosPrefab.at(EquipType::EP_40), nullptr);
    EXPECT_EQ(tool->DefualtGos.size(), 6u);
    EXPECT_EQ(tool->DefualtGos.at(EquipType::EP_THIGH), tool->leg01);

    // Shown defaults only: leg01 and feet, not the waist.
    EXPECT_TRUE(RendererOf("Leg01Mesh"));
    EXPECT_TRUE(RendererOf("FeetMesh"));
    EXPECT_FALSE(RendererOf("WaistMesh"));
    auto leg = RendererOf("Leg01Mesh");
    // The template names bodyA.mat. Body parts lose their own material to the shared skin
    // material.
    EXPECT_EQ(leg->SharedMaterial(), tool->skinMaterial);
    ASSERT_EQ(leg->Bones().size(), 2u);
    // Compared by address: the part has bones with the same names, so a check on names alone would
    // also pass without any rebinding.
    EXPECT_EQ(leg->Bones()[0].get(), Bone("Bip001"));
    EXPECT_EQ(leg->Bones()[1].get(), Bone("Bip001/Bip001 Spine2"));
    EXPECT_EQ(leg->RootBone().get(), Bone("Bip001"));

    auto bodySkirt = RendererOf("Body_Skirt");
    ASSERT_TRUE(bodySkirt);
    EXPECT_EQ(bodySkirt->SharedMaterial(), tool->skinMaterial) << "a cloth named body goes with the body";
    ASSERT_TRUE(Bone("Bip001/Bip001 Spine2/Skirt0")) << "its extra chain moved onto the skeleton";
    EXPECT_EQ(bodySkirt->Bones()[1].get(), Bone("Bip001/Bip001 Spine2/Skirt0"));
    auto skirt = RendererOf("Skirt");
    // The name Skirt lacks the "Body" of Body_Skirt, so this cloth part keeps the material from
    // its template.
    EXPECT_EQ(skirt->SharedMaterial(), Mat("clothD.mat"));
    EXPECT_EQ(skirt->Bones()[0].get(), Bone("Bip001"));
    EXPECT_TRUE(logs.Contains("NoRoot:rootBone is nil"));
    EXPECT_TRUE(logs.Contains("Stray:rootBone not exit in main bones"));

    // Again: the previous skeleton goes at once and the slots refill.
    auto first = tool->CurGo;
    // The local pointer keeps the old skeleton object in memory, so its destroyed state can still
    // be read and the new one cannot get the same address.
    tool->RefreshPart();
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_NE(tool->CurGo, first);
    EXPECT_EQ(tool->DefualtGos.size(), 6u);
    // Only the new skeleton remains below the tool. Parts and accessories hang under it and
    // therefore leave with it on the next refresh.
    EXPECT_EQ(holder->transform().ChildCount(), 1u);
}

TEST_F(PreviewToolTest, AccessoriesHangOnTheirNamedBones) {
    tool->hair = T("hair");
    tool->hat = T("HatA");
    // Each field has its own bone in the hair: hat_03 goes to "hat-03", while the three-digit
    // hat_005 goes to "deco/hat-005".
    tool->hat_03 = T("HatB");
    tool->hat_04 = T("HatC");  // the hair has no "hat-04"
    tool->hat_005 = T("HatD");
    tool->hairpin_001 = T("Pin1");
    tool->hairpin_002 = T("Pin2");
    tool->RefreshPart();
    auto* head = Bone("Bip001/Bip001 Spine2/Bip001 Head");
    ExpectHungOn(Made("Head01"), head);
    // The hair hangs on the head and the hats hang on bones of the hair, so the hair must exist
    // before any hat can be placed.
    ExpectHungOn(tool->RealHair, head);
    ExpectHungOn(Made("HatA"), tool->RealHair->FindChild("hat"));
    ExpectHungOn(Made("HatB"), tool->RealHair->FindChild("hat-03"));
    ExpectHungOn(Made("HatD"), tool->RealHair->FindChild("deco/hat-005"));
    // Several hats can be made in one refresh, but RealHat holds one. Here that is the hat_005
    // piece, set after the plain hat and the 03 and 04 hats.
    EXPECT_EQ(tool->RealHat, Made("HatD")) << "the last set hat";
    auto strayHat = Made("HatC");
    ASSERT_TRUE(strayHat);
    EXPECT_EQ(strayHat->transform().Parent(), nullptr) << "a piece without its bone stays where it was made";
    EXPECT_EQ(strayHat->transform().localPosition, glm::vec3(5));
    ExpectHungOn(Made("Pin1"), tool->RealHair->FindChild("deco/hat-001"));
    // The second hairpin goes to "deco/hat-005", not "deco/hat-002". It shares that bone with
    // HatD, and both stay there.
    ExpectHungOn(Made("Pin2"), tool->RealHair->FindChild("deco/hat-005"));
    EXPECT_EQ(tool->RealHairPin, Made("Pin2"));
    ExpectHungOn(Made("Ear"), head);
    ExpectHungOn(Made("Mask"), head);
    ExpectHungOn(Made("HangL"), Bone("Bip001/Bip001 Spine2/handpoint-l"));
    ExpectHungOn(Made("HangR"), Bone("Bip001/Bip001 Spine2/handpoint-r"));
    // This piece hangs on the spine bone itself, while the two finger pieces have hand points of
    // their own.
    ExpectHungOn(Made("HangS"), Bone("Bip001/Bip001 Spine2"));
}

TEST_F(PreviewToolTest, WithoutHairNoHatOrHairpinIsMade) {
    tool->hat = T("HatA");
    tool->hat_001 = T("HatB");
    tool->hairpin_001 = T("Pin1");
    tool->RefreshPart();
    // Without hair there are no bones for these pieces, so they are not even instantiated. The
    // null results keep other code from picking up a leftover hat.
    EXPECT_FALSE(tool->RealHat);
    EXPECT_FALSE(tool->RealHair);
    EXPECT_FALSE(tool->RealHairPin);
    EXPECT_FALSE(Made("HatA"));
    EXPECT_FALSE(Made("HatB"));
    EXPECT_FALSE(Made("Pin1"));
    // Earrings hang on the head bone and do not depend on the hair, so the refresh must carry on
    // past the skipped hats.
    EXPECT_TRUE(Made("Ear"));
}

TEST_F(PreviewToolTest, ADefaultSlotWithoutAShowFlagFailsAfterTheSkeletonWasRebuilt) {
    // One missing flag is enough to throw, although the hand slot has no default template in this
    // fixture.
    tool->EquipShowType.erase(EquipType::EP_HAND);
    auto old = Host().CreateObject("Old", holder.get());
    EXPECT_THROW(tool->RefreshPart(), std::runtime_error);
    EXPECT_TRUE(old->IsDestroyed());
    EXPECT_TRUE(tool->CurGo);
    // The old children are gone and the new skeleton and bone list are in place by the time of the
    // throw, so a caller that catches it holds a partly built preview.
    EXPECT_EQ(tool->main_Bones.size(), 7u);
    EXPECT_THROW(tool->AddDefaultPart(EquipType::EP_WAIST, nullptr), std::runtime_error);
    tool->MainBonePrefab = nullptr;
    auto skeleton = tool->CurGo;
    EXPECT_THROW(tool->RefreshPart(), std::runtime_error);
    // The template has to be checked before the old skeleton is destroyed. With the two steps
    // swapped, a missing template would leave no preview at all.
    EXPECT_FALSE(skeleton->IsDestroyed()) << "nothing changes without a skeleton template";
}

TEST_F(PreviewToolTest, CombineMergesTheBodyAndTakesOneMaterialClothParts) {
    // The shown defaults and the cloth parts are switched off so that the skeleton holds no
    // renderers besides those this test makes.
    tool->EquipShowType[EquipType::EP_THIGH] = false;
    tool->EquipShowType[EquipType::EP_FOOT] = false;
    tool->body01Cloth = tool->leg01Cloth = tool->feetCloth = tool->handCloth = nullptr;
    tool->RefreshPart();
    auto* main = tool->CurGo.get();
    auto* genT1 = Bone("Bip001/gen-t1");
    ASSERT_TRUE(genT1);
    // A renderer from an earlier merge. The new merge has to remove it, or the object would end up
    // with two.
    auto previous = main->AddComponent<host::SkinnedMeshRenderer>();
    auto leg = Host().Instantiate(*T("leg01"));
    auto skirt = Host().Instantiate(*T("skirt"));
    auto cape = Host().Instantiate(*T("cape"));
    // It has no namesake in the skeleton, so the merge has to log it and leave it out of the bone
    // list.
    auto loose = Host().CreateObject("Loose");  // a bone without a parent
    auto skirtRenderer = Skinned(skirt->FindChild("Skirt")->shared_from_this());
    auto bones = skirtRenderer->Bones();
    bones.push_back(loose);
    skirtRenderer->SetBones(bones);
    // An accepted cloth part brings every material it has.
    skirtRenderer->SetSharedMaterials({Mat("clothD.mat"), Mat("clothC.mat")});
    auto genT3 = Host().CreateObject("gen-t3", Bone("Bip001"));
    // Added by hand because the refresh collected the bones before gen-t3 existed.
    tool->main_Bones.push_back(genT3);

    // The first list is the body and the second the cloth. Skirt has two materials and is taken,
    // while Cape has one and is refused, so the count of materials is not what decides; the two
    // use different meshes.
    tool->CombineSkinMeshRender(main, {Skinned(leg->FindChild("Leg01Mesh")->shared_from_this())},
                                {skirtRenderer, Skinned(cape->FindChild("Cape")->shared_from_this())});
    EXPECT_TRUE(genT1->IsDestroyed()) << "the helper bones go at once";
    EXPECT_TRUE(genT3->IsDestroyed());
    EXPECT_TRUE(previous->IsDestroyed());
    auto renderer = Skinned(tool->CurGo);
    ASSERT_TRUE(renderer);
    EXPECT_NE(renderer, previous);
    ASSERT_TRUE(renderer->SharedMesh());
    EXPECT_EQ(renderer->SharedMesh()->GetIndexFormat(), host::IndexFormat::UInt32);
    // Two sub-meshes stand beside three materials here, because the skirt counts once as geometry
    // but brings both of its materials.
    EXPECT_EQ(renderer->SharedMesh()->SubMeshCount(), 2) << "the body, then the skirt";
    EXPECT_EQ(renderer->SharedMaterials(), (std::vector<std::shared_ptr<host::Material>>{
                                               tool->skinMaterial, Mat("clothD.mat"), Mat("clothC.mat")}));
    EXPECT_TRUE(logs.Contains("Cape Have Mat Over One"));
    EXPECT_TRUE(logs.Contains("Skirt:Bone :Loose no find in Main Bone"));
    std::vector<std::string> names;
    for (const auto& b : renderer->Bones()) names.push_back(b->Name());
    // Two bones from the leg and two from the skirt give four entries. Shared bones are repeated,
    // not merged, and Loose adds none.
    EXPECT_EQ(names, (std::vector<std::string>{"Bip001", "Bip001 Spine2", "Bip001", "Bip001 Spine2"}));
    EXPECT_EQ(renderer->Bones()[0].get(), Bone("Bip001"));

    tool->main_Bones.push_back(tool->main_Bones[1]);
    // Names must be unique in main_Bones. The throw has to come before the old renderer is
    // removed, which the next check confirms.
    EXPECT_THROW(tool->CombineSkinMeshRender(main, {}, {}), std::runtime_error);
    EXPECT_EQ(Skinned(tool->CurGo), renderer) << "a repeated name changes nothing";
}

TEST_F(PreviewToolTest, HairHatToolTakesTheCurrentHatAndHair) {
    // This object has no DiyShowTool of its own, and the one on the preview object is not used in
    // its place.
    auto lone = Host().CreateObject("Lone")->AddComponent<LMPhysics::HairHatTool>();
    lone->SaveCurConfig();
    EXPECT_TRUE(logs.Contains("No DiyShowTool found"));

    auto keeper = holder->AddComponent<LMPhysics::HairHatTool>();
    keeper->SaveCurConfig();
    EXPECT_TRUE(logs.Contains("No hat instance: was the hat template set?"));
    // The hat is checked first and its absence ends the call, so nothing is said about the hair
    // yet.
    EXPECT_FALSE(logs.Contains("No hair instance"));

    // Set by hand, without a refresh, to get past the hat check while the hair is still missing.
    tool->RealHat = Host().CreateObject("SomeHat");
    keeper->SaveCurConfig();
    // The hat is stored before the hair is checked, so a call that stops at the hair has already
    // changed this field.
    EXPECT_EQ(keeper->hat, tool->RealHat);
    EXPECT_TRUE(logs.Contains("No hair instance: was the hair template set?"));

    tool->hair = T("hair");
    tool->hat = T("HatA");
    tool->RefreshPart();
    // After a refresh both instances exist, and saving again replaces the hat stored earlier.
    keeper->SaveCurConfig();
    EXPECT_EQ(keeper->hat, tool->RealHat);
    EXPECT_EQ(keeper->hair, tool->RealHair);
}

}  // namespace
}  // namespace assemblytest
