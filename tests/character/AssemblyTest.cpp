/*
 * Runs ClothMeshCombine through Lua and checks the mesh, bone list, materials and hierarchy it
 * leaves on the skeleton. Init records the skeleton's bones by name; each combine then merges the
 * body parts into one sub-mesh, keeps the cloth sub-meshes apart and moves bone chains the
 * skeleton lacks onto it. Several tests combine twice without a second Init, since a later call
 * must first take off the chain the earlier one added. Chains are detached at once but destroyed
 * only when a frame ends, so tests pump a frame before checking destruction.
 */
#include <gtest/gtest.h>

#include "AssemblyFixture.h"

namespace assemblytest {
namespace {

using host::ObjectPtr;

struct Pose {
    glm::vec3 position;
    glm::quat rotation;
};
Pose WorldPose(const host::SceneObject* o) {
    return {o->transform().Position(), o->transform().Rotation()};
}
// Compares with a pose taken earlier, in world space, so an object that changed its parent still
// passes if it did not visibly move.
void ExpectSamePose(const Pose& before, const host::SceneObject* o) {
    const Pose now = WorldPose(o);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(now.position[i], before.position[i], 1e-5) << o->Name();
    // q and -q are one rotation.
    EXPECT_NEAR(std::fabs(glm::dot(now.rotation, before.rotation)), 1.0f, 1e-5) << o->Name();
}

std::vector<std::string> Names(const std::vector<ObjectPtr>& objects) {
    std::vector<std::string> out;
    // Null entries are given a visible name, so an empty slot in a bone list shows up in the
    // comparison instead of crashing it.
    for (const auto& o : objects) out.push_back(o ? o->Name() : "<null>");
    return out;
}

// Every path below `root`, in hierarchy order.
void Paths(const host::SceneObject& node, const std::string& prefix, std::vector<std::string>& out) {
    const std::string path = prefix.empty() ? node.Name() : prefix + "/" + node.Name();
    // The starting node is listed too and prefixes the rest: the bare skeleton gives Root,
    // Root/Hips, Root/Hips/Spine and Root/Hips/Spine/Head.
    out.push_back(path);
    for (const auto& child : node.transform().Children()) Paths(*child, path, out);
}
std::vector<std::string> Paths(const host::SceneObject& root) {
    std::vector<std::string> out;
    Paths(root, "", out);
    return out;
}

class AssemblyTest : public AssemblyFixture {
protected:
    void SetUp() override {
        AssemblyFixture::SetUp();
        MakeCharacter();
        // List splits its text into runs of letters, so root names with digits would not work, and
        // empty text gives an empty table, which is how tests pass no cloth.
        lua->DoString(R"(
            function R(name) return test.Get(name):GetComponent("SkinnedMeshRenderer") end
            function List(names)
                local out = {}
                for name in string.gmatch(names, "%a+") do out[#out + 1] = R(name) end
                return out
            end)");
    }
    // The combine as the scripts call it: body and cloth parts named by their
    // root objects, in order.
    void CombineFromLua(const std::string& body, const std::string& cloth, bool init = true) {
        std::string code = "local root = test.Get('Root') local c = root:GetComponent('ClothMeshCombine') ";
        // Without this step the component keeps the bone map and the moved chains of the previous
        // call, which is what the tests of repeated combines rely on.
        if (init) code += "c:Init(root) ";
        code += "c:CombineSkinMeshRender(root, List('" + body + "'), List('" + cloth +
                "'), test.Material('skin.mat'))";
        lua->DoString(code);
    }
    std::shared_ptr<host::SkinnedMeshRenderer> Combined() { return Skinned(skeleton); }
};

TEST_F(AssemblyTest, BodyAndClothMergeOntoTheSkeletonWithTheClothChainMoved) {
    ASSERT_FALSE(Combined());
    // The poses are read before the combine because the chain leaves part C during it and could no
    // longer be found there.
    const Pose skirt0 = WorldPose(c->FindChild("Hips/Spine/Skirt0"));
    const Pose skirt1 = WorldPose(c->FindChild("Hips/Spine/Skirt0/Skirt1"));
    const Pose skirt2 = WorldPose(c->FindChild("Hips/Spine/Skirt0/Skirt1/Skirt2"));
    const int cVertexOfBone1 = 1;  // partC's vertex 1 is weighted to its bone 1 (Skirt0)
    ASSERT_EQ(Skinned(c)->SharedMesh()->BoneWeights()[cVertexOfBone1].boneIndex[0], 1);

    CombineFromLua("PartA PartB", "PartC");

    auto renderer = Combined();
    ASSERT_TRUE(renderer) << "the renderer is added to the main object";
    auto mesh = renderer->SharedMesh();
    ASSERT_TRUE(mesh) << "and a mesh to the renderer";
    EXPECT_TRUE(renderer->updateWhenOffscreen);
    EXPECT_EQ(mesh->GetIndexFormat(), host::IndexFormat::UInt32);

    // A's two sub-meshes and B's merged first, then C's two kept.
    ASSERT_EQ(mesh->SubMeshCount(), 3);
    // Indices are shifted by the vertices merged before them: A brings 6, so B's triangle becomes
    // 6, 7, 8, and C's two start at 9 and 12.
    EXPECT_EQ(mesh->GetTriangles(0), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(mesh->GetTriangles(1), (std::vector<int>{9, 10, 11}));
    EXPECT_EQ(mesh->GetTriangles(2), (std::vector<int>{12, 13, 14}));
    ASSERT_EQ(mesh->VertexCount(), 15);
    EXPECT_EQ(mesh->Normals().size(), 15u);
    EXPECT_EQ(mesh->GetUVs(0).size(), 15u);

    // One material for the body, one per cloth renderer (its first).
    EXPECT_EQ(renderer->SharedMaterials(),
              (std::vector<std::shared_ptr<host::Material>>{Mat("skin.mat"), Mat("clothC.mat")}));

    // Bones in part order, each the skeleton's own or the moved chain's.
    auto bones = renderer->Bones();
    EXPECT_EQ(Names(bones), (std::vector<std::string>{"Hips", "Spine", "Spine", "Head", "Spine", "Skirt0",
                                                      "Skirt1", "Skirt2"}));
    const std::vector<host::SceneObject*> own = {Bone("Hips"), Bone("Hips/Spine"), Bone("Hips/Spine"),
                                                 Bone("Hips/Spine/Head"), Bone("Hips/Spine")};
    // Pointers are compared because names alone would also match the parts' own copies of these
    // bones.
    for (size_t i = 0; i < own.size(); ++i) EXPECT_EQ(bones[i].get(), own[i]) << i;
    EXPECT_EQ(bones[5].get(), Bone("Hips/Spine/Skirt0"));
    EXPECT_EQ(bones[7].get(), Bone("Hips/Spine/Skirt0/Skirt1/Skirt2"));

    // Bind poses in the same order; weights follow them.
    ASSERT_EQ(mesh->BindPoses().size(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(mesh->BindPoses()[i], PoseX(static_cast<float>(i + 1))) << i;
    // C's vertex 1 is merged vertex 10. Its bone index 1 is raised by the four bones of A and B to
    // 5, which is Skirt0 in the list above.
    EXPECT_EQ(mesh->BoneWeights()[9 + cVertexOfBone1].boneIndex[0], 5);
    EXPECT_EQ(mesh->BoneWeights()[7].boneIndex[0], 3);  // B's vertex 1 on its Head
    EXPECT_EQ(mesh->BoneWeights()[1].boneIndex[0], 1);  // A's vertex 1 on its Spine

    // The chain hangs on the skeleton's Spine, where it was in the world.
    auto* moved = Bone("Hips/Spine/Skirt0");
    ASSERT_TRUE(moved);
    // The chain is moved, not copied, so part C no longer has it.
    EXPECT_EQ(c->FindChild("Hips/Spine/Skirt0"), nullptr);
    ExpectSamePose(skirt0, moved);
    ExpectSamePose(skirt1, Bone("Hips/Spine/Skirt0/Skirt1"));
    ExpectSamePose(skirt2, Bone("Hips/Spine/Skirt0/Skirt1/Skirt2"));
    EXPECT_EQ(combine->SwayBoneRootNames, (std::vector<std::string>{"Skirt0"}));
    EXPECT_TRUE(logs.Contains("Add Top Bone name:Skirt0 to Spine"));
    // The moved bones are tracked in mBoneCopy, apart from the skeleton's own map checked on the
    // next line.
    EXPECT_EQ(combine->mBoneCopy.count("Skirt2"), 1u);
    EXPECT_EQ(combine->mboneMap.count("Skirt0"), 0u) << "the skeleton's own map stays as Init made it";
}

TEST_F(AssemblyTest, TheNextCombineTakesTheChainOffAndKeepsOnlyTheBody) {
    CombineFromLua("PartA PartB", "PartC");
    auto mesh = Combined()->SharedMesh();
    // A shared pointer is needed here: the chain is about to leave the hierarchy, and a plain
    // pointer might not outlive the frame pumped below.
    ObjectPtr chain = Bone("Hips/Spine/Skirt0")->shared_from_this();

    CombineFromLua("PartA PartB", "", false);

    EXPECT_EQ(chain->transform().Parent(), nullptr) << "detached at once";
    EXPECT_FALSE(chain->IsDestroyed()) << "destroyed only at the end of the frame";
    EXPECT_EQ(Bone("Hips/Spine/Skirt0"), nullptr);
    EXPECT_TRUE(combine->SwayBoneRootNames.empty());
    auto renderer = Combined();
    EXPECT_EQ(renderer->SharedMesh(), mesh) << "the renderer keeps its mesh";
    EXPECT_EQ(mesh->SubMeshCount(), 1);
    EXPECT_EQ(renderer->SharedMaterials(), (std::vector<std::shared_ptr<host::Material>>{Mat("skin.mat")}));
    const auto& sa = *Skinned(a)->SharedMesh();
    const auto& sb = *Skinned(b)->SharedMesh();
    // The mesh object is reused, so cloth data left over from the first call would show up in
    // these sums: 9 vertices and 4 bind poses are expected.
    EXPECT_EQ(mesh->VertexCount(), sa.VertexCount() + sb.VertexCount());
    EXPECT_EQ(mesh->BoneWeights().size(), sa.BoneWeights().size() + sb.BoneWeights().size());
    EXPECT_EQ(mesh->BindPoses().size(), sa.BindPoses().size() + sb.BindPoses().size());
    EXPECT_EQ(Names(renderer->Bones()), (std::vector<std::string>{"Hips", "Spine", "Spine", "Head"}));

    driver->PumpFrames(1);
    EXPECT_TRUE(chain->IsDestroyed());
    // Either outcome is accepted for the child: already unlinked from its parent, or still linked
    // and destroyed.
    EXPECT_TRUE(chain->FindChild("Skirt1") == nullptr || chain->FindChild("Skirt1")->IsDestroyed());
}

TEST_F(AssemblyTest, BodyPartsOnTheSkeletonsOwnBonesMoveNothing) {
    // The full path list is kept so that an added, removed or renamed node would be noticed, not
    // just a moved chain.
    const auto before = Paths(*skeleton);
    CombineFromLua("PartA PartB", "");
    EXPECT_TRUE(combine->SwayBoneRootNames.empty());
    EXPECT_EQ(Paths(*skeleton), before);
    EXPECT_FALSE(logs.Contains("Add Top Bone"));
}

TEST_F(AssemblyTest, APartPassedAgainFindsItsChainDetachedAndItsBonesAreLeftOut) {
    CombineFromLua("PartA PartB", "PartC");
    // This call first detaches the chain added by the previous one, yet part C's renderer still
    // refers to those same bones. Skirt0 therefore has no parent to attach by, and Skirt1 and
    // Skirt2 hang below a bone the main map does not hold.
    CombineFromLua("PartA PartB", "PartC", false);

    EXPECT_TRUE(logs.Contains("Skirt0Error: parent Bone null"));
    EXPECT_TRUE(logs.Contains("Skirt1: parent no find in main bone map,only hand in root bone"));
    EXPECT_TRUE(logs.Contains("Skirt2: parent no find in main bone map,only hand in root bone"));
    auto renderer = Combined();
    // No stand-in takes a left-out bone's slot: the list is shorter than the
    // bind poses.
    EXPECT_EQ(Names(renderer->Bones()),
              (std::vector<std::string>{"Hips", "Spine", "Spine", "Head", "Spine"}));
    EXPECT_EQ(renderer->SharedMesh()->BindPoses().size(), 8u);
    EXPECT_TRUE(combine->SwayBoneRootNames.empty());
}

TEST_F(AssemblyTest, WithoutASkeletonEveryPartBoneIsReported) {
    // Init with nil leaves the bone map without entries, so even Hips and Spine, which the
    // skeleton has, are not found.
    lua->DoString("test.Get('Root'):GetComponent('ClothMeshCombine'):Init(nil)");
    CombineFromLua("PartA", "", false);
    EXPECT_TRUE(logs.Contains("Hips: parent no find in main bone map,only hand in root bone"));
    EXPECT_TRUE(logs.Contains("Spine: parent no find in main bone map,only hand in root bone"));
    EXPECT_TRUE(Combined()->Bones().empty());
    // The geometry is merged even though no bone could be resolved, so the vertex count stays that
    // of part A.
    EXPECT_EQ(Combined()->SharedMesh()->VertexCount(), 6);
}

TEST_F(AssemblyTest, ABadTableElementFailsTheCallAndChangesNothing) {
    // A successful combine comes first so that there is a mesh, a bone list and a moved chain that
    // a failing call could damage.
    CombineFromLua("PartA PartB", "PartC");
    auto renderer = Combined();
    auto mesh = renderer->SharedMesh();
    const auto version = mesh->GeometryVersion();
    const auto bones = renderer->Bones();
    // The body mesh is watched beside the renderer's, so a call that rebuilt it before reaching a
    // bad cloth element would be caught.
    const auto bodyVersion = combine->bodyMesh->GeometryVersion();
    host::SceneObject* chain = Bone("Hips/Spine/Skirt0");
    struct Case {
        const char* body;
        const char* cloth;
    };
    // Each bad element follows a valid one or sits in the cloth table behind a valid body, so
    // checking elements while already merging would not pass. The kinds tried are a number, a
    // string, a scene object, a transform and a material.
    const Case cases[] = {
        {"{R('PartA'), 5}", "{R('PartC')}"},
        {"{R('PartA')}", "{'PartC'}"},
        {"{R('PartA'), test.Get('PartB')}", "{}"},
        {"{R('PartA')}", "{R('PartC'), test.Get('PartC').transform}"},
        {"{R('PartA'), test.Material('skin.mat')}", "{}"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.body) + " / " + k.cloth);
        std::string error =
            LuaError(std::string("local root = test.Get('Root') root:GetComponent('ClothMeshCombine')"
                                 ":CombineSkinMeshRender(root, ") +
                     k.body + ", " + k.cloth + ", test.Material('skin.mat'))");
        EXPECT_NE(error, "");
        EXPECT_EQ(mesh->GeometryVersion(), version);
        EXPECT_EQ(combine->bodyMesh->GeometryVersion(), bodyVersion);
        EXPECT_EQ(renderer->Bones(), bones);
        EXPECT_EQ(combine->SwayBoneRootNames, (std::vector<std::string>{"Skirt0"}));
        EXPECT_EQ(Bone("Hips/Spine/Skirt0"), chain);
    }
    // Destruction waits for the end of the frame, so a chain wrongly queued by one of the failed
    // calls would be revealed only after this.
    driver->PumpFrames(1);
    EXPECT_FALSE(chain->IsDestroyed());
}

TEST_F(AssemblyTest, AMovedChainHoldingAMappedNameFailsNamingThatBone) {
    // Cape0 is new to the skeleton and would be moved with everything below it, but its child Head
    // has a name that Init has already mapped. The call has to fail and not let one name stand for
    // two bones.
    std::string error = LuaError(R"(
        local root = test.Get('Root')
        local c = root:GetComponent('ClothMeshCombine')
        c:Init(root)
        c:CombineSkinMeshRender(root, {R('PartA')}, {R('PartD')}, test.Material('skin.mat')))");
    EXPECT_NE(error.find("'Head'"), std::string::npos) << error;
    EXPECT_FALSE(Combined()) << "the call failed before the renderer was made";
}

TEST_F(AssemblyTest, ScriptsSeeOneCombinePerComponentNamedByItsType) {
    // Looks the component up twice to show that scripts get equal values for it, so it can be
    // compared with the equality operator.
    auto r = lua->DoString(R"(
        local root = test.Get('Root')
        local one, two = root:GetComponent('ClothMeshCombine'), root:GetComponent('ClothMeshCombine')
        return one == two, tostring(one), one == root:GetComponent('SkinnedMeshRenderer')
    )");
    EXPECT_TRUE(r.at(0).AsBool());
    EXPECT_EQ(r.at(1).AsString().rfind("ClothMeshCombine", 0), 0u) << r.at(1).AsString();
    // No combine has run in this test, so the root has no SkinnedMeshRenderer yet and the
    // comparison is with an absent component.
    EXPECT_FALSE(r.at(2).AsBool());
}

}  // namespace
}  // namespace assemblytest
