/*
 * Checks the static bone helpers on small hand-built trees, without a whole preview. A map from
 * bone name to object is first filled from a skeleton. Copying and binding then look bones up in
 * that map by name, so each test fills it before calling them.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "character/DiyShowTool.h"
#include "framework/LogCapture.h"
#include "support/HostDriver.h"

namespace {

using LMPhysics::BoneMap;
using LMPhysics::DiyShowTool;

class PreviewBoneRuleTest : public ::testing::Test {
protected:
    // A null parent makes a root object. The default offset is only a filler; the copy test passes
    // its own values.
    host::ObjectPtr Node(const std::string& name, const host::ObjectPtr& parent,
                         glm::vec3 at = {0, 0.2f, 0}) {
        auto o = d.Host().CreateObject(name, parent.get());
        o->transform().localPosition = at;
        return o;
    }
    testsupport::HostDriver d{"preview-bone-rules"};
    testsupport::LogCapture logs;
};

TEST_F(PreviewBoneRuleTest, AddBoneNameRefusesARepeatedRootAndKeepsTheFirstOfLaterRepeats) {
    auto root = Node("Root", nullptr);
    auto a = Node("A", root);
    // The tree is Root, A, B, A: four objects but three names, so the map ends with three entries
    // and "A" stays the upper one.
    auto deepA = Node("A", Node("B", a));
    BoneMap map;
    DiyShowTool::AddBoneName(map, root.get());
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map.at("A"), a);
    auto other = Node("Root", nullptr);
    // A repeated name is an error only at the root of the call, and the entry already in the map
    // survives the throw.
    EXPECT_THROW(DiyShowTool::AddBoneName(map, other.get()), std::runtime_error);
    EXPECT_EQ(map.at("Root"), root);
    (void)deepA;
}

TEST_F(PreviewBoneRuleTest, CopyBoneNodeReusesMappedBonesAndCopiesTheRest) {
    auto skeleton = Node("Hips", nullptr);
    auto spine = Node("Spine", skeleton);
    BoneMap map;
    DiyShowTool::AddBoneName(map, skeleton.get());

    // Hips and Spine exist in the map under the same names, so only Tail and what hangs below it
    // needs copying.
    auto src = Node("Hips", nullptr);
    auto srcSpine = Node("Spine", src);
    auto tail = Node("Tail", srcSpine, {0.1f, -0.3f, 0.2f});
    tail->transform().localScale = {1, 2, 3};
    tail->transform().localRotation = glm::angleAxis(glm::radians(25.0f), glm::vec3(0, 0, 1));
    Node("Tip", tail);
    DiyShowTool::CopyBoneNode(nullptr, src.get(), map);

    auto* copy = spine->FindChild("Tail");
    ASSERT_TRUE(copy) << "copied under the mapped spine";
    EXPECT_NE(copy, tail.get());
    EXPECT_EQ(copy->Name(), "Tail");
    EXPECT_EQ(copy->transform().localPosition, tail->transform().localPosition);
    EXPECT_EQ(copy->transform().localScale, tail->transform().localScale);
    EXPECT_EQ(copy->transform().localRotation, tail->transform().localRotation);
    ASSERT_EQ(copy->transform().ChildCount(), 1u) << "its child came with it and was not copied again";
    EXPECT_EQ(map.at("Tail").get(), copy);
    // The child of a copied bone must enter the map as well, or a later bind could not find Tip by
    // name.
    EXPECT_EQ(map.at("Tip").get(), copy->transform().GetChild(0));
    EXPECT_EQ(spine->transform().ChildCount(), 1u);
}

TEST_F(PreviewBoneRuleTest, BindingLeavesABoneThatCannotBeMappedAndLogsIt) {
    auto skeleton = Node("Hips", nullptr);
    BoneMap map;
    DiyShowTool::AddBoneName(map, skeleton.get());
    auto part = Node("Part", nullptr);
    auto ownHips = Node("Hips", part);
    auto loose = Node("Loose", nullptr);
    auto mesh = Node("Mesh", part);
    auto renderer = mesh->AddComponent<host::SkinnedMeshRenderer>();
    renderer->SetRootBone(ownHips);
    // The first bone has a namesake in the map and the second has none, which covers both outcomes
    // in one renderer.
    renderer->SetBones({ownHips, loose});
    LMPhysics::SkinnedRendererList body{renderer}, cloth;
    DiyShowTool::BindSkinnedMeshRenderBone(nullptr, map, body, cloth);
    EXPECT_TRUE(logs.Contains("Mesh:Loosenot exit in main bones"));
    ASSERT_EQ(renderer->Bones().size(), 2u);
    EXPECT_EQ(renderer->Bones()[0], skeleton);
    // The unmapped bone keeps its place in the list. Skin weights refer to bones by index, so
    // dropping it would shift the bones after it.
    EXPECT_EQ(renderer->Bones()[1], loose);
    EXPECT_EQ(renderer->RootBone(), skeleton);
}

}  // namespace
