/*
 * Checks the rules a mesh keeps between its vertices and everything sized or indexed by them:
 * triangles, normals, colours, UV sets, bone weights and blend shapes. Setters validate before
 * they write, so a refused call must leave the mesh as it was, and several tests compare the state
 * after the exception. The same rules are then met through the JSON mesh format, once with a
 * complete asset loaded from a bundle and once with broken texts, where the error must name the
 * entry. Copying, clearing and the count of live meshes are covered as well.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Mesh.h"
#include "platform/host/AssetBundle.h"
#include "support/BundleBuilder.h"
#include "support/HostDriver.h"

namespace {

using host::Mesh;

// Two triangles over four corners. The upper corners have z = 1, so the bounds have depth and a
// lost axis would show.
std::shared_ptr<Mesh> Quad() {
    auto m = std::make_shared<Mesh>("quad");
    m->SetVertices({{-1, -2, 0}, {3, -2, 0}, {3, 4, 1}, {-1, 4, 1}});
    m->SetTriangles({0, 1, 2, 0, 2, 3});
    return m;
}

TEST(MeshTest, QuadBoundsComeFromItsCorners) {
    auto m = Quad();
    EXPECT_EQ(m->GetBounds().Min(), glm::vec3(-1, -2, 0));
    EXPECT_EQ(m->GetBounds().Max(), glm::vec3(3, 4, 1));
    // The second triple holds extents, half the size of the box, and not its far corner or its
    // full size. Setting bounds by hand replaces the computed ones until they are recalculated.
    m->SetBounds({{0, 0, 0}, {10, 10, 10}});
    EXPECT_EQ(m->GetBounds().extents, glm::vec3(10));
    m->RecalculateBounds();
    EXPECT_EQ(m->GetBounds().Max(), glm::vec3(3, 4, 1));
}

TEST(MeshTest, BadInputThrowsAndChangesNothing) {
    auto m = Quad();
    // Sub-meshes 0 and 1 now exist, which makes 2 the first index out of range.
    m->SetSubMeshCount(2);
    const std::vector<int> before{0, 1, 2, 0, 2, 3};
    struct Case {
        const char* what;
        std::function<void(Mesh&)> change;
    };
    // All cases run on one mesh, which works only because each refused change leaves no trace. The
    // values sit close to the limits: with four vertices the valid indices are 0 to 3, so 4 must
    // fail, and UV sets count from 0, so the fifth set is index 4.
    const Case cases[] = {
        {"index at the vertex count",
         [](Mesh& x) {
             x.SetTriangles({0, 1, 4}, 0);
         }},
        {"negative index",
         [](Mesh& x) {
             x.SetTriangles({0, 1, -1}, 0);
         }},
        {"count not a multiple of 3",
         [](Mesh& x) {
             x.SetTriangles({0, 1, 2, 3}, 0);
         }},
        {"quad count not a multiple of 4",
         [](Mesh& x) {
             x.SetIndices({0, 1, 2}, host::MeshTopology::Quads, 0);
         }},
        {"sub-mesh out of range",
         [](Mesh& x) {
             x.SetTriangles({0, 1, 2}, 2);
         }},
        {"normals of the wrong length",
         [](Mesh& x) {
             x.SetNormals({{0, 0, 1}});
         }},
        {"uv of the wrong length",
         [](Mesh& x) {
             x.SetUVs(1, {{0, 0}, {1, 1}});
         }},
        {"uv set 5", [](Mesh& x) { x.SetUVs(4, {}); }},
        {"colours of the wrong length", [](Mesh& x) { x.SetColors(std::vector<glm::vec4>(5)); }},
        {"bone weights of the wrong length",
         [](Mesh& x) { x.SetBoneWeights(std::vector<host::BoneWeight>(3)); }},
        {"fewer vertices than indexed",
         [](Mesh& x) {
             // The stored triangles still refer to vertex 3, so shrinking to one vertex would
             // leave them pointing past the end.
             x.SetVertices({{0, 0, 0}});
         }},
        {"blend-shape frame too short",
         [](Mesh& x) {
             x.AddBlendShapeFrame("blink", 100, {{0, 0, 0}});
         }},
        {"whole-mesh triangles past the end",
         [](Mesh& x) {
             x.SetTriangles(std::vector<int>{0, 1, 7});
         }},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(c.change(*m), std::invalid_argument) << c.what;
        EXPECT_EQ(m->GetTriangles(0), before) << c.what;
        EXPECT_EQ(m->VertexCount(), 4) << c.what;
        EXPECT_TRUE(m->Normals().empty()) << c.what;
        EXPECT_TRUE(m->GetUVs(1).empty()) << c.what;
        EXPECT_EQ(m->BlendShapeCount(), 0) << c.what;
    }
}

// A 16-bit index reaches 65,535 at most, so a mesh of 70,000 vertices is refused until the format
// is widened. The order matters: first the format, then the vertices, then the triangles.
TEST(MeshTest, SeventyThousandVerticesNeedThirtyTwoBitIndices) {
    Mesh m("big");
    std::vector<glm::vec3> many(70000, glm::vec3(0));
    EXPECT_THROW(m.SetVertices(many), std::invalid_argument);
    EXPECT_EQ(m.VertexCount(), 0);
    m.SetIndexFormat(host::IndexFormat::UInt32);
    m.SetVertices(many);
    EXPECT_EQ(m.VertexCount(), 70000);
    m.SetTriangles({0, 69998, 69999});
    // Going back to 16 bits must fail while the mesh holds vertices and indices that need more,
    // and the format must stay as it was.
    EXPECT_THROW(m.SetIndexFormat(host::IndexFormat::UInt16), std::invalid_argument);
    EXPECT_EQ(m.GetIndexFormat(), host::IndexFormat::UInt32);
    // The upper limit on vertices holds for 32-bit indices too.
    EXPECT_THROW(m.SetVertices(std::vector<glm::vec3>(Mesh::MaxVertices + 1)), std::invalid_argument);
}

TEST(MeshTest, BlendShapesByNameAndIndex) {
    auto m = Quad();
    std::vector<glm::vec3> d(4, glm::vec3(0, 0.1f, 0));
    m->AddBlendShapeFrame("blink", 100, d);
    // A second call with the same name adds a frame to that shape instead of making a new one, so
    // the three calls yield two shapes.
    m->AddBlendShapeFrame("jawOpen", 50, d, d);
    m->AddBlendShapeFrame("jawOpen", 100, d);
    EXPECT_EQ(m->BlendShapeCount(), 2);
    EXPECT_EQ(m->GetBlendShapeIndex("jawOpen"), 1);
    // An unknown name answers -1, while an index out of range throws, as the check on
    // GetBlendShapeName(2) shows.
    EXPECT_EQ(m->GetBlendShapeIndex("smile"), -1);
    EXPECT_EQ(m->GetBlendShapeName(0), "blink");
    EXPECT_EQ(m->GetBlendShapeFrameCount(1), 2);
    EXPECT_EQ(m->GetBlendShapeFrameWeight(1, 1), 100);
    EXPECT_THROW(m->GetBlendShapeName(2), std::invalid_argument);
    // Frames of a shape rise in weight.
    EXPECT_THROW(m->AddBlendShapeFrame("jawOpen", 80, d), std::invalid_argument);
    // The refused frame was not appended: 80 would have come after 100.
    EXPECT_EQ(m->GetBlendShapeFrameCount(1), 2);
    // The vertex count is fixed while shapes hold deltas for it.
    EXPECT_THROW(m->SetVertices(std::vector<glm::vec3>(5)), std::invalid_argument);
}

TEST(MeshTest, ClearKeepsTheChannelLayoutOnlyWhenAsked) {
    for (bool keep : {true, false}) {
        auto m = Quad();
        m->SetNormals(std::vector<glm::vec3>(4, glm::vec3(0, 0, 1)));
        m->SetUVs(3, std::vector<glm::vec2>(4));
        m->MarkDynamic();
        // Clearing drops vertices and triangles either way. The flag decides only whether the mesh
        // remembers which channels were in use.
        m->Clear(keep);
        EXPECT_EQ(m->VertexCount(), 0);
        EXPECT_TRUE(m->GetTriangles(0).empty());
        EXPECT_TRUE(m->IsDynamic());
        m->SetVertices(std::vector<glm::vec3>(3));
        // With the layout kept, setting three vertices also sizes the remembered normals and UV
        // set 3 to three. UV set 0 was never filled, so it stays empty in both rounds.
        EXPECT_EQ(m->Normals().size(), keep ? 3u : 0u) << keep;
        EXPECT_EQ(m->GetUVs(3).size(), keep ? 3u : 0u) << keep;
        EXPECT_TRUE(m->GetUVs(0).empty());
    }
}

TEST(MeshTest, CopiesAreDeepAndCountedLive) {
    // The count covers the whole process, so the test compares differences and not absolute
    // numbers.
    int before = Mesh::LiveCount();
    auto m = Quad();
    auto copy = std::make_shared<Mesh>(*m);
    EXPECT_EQ(Mesh::LiveCount(), before + 2);
    copy->SetTriangles({0, 1, 2});
    EXPECT_EQ(m->GetTriangles(0).size(), 6u);
    // Lowers the count at once, although the shared pointer still holds the object.
    copy->Destroy();
    EXPECT_EQ(Mesh::LiveCount(), before + 1);
}

TEST(MeshTest, MeshAssetReadsEveryChannel) {
    testsupport::HostDriver d("mesh-asset");
    // Channels are flat number lists: three per position or normal, four per colour, two per UV.
    // Bone weights take eight per vertex, four bone indices and then their four weights, so the
    // first vertex is split evenly between bones 0 and 1. The keys uv, uv2 and uv4 fill sets 0, 1
    // and 3.
    nlohmann::json doc = {
        {"indexFormat", 32},
        {"vertices", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}},
        {"normals", {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}},
        {"colors", {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1}},
        {"uv", {0, 0, 1, 0, 1, 1, 0, 1}},
        {"uv2", {0, 0, 0.5, 0, 0.5, 0.5, 0, 0.5}},
        {"uv4", {9, 9, 9, 9, 9, 9, 9, 9}},
        {"boneWeights", {0, 1, 0, 0, 0.5, 0.5, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                         1, 0, 0, 0, 1,   0,   0, 0, 1, 0, 0, 0, 1, 0, 0, 0}},
        {"bindPoses",
         {1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"subMeshes", {{{"indices", {0, 1, 2}}}, {{"topology", "Quads"}, {"indices", {0, 1, 2, 3}}}}},
        {"blendShapes",
         {{{"name", "blink"}, {"frames", {{{"weight", 100}, {"vertices", std::vector<float>(12, 0.5f)}}}}}}}};
    std::string path = d.DeviceFolder() + "/mesh.bndl";
    testsupport::BundleBuilder().AddJson("meshes/body.mesh", doc).Write(path);
    auto bundle = host::AssetBundle::LoadFromFile(path);
    auto mesh = bundle->LoadAsset<Mesh>("meshes/body.mesh");
    ASSERT_TRUE(mesh);
    // The asset's name is its entry path without folder and extension.
    EXPECT_EQ(mesh->Name(), "body");
    EXPECT_EQ(mesh->VertexCount(), 4);
    EXPECT_EQ(mesh->GetIndexFormat(), host::IndexFormat::UInt32);
    EXPECT_EQ(mesh->Colors()[1], glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(mesh->GetUVs(1)[2], glm::vec2(0.5, 0.5));
    EXPECT_EQ(mesh->GetUVs(3)[0], glm::vec2(9, 9));
    EXPECT_EQ(mesh->BoneWeights()[0].boneIndex[1], 1);
    EXPECT_EQ(mesh->BoneWeights()[0].weight[1], 0.5f);
    // Thirty-two numbers make two matrices of sixteen. The asset lists them row by row, while glm
    // indexes the column first.
    ASSERT_EQ(mesh->BindPoses().size(), 2u);
    EXPECT_EQ(mesh->BindPoses()[0][3][0], 5.0f);  // row 0, column 3: the x move
    EXPECT_EQ(mesh->SubMeshCount(), 2);
    EXPECT_EQ(mesh->GetTopology(1), host::MeshTopology::Quads);
    // Twelve values of 0.5 make four deltas, one per vertex.
    EXPECT_EQ(mesh->GetBlendShapeFrame(0, 0).deltaVertices[3], glm::vec3(0.5f));
    // The document gives no bounds, so they come from the vertices.
    EXPECT_EQ(mesh->GetBounds().Max(), glm::vec3(1, 1, 0));
}

TEST(MeshTest, MalformedMeshAssetsFailNamingTheEntry) {
    testsupport::HostDriver d("mesh-bad");
    // The value 4294967296 is 2 to the power of 32. Cut down to 32 bits it would become 0, a valid
    // index, so the reader has to check the range before narrowing.
    const std::pair<const char*, std::string> cases[] = {
        {"not json", "{\"vertices\": [1,2"},
        {"not an object", "[1,2,3]"},
        {"vertices not in threes", R"({"vertices": [0,0,0,1]})"},
        {"a string for a number", R"({"vertices": [0,0,"x"]})"},
        {"triangle past the end", R"({"vertices": [0,0,0,1,0,0,0,1,0], "triangles": [0,1,3]})"},
        {"normals too few", R"({"vertices": [0,0,0,1,0,0,0,1,0], "normals": [0,0,1]})"},
        {"16-bit with a huge index", R"({"vertices": [0,0,0], "triangles": [0,0,4294967296]})"},
        {"unknown topology",
         R"({"vertices": [0,0,0], "subMeshes": [{"topology": "Strips", "indices": []}]})"},
        {"short blend frame",
         R"({"vertices": [0,0,0,1,0,0], "blendShapes": [{"name": "a", "frames": [{"vertices": [0,0,0]}]}]})"},
        {"bone index negative", R"({"vertices": [0,0,0], "boneWeights": [-1,0,0,0,1,0,0,0]})"},
        {"bad index format", R"({"indexFormat": 24})"},
    };
    for (const auto& [what, bytes] : cases) {
        try {
            Mesh::Read("meshes/bad.mesh", bytes);
            ADD_FAILURE() << what << ": no error";
        } catch (const std::runtime_error& e) {
            // Errors must arrive as std::runtime_error. The std::invalid_argument thrown by the
            // mesh setters is not derived from it, so it would escape this catch and fail the
            // test.
            EXPECT_NE(std::string(e.what()).find("'meshes/bad.mesh'"), std::string::npos)
                << what << ": " << e.what();
        }
    }
}

}  // namespace
