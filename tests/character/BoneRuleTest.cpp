/*
 * Checks how maps from bone name to object are filled from transform trees, and how the bones of a
 * separate part are moved, copied or rebound onto the skeleton such a map describes. The tests
 * build small trees with Node, call ClothMeshCombine or DiyShowTool on them, and then read the
 * map, the parent links and the captured log. Bones are matched by name alone, so a part's own
 * copy of a bone stands for the skeleton's bone of that name. What happens to a repeated name
 * depends on the call: the later object wins, the first is kept, or an exception is thrown.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "character/ClothMeshCombine.h"
#include "character/DiyShowTool.h"
#include "framework/LogCapture.h"
#include "support/HostDriver.h"

namespace {

using LMPhysics::BoneMap;
using LMPhysics::DiyShowTool;

class BoneRuleTest : public ::testing::Test {
protected:
    // A node under `parent` (a root when null) at a local offset.
    host::ObjectPtr Node(const std::string& name, const host::ObjectPtr& parent,
                         glm::vec3 at = {0, 0.2f, 0}) {
        auto o = d.Host().CreateObject(name, parent.get());
        o->transform().localPosition = at;
        return o;
    }
    // Declared before the log capture, so the host is built first and outlives the capture when
    // the fixture is torn down.
    testsupport::HostDriver d{"bone-rules"};
    testsupport::LogCapture logs;
};

TEST_F(BoneRuleTest, InitMapsActiveTransformsAndTheLaterOneWinsARepeatedName) {
    auto root = Node("Root", nullptr);
    auto hips = Node("Hips", root);
    auto head = Node("Head", Node("Spine", hips));
    auto off = Node("Off", root);
    Node("Deep", off);
    // Only Off itself is switched off, yet Deep is expected to be missing too: an inactive node
    // hides its whole subtree from the map.
    off->SetActive(false);
    auto extraHead = Node("Head", Node("Extra", root));
    auto combine = root->AddComponent<LMPhysics::ClothMeshCombine>();
    combine->Init(root.get());
    EXPECT_EQ(combine->mboneMap.size(), 5u);  // Root, Hips, Spine, Head, Extra
    EXPECT_EQ(combine->mboneMap.at("Root"), root);
    EXPECT_EQ(combine->mboneMap.count("Off"), 0u);
    EXPECT_EQ(combine->mboneMap.count("Deep"), 0u);
    // Six active nodes give five entries, because the Head under Extra is met after the one under
    // Spine and replaces it.
    EXPECT_EQ(combine->mboneMap.at("Head"), extraHead);
    ASSERT_TRUE(combine->bodyMesh);

    auto empty = d.Host().CreateObject("Other")->AddComponent<LMPhysics::ClothMeshCombine>();
    // A null root leaves the map empty, but the body mesh is still created.
    empty->Init(nullptr);
    EXPECT_TRUE(empty->mboneMap.empty());
    EXPECT_TRUE(empty->bodyMesh);
}

TEST_F(BoneRuleTest, ReBuildBoneHangsTheTopMostUnmappedAncestorOnTheSkeletonsBone) {
    // Skeleton Root/Spine; a part's copy P/Spine/Cape0/Cape1/Cape2 placed
    // elsewhere in the world.
    auto root = Node("Root", nullptr);
    auto spine = Node("Spine", root, {0, 1, 0});
    auto part = Node("P", nullptr, {3, 0, 0});
    // The part is turned and stands three units away, so a move that merely kept the local values
    // would shift Cape2 in the world and miss the position noted below.
    part->transform().SetLocalEulerAngles({0, 40, 0});
    auto copy = Node("Spine", part, {0, 1.2f, 0});
    auto cape0 = Node("Cape0", copy);
    auto cape1 = Node("Cape1", cape0);
    auto cape2 = Node("Cape2", cape1);
    cape1->transform().SetLocalEulerAngles({15, 0, 0});
    const glm::vec3 before = cape2->transform().Position();

    BoneMap map{{"Root", root}, {"Spine", spine}};
    std::vector<std::string> added;
    // Asked for the deepest bone first: the whole chain above it moves.
    DiyShowTool::ReBuildBone(nullptr, map, cape2.get(), added);
    // The list receives only the bone that was re-hung, while the map gains that bone and its
    // descendants.
    EXPECT_EQ(added, (std::vector<std::string>{"Cape0"}));
    EXPECT_EQ(cape0->transform().Parent(), spine.get());
    EXPECT_EQ(copy->transform().ChildCount(), 0u);
    for (const char* name : {"Cape0", "Cape1", "Cape2"}) EXPECT_EQ(map.count(name), 1u) << name;
    const glm::vec3 after = cape2->transform().Position();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(after[i], before[i], 1e-5);
    EXPECT_TRUE(logs.Contains("Add Top Bone name:Cape0 to Spine"));

    // A bone whose parent is mapped moves alone.
    auto tail = Node("Tail", Node("Spine", Node("Q", nullptr)));
    // The same map and list are used again: Spine is still mapped, and the new name is appended
    // after Cape0.
    DiyShowTool::ReBuildBone(nullptr, map, tail.get(), added);
    EXPECT_EQ(added.back(), "Tail");
    EXPECT_EQ(tail->transform().Parent(), spine.get());
}

TEST_F(BoneRuleTest, ReBuildBoneOnlyLogsABoneItCannotAttach) {
    auto root = Node("Root", nullptr);
    BoneMap map{{"Root", root}};
    std::vector<std::string> added;
    auto lone = Node("Lone", nullptr);
    // Lone has no parent at all, while Stray has one whose name is not in the map. The two cases
    // log different messages, and neither changes the map or the list.
    auto stray = Node("Stray", Node("Nowhere", nullptr));
    DiyShowTool::ReBuildBone(root.get(), map, lone.get(), added);
    DiyShowTool::ReBuildBone(root.get(), map, stray.get(), added);
    EXPECT_TRUE(logs.Contains("LoneError: parent Bone null"));
    EXPECT_TRUE(logs.Contains("Stray: parent no find in main bone map,only hand in root bone"));
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(map.size(), 1u);
    // Although the skeleton's root is passed in, the stray bone keeps its old parent.
    EXPECT_EQ(stray->transform().Parent()->Name(), "Nowhere");
}

TEST_F(BoneRuleTest, AddChildTransformToMapStopsAtTheFirstNameAlreadyMapped) {
    // Depth first in child order: A, A1, then B, whose child is a duplicate.
    auto top = Node("Top", nullptr);
    auto a = Node("A", top);
    Node("A1", a);
    auto b = Node("B", top);
    Node("Known", b);
    Node("C", top);
    // Known points at Top instead of at a node of that name, so the last check can tell an entry
    // that was kept from one that was overwritten.
    BoneMap map{{"Known", top}};
    try {
        DiyShowTool::AddChildTransformToMap(map, top.get());
        FAIL() << "a duplicate name was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("'Known'"), std::string::npos) << e.what();
    }
    // There is no rollback: names added before the exception stay in the map, and C, which comes
    // after B, is never reached.
    for (const char* name : {"Top", "A", "A1", "B"}) EXPECT_EQ(map.count(name), 1u) << name;
    EXPECT_EQ(map.count("C"), 0u);
    EXPECT_EQ(map.at("Known"), top) << "the mapped bone stays";
}

TEST_F(BoneRuleTest, AddBoneNameRefusesARepeatedRootAndKeepsTheFirstOfLaterRepeats) {
    auto root = Node("Root", nullptr);
    auto a = Node("A", root);
    auto deepA = Node("A", Node("B", a));
    BoneMap map;
    DiyShowTool::AddBoneName(map, root.get());
    // Four nodes give three entries. The outer A is met before the one under B and keeps the name,
    // the opposite of what Init does with a repeat.
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map.at("A"), a);
    auto other = Node("Root", nullptr);
    EXPECT_THROW(DiyShowTool::AddBoneName(map, other.get()), std::runtime_error);
    EXPECT_EQ(map.at("Root"), root);
    (void)deepA;
}

TEST_F(BoneRuleTest, CopyBoneNodeReusesMappedBonesAndCopiesTheRest) {
    auto skeleton = Node("Hips", nullptr);
    auto spine = Node("Spine", skeleton);
    BoneMap map;
    DiyShowTool::AddBoneName(map, skeleton.get());

    auto src = Node("Hips", nullptr);
    auto srcSpine = Node("Spine", src);
    auto tail = Node("Tail", srcSpine, {0.1f, -0.3f, 0.2f});
    tail->transform().localScale = {1, 2, 3};
    tail->transform().localRotation = glm::angleAxis(glm::radians(25.0f), glm::vec3(0, 0, 1));
    Node("Tip", tail);
    // Hips and Spine are found by name, so nothing is copied for them. Tail is not in the map, so
    // it is cloned with its subtree under the mapped Spine, and Tip must then be mapped from that
    // clone.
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
    EXPECT_EQ(map.at("Tip").get(), copy->transform().GetChild(0));
    // A second child here would mean that Tail had been copied twice.
    EXPECT_EQ(spine->transform().ChildCount(), 1u);
}

TEST_F(BoneRuleTest, BindingLeavesABoneThatCannotBeMappedAndLogsIt) {
    auto skeleton = Node("Hips", nullptr);
    BoneMap map;
    DiyShowTool::AddBoneName(map, skeleton.get());
    auto part = Node("Part", nullptr);
    auto ownHips = Node("Hips", part);
    auto loose = Node("Loose", nullptr);
    auto mesh = Node("Mesh", part);
    auto renderer = mesh->AddComponent<host::SkinnedMeshRenderer>();
    renderer->SetRootBone(ownHips);
    // Hips has a namesake in the map and is swapped for the skeleton's bone. Loose has neither an
    // entry nor a parent to hang it by, so it stays in its slot and the bone count stays at two;
    // skin weights refer to bones by index.
    renderer->SetBones({ownHips, loose});
    LMPhysics::SkinnedRendererList body{renderer}, cloth;
    DiyShowTool::BindSkinnedMeshRenderBone(nullptr, map, body, cloth);
    EXPECT_TRUE(logs.Contains("Mesh:Loosenot exit in main bones"));
    ASSERT_EQ(renderer->Bones().size(), 2u);
    EXPECT_EQ(renderer->Bones()[0], skeleton);
    EXPECT_EQ(renderer->Bones()[1], loose);
    EXPECT_EQ(renderer->RootBone(), skeleton);
}

}  // namespace
