/*
 * Checks how Mesh::CombineMeshes joins sub-meshes of several sources into one target. Two small
 * source meshes, built anew in each test that needs them, differ on purpose in channels, bind
 * poses, sub-meshes and blend shapes, so filling, renumbering and merging by name all show up in
 * the result. Entries are handled in order, and each contributes only the vertices its sub-mesh
 * uses. The first flag merges everything into one sub-mesh, the second applies the entries'
 * matrices. The later tests cover rejected input, a target that already has content or is itself a
 * source, and a result combined again.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/graphics/Mesh.h"

namespace {

using host::BoneWeight;
using host::CombineInstance;
using host::Mesh;

// The offset serves as a label: poses with different x compare unequal, so the tests can tell
// which source a bind pose came from and in what order.
glm::mat4 Pose(float x) {
    return glm::translate(glm::mat4(1.0f), glm::vec3(x, 0, 0));
}

// All the weight is on the first influence, so the tests look at boneIndex[0] alone.
BoneWeight Bone(int index) {
    BoneWeight w;
    w.boneIndex = {index, 0, 0, 0};
    w.weight = {1, 0, 0, 0};
    return w;
}

// A: 4 vertices, 2 bind poses, 1 sub-mesh, shape "blink".
std::shared_ptr<Mesh> MakeA() {
    auto a = std::make_shared<Mesh>("A");
    a->SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    a->SetNormals(std::vector<glm::vec3>(4, glm::vec3(0, 0, 1)));
    a->SetUVs(0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    a->SetBoneWeights({Bone(0), Bone(1), Bone(1), Bone(0)});
    a->SetBindPoses({Pose(1), Pose(2)});
    a->SetTriangles({0, 1, 2, 0, 2, 3});
    a->AddBlendShapeFrame("blink", 100, std::vector<glm::vec3>(4, glm::vec3(0, 1, 0)));
    return a;
}

// B: 3 vertices, 1 bind pose, 2 sub-meshes over vertices {0,1,2} and {2,1},
// shape "jawOpen"; colours that A lacks.
std::shared_ptr<Mesh> MakeB() {
    auto b = std::make_shared<Mesh>("B");
    b->SetVertices({{5, 0, 0}, {6, 0, 0}, {6, 1, 0}});
    b->SetColors({{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}});
    b->SetBoneWeights({Bone(0), Bone(0), Bone(0)});
    b->SetBindPoses({Pose(3)});
    b->SetSubMeshCount(2);
    b->SetTriangles({0, 1, 2}, 0);
    // The triangle is degenerate on purpose: it uses two distinct vertices, in falling order,
    // which shows both that unused vertices are dropped and that the rest are numbered by first
    // use.
    b->SetTriangles({2, 1, 2}, 1);
    b->AddBlendShapeFrame("jawOpen", 100, std::vector<glm::vec3>(3, glm::vec3(0, 0, 2)));
    return b;
}

TEST(CombineTest, SeparateSubMeshesAppendBindPosesOncePerMeshAndRaiseBoneIndices) {
    auto a = MakeA();
    auto b = MakeB();
    Mesh out("out");
    out.CombineMeshes({{a, 0}, {b, 0}, {b, 1}}, false, false);
    ASSERT_EQ(out.SubMeshCount(), 3);
    // B is in two entries but adds its pose once: 2 + 1 = 3.
    ASSERT_EQ(out.BindPoses().size(), 3u);
    EXPECT_EQ(out.BindPoses()[0], Pose(1));
    EXPECT_EQ(out.BindPoses()[1], Pose(2));
    EXPECT_EQ(out.BindPoses()[2], Pose(3));
    // 4 of A, 3 of (B,0), 2 of (B,1).
    ASSERT_EQ(out.VertexCount(), 9);
    EXPECT_EQ(out.BoneWeights()[1].boneIndex[0], 1);
    // B's bone 0 becomes 0 + 2, past A's two poses, for the vertices of both its entries.
    for (int v = 4; v < 9; ++v) EXPECT_EQ(out.BoneWeights()[static_cast<size_t>(v)].boneIndex[0], 2) << v;
    EXPECT_EQ(out.GetTriangles(0), (std::vector<int>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(out.GetTriangles(1), (std::vector<int>{4, 5, 6}));
    // (B,1) references B's vertices 2 and 1, in that order.
    EXPECT_EQ(out.GetTriangles(2), (std::vector<int>{7, 8, 7}));
    // Vertices are not shared between entries of one mesh: B's vertex 2 is here at 7 and also at
    // 6, from the entry before.
    EXPECT_EQ(out.Vertices()[7], glm::vec3(6, 1, 0));
    // Positions unchanged without matrices; channels a part lacks are filled.
    EXPECT_EQ(out.Vertices()[4], glm::vec3(5, 0, 0));
    ASSERT_EQ(out.Colors().size(), 9u);
    // Missing colours are filled with white, while missing normals, below, are filled with zero.
    EXPECT_EQ(out.Colors()[0], glm::vec4(1));
    EXPECT_EQ(out.Colors()[5], glm::vec4(0, 1, 0, 1));
    ASSERT_EQ(out.Normals().size(), 9u);
    EXPECT_EQ(out.Normals()[4], glm::vec3(0));
    // Blend shapes by name over the whole result.
    ASSERT_EQ(out.BlendShapeCount(), 2);
    EXPECT_EQ(out.GetBlendShapeName(0), "blink");
    const auto& jaw = out.GetBlendShapeFrame(1, 0).deltaVertices;
    ASSERT_EQ(jaw.size(), 9u);
    EXPECT_EQ(jaw[0], glm::vec3(0));
    // Vertex 8 is B's vertex 1 in its second entry, so shape deltas follow the renumbering. A's
    // vertices have no such shape and get zero.
    EXPECT_EQ(jaw[8], glm::vec3(0, 0, 2));
    EXPECT_EQ(out.GetBlendShapeFrame(0, 0).deltaVertices[3], glm::vec3(0, 1, 0));
}

TEST(CombineTest, MergedGivesOneSubMeshInEntryOrderAndMatricesMovePositions) {
    auto a = MakeA();
    auto b = MakeB();
    Mesh out("out");
    glm::mat4 move = glm::translate(glm::mat4(1.0f), glm::vec3(0, 10, 0));
    out.CombineMeshes({{a, 0, move}, {b, 0, move}, {b, 1, move}}, true, true);
    ASSERT_EQ(out.SubMeshCount(), 1);
    EXPECT_EQ(out.GetTriangles(0), (std::vector<int>{0, 1, 2, 0, 2, 3, 4, 5, 6, 7, 8, 7}));
    EXPECT_EQ(out.Vertices()[0], glm::vec3(0, 10, 0));
    // A normal is a direction, so a translation must leave it alone.
    EXPECT_EQ(out.Normals()[0], glm::vec3(0, 0, 1));
    // The bounds follow the moved positions: x 6 comes from B, y is 1 + 10.
    EXPECT_EQ(out.GetBounds().Max(), glm::vec3(6, 11, 0));
}

TEST(CombineTest, BadEntriesThrowAndLeaveTheTarget) {
    auto a = MakeA();
    Mesh out("out");
    out.SetVertices({{1, 2, 3}});
    // A has only sub-mesh 0.
    EXPECT_THROW(out.CombineMeshes({{a, 1}}), std::invalid_argument);
    EXPECT_THROW(out.CombineMeshes({{nullptr, 0}}), std::invalid_argument);
    auto quads = std::make_shared<Mesh>("Q");
    quads->SetVertices(std::vector<glm::vec3>(4));
    quads->SetIndices({0, 1, 2, 3}, host::MeshTopology::Quads, 0);
    // A merged sub-mesh has a single topology, so triangles and quads cannot be joined. The valid
    // first entry must not reach the target either.
    EXPECT_THROW(out.CombineMeshes({{a, 0}, {quads, 0}}, true), std::invalid_argument);
    auto big = std::make_shared<Mesh>("big");
    big->SetIndexFormat(host::IndexFormat::UInt32);
    big->SetVertices(std::vector<glm::vec3>(70000));
    // The length is a multiple of three, and the last two entries stay 0. Every vertex is used, so
    // none is dropped and the count stays at 70000, beyond what 16-bit indices can address.
    std::vector<int> all(70002);
    for (size_t i = 0; i < 70000; ++i) all[i] = static_cast<int>(i);
    big->SetTriangles(all);
    EXPECT_THROW(out.CombineMeshes({{big, 0}}), std::invalid_argument);  // 16-bit target
    EXPECT_EQ(out.VertexCount(), 1);
    EXPECT_EQ(out.Vertices()[0], glm::vec3(1, 2, 3));
    // The target's own index format decides, not the source's, so it must be set before combining.
    out.SetIndexFormat(host::IndexFormat::UInt32);
    out.CombineMeshes({{big, 0}});
    EXPECT_EQ(out.VertexCount(), 70000);
}

TEST(CombineTest, RecombiningIntoTheSameMeshStartsFromNothing) {
    auto a = MakeA();
    auto b = MakeB();
    Mesh out("out");
    out.CombineMeshes({{a, 0}, {b, 0}}, true, false);
    out.CombineMeshes({{b, 1}}, true, false);
    EXPECT_EQ(out.VertexCount(), 2);
    EXPECT_EQ(out.Vertices(), (std::vector<glm::vec3>{{6, 1, 0}, {6, 0, 0}}));
    EXPECT_EQ(out.BindPoses().size(), 1u);
    // B has no normals or texture coordinates, so these channels are empty rather than filled;
    // those from the first combine must not linger.
    EXPECT_EQ(out.Normals().size(), 0u);
    EXPECT_EQ(out.GetUVs(0).size(), 0u);
    EXPECT_EQ(out.BoneWeights()[0].boneIndex[0], 0);
    EXPECT_EQ(out.GetTriangles(0), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(out.BlendShapeCount(), 1);
}

TEST(CombineTest, CombiningIntoASourceReadsItBeforeReplacingIt) {
    auto a = MakeA();
    // Clearing the target first would destroy the source. Both entries name one mesh, so its poses
    // are appended once and the second copy's bone indices are not raised: vertex 5 is the copy of
    // vertex 1 and keeps bone 1.
    a->CombineMeshes({{a, 0}, {a, 0}}, true, false);
    EXPECT_EQ(a->VertexCount(), 8);
    EXPECT_EQ(a->BindPoses().size(), 2u);
    EXPECT_EQ(a->BoneWeights()[5].boneIndex[0], 1);
}

// The character's two steps: the body parts merged into one mesh, then that
// mesh combined with the cloth sub-meshes kept apart. Each step appends the
// bind poses of each distinct source once and raises its bone indices past
// those before it; every texture set and shape comes through both.
TEST(CombineTest, AMergedBodyCombinedWithClothKeepsEveryChannelAndChainsBindPoses) {
    auto a = MakeA();
    // Each set gets its own value, so a mix-up between sets would show.
    for (int ch = 1; ch < 4; ++ch) a->SetUVs(ch, std::vector<glm::vec2>(4, glm::vec2(0.1f * ch, 0)));
    auto b = MakeB();
    auto body = std::make_shared<Mesh>("body");
    body->SetIndexFormat(host::IndexFormat::UInt32);
    body->CombineMeshes({{b, 0}, {a, 0}}, true, false);
    ASSERT_EQ(body->BindPoses(), (std::vector<glm::mat4>{Pose(3), Pose(1), Pose(2)}));
    EXPECT_EQ(body->BoneWeights()[3 + 1].boneIndex[0], 1 + 1);  // A's vertex 1, past B's one pose

    // Equal in content to A but a separate mesh, so its poses are appended again: sources are told
    // apart by identity, not by what they contain.
    auto cloth = MakeA();
    Mesh out("combined");
    out.SetIndexFormat(host::IndexFormat::UInt32);
    // B was already merged into the body, but here it is a source of its own, so Pose(3) appears a
    // second time at the end.
    out.CombineMeshes({{body, 0}, {cloth, 0}, {b, 1}}, false, false);
    ASSERT_EQ(out.SubMeshCount(), 3);
    ASSERT_EQ(out.BindPoses(),
              (std::vector<glm::mat4>{Pose(3), Pose(1), Pose(2), Pose(1), Pose(2), Pose(3)}));
    ASSERT_EQ(out.VertexCount(), 7 + 4 + 2);
    EXPECT_EQ(out.BoneWeights()[4].boneIndex[0], 2);      // body's A vertex 1
    EXPECT_EQ(out.BoneWeights()[7 + 1].boneIndex[0], 4);  // cloth vertex 1 past the body's 3 poses
    EXPECT_EQ(out.BoneWeights()[11].boneIndex[0], 5);     // (B,1) past body and cloth
    for (int ch = 1; ch < 4; ++ch) {
        ASSERT_EQ(out.GetUVs(ch).size(), 13u) << ch;
        EXPECT_EQ(out.GetUVs(ch)[3], glm::vec2(0.1f * ch, 0)) << ch;  // from A through the body
        EXPECT_EQ(out.GetUVs(ch)[7], glm::vec2(0)) << ch;             // the cloth lacks the set
    }
    EXPECT_EQ(out.Colors()[1], glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(out.GetBlendShapeIndex("jawOpen"), 0);
    // Vertex 7 is the cloth's first. Its shape has the same name as the body's, so both end up in
    // one shape instead of two.
    EXPECT_EQ(out.GetBlendShapeFrame(out.GetBlendShapeIndex("blink"), 0).deltaVertices[7],
              glm::vec3(0, 1, 0));
    EXPECT_EQ(out.GetTriangles(1), (std::vector<int>{7, 8, 9, 7, 9, 10}));
}

}  // namespace
