#include <random>
#include <vector>

#include "physics/PhysicsFixture.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/SkinnedMeshRenderer.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/TriangleTree.h"

namespace physicstest {
namespace {

using host::Mesh;
using host::MeshCollider;
using host::Physics;
using host::Ray;
using host::RaycastHit;

// The unit quad at z = 2, split along its diagonal (0, 0)-(1, 1), wound so
// that its face normal points to -z, towards a ray from the origin along +z.
// Texture sets: uv (x, y), uv2 (x / 2, y / 2), uv4 (1 - x, y * 3).
std::shared_ptr<Mesh> Quad() {
    auto mesh = std::make_shared<Mesh>("quad");
    const std::vector<glm::vec3> v = {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}};
    mesh->SetVertices(v);
    std::vector<glm::vec2> uv, uv2, uv4;
    for (const auto& p : v) {
        uv.push_back({p.x, p.y});
        uv2.push_back({p.x / 2, p.y / 2});
        uv4.push_back({1 - p.x, p.y * 3});
    }
    mesh->SetUVs(0, uv);
    mesh->SetUVs(1, uv2);
    mesh->SetUVs(3, uv4);
    mesh->SetTriangles({0, 2, 1, 0, 3, 2});
    return mesh;
}

class MeshColliderTest : public PhysicsFixture {
protected:
    void SetUp() override {
        collider = Place<MeshCollider>("Quad", {0, 0, 0});
        mesh = Quad();
        collider->SetSharedMesh(mesh);
    }
    std::shared_ptr<MeshCollider> collider;
    std::shared_ptr<Mesh> mesh;
    const Ray probe{{0.25f, 0.75f, 0}, {0, 0, 1}};
};

TEST_F(MeshColliderTest, HitCarriesTriangleWeightsAndTextureCoordinates) {
    auto renderer = collider->Object()->AddComponent<host::MeshRenderer>();
    renderer->lightmapScaleOffset = {0.5f, 0.5f, 0.1f, 0.1f};
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(probe, hit, 100));
    EXPECT_EQ(hit.collider, collider);
    EXPECT_FLOAT_EQ(hit.distance, 2);
    EXPECT_NEAR(glm::distance(hit.point, glm::vec3(0.25f, 0.75f, 2)), 0, 1e-6f);
    EXPECT_NEAR(glm::distance(hit.normal, glm::vec3(0, 0, -1)), 0, 1e-6f);
    // (0.25, 0.75) lies above the diagonal: the second triangle, 0-3-2.
    EXPECT_EQ(hit.triangleIndex, 1);
    const glm::vec3 b = hit.barycentricCoordinate;
    EXPECT_NEAR(b.x + b.y + b.z, 1, 1e-6f);
    EXPECT_NEAR(glm::distance(b, glm::vec3(0.25f, 0.5f, 0.25f)), 0, 1e-6f);
    EXPECT_NEAR(glm::distance(hit.textureCoord, glm::vec2(0.25f, 0.75f)), 0, 1e-6f);
    EXPECT_NEAR(glm::distance(hit.textureCoord2, glm::vec2(0.125f, 0.375f)), 0, 1e-6f);
    EXPECT_NEAR(glm::distance(hit.lightmapCoord, glm::vec2(0.1625f, 0.2875f)), 0, 1e-6f);

    // The fourth set, as a script interpolates it from the hit.
    const auto triangles = mesh->Triangles();
    const auto& uv4 = mesh->GetUVs(3);
    const size_t t = static_cast<size_t>(hit.triangleIndex);
    const glm::vec2 interpolated = uv4[static_cast<size_t>(triangles[3 * t])] * b.x +
                                   uv4[static_cast<size_t>(triangles[3 * t + 1])] * b.y +
                                   uv4[static_cast<size_t>(triangles[3 * t + 2])] * b.z;
    EXPECT_NEAR(glm::distance(interpolated, glm::vec2(1 - 0.25f, 0.75f * 3)), 0, 1e-5f);

    // Without a renderer the lightmap coordinate is the second set itself.
    d.Host().DestroyImmediate(renderer.get());
    ASSERT_TRUE(collider->Raycast(probe, hit, 100));
    EXPECT_NEAR(glm::distance(hit.lightmapCoord, glm::vec2(0.125f, 0.375f)), 0, 1e-6f);
}

TEST_F(MeshColliderTest, OnlyTheFrontFaceIsSolid) {
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Ray({0.25f, 0.75f, 5}, {0, 0, -1}), hit));
    EXPECT_FALSE(collider->Raycast(Ray({0.25f, 0.75f, 5}, {0, 0, -1}), hit, 100));
    EXPECT_FALSE(collider->Raycast(Ray({1.5f, 0.5f, 0}, {0, 0, 1}), hit, 100));
    EXPECT_FALSE(collider->Raycast(probe, hit, 1.9f));

    // Mirrored by a negative scale the quad lies at z = -2; its world
    // vertices still wind to a normal along -z, and only that side is solid.
    collider->transform().localScale = {1, 1, -1};
    EXPECT_FALSE(collider->Raycast(Ray({0.25f, 0.75f, 0}, {0, 0, -1}), hit, 100));
    ASSERT_TRUE(collider->Raycast(Ray({0.25f, 0.75f, -5}, {0, 0, 1}), hit, 100));
    EXPECT_FLOAT_EQ(hit.distance, 3);
    EXPECT_NEAR(glm::distance(hit.normal, glm::vec3(0, 0, -1)), 0, 1e-6f);
    EXPECT_EQ(hit.triangleIndex, 1);

    // Scaled by 3 in x and y, the quad reaches (3, 3); distances stay world ones.
    collider->transform().localScale = {3, 3, 2};
    ASSERT_TRUE(collider->Raycast(Ray({2.5f, 0.5f, 0}, {0, 0, 1}), hit, 100));
    EXPECT_FLOAT_EQ(hit.distance, 4);
    EXPECT_NEAR(glm::distance(hit.textureCoord, glm::vec2(2.5f / 3, 0.5f / 3)), 0, 1e-6f);
    EXPECT_EQ(hit.triangleIndex, 0);
}

TEST_F(MeshColliderTest, TheNextQuerySeesTheMeshAsItIsNow) {
    RaycastHit hit;
    ASSERT_TRUE(collider->Raycast(probe, hit, 100));
    EXPECT_FLOAT_EQ(hit.distance, 2);
    // Vertices moved to z = 6.
    auto moved = mesh->Vertices();
    for (auto& v : moved) v.z = 6;
    mesh->SetVertices(moved);
    ASSERT_TRUE(collider->Raycast(probe, hit, 100));
    EXPECT_FLOAT_EQ(hit.distance, 6);
    // Only the lower triangle left: the probe point has nothing under it.
    mesh->SetTriangles({0, 2, 1});
    EXPECT_FALSE(collider->Raycast(probe, hit, 100));
    ASSERT_TRUE(collider->Raycast(Ray({0.75f, 0.25f, 0}, {0, 0, 1}), hit, 100));
    EXPECT_EQ(hit.triangleIndex, 0);
    // Another mesh altogether, then that one emptied.
    collider->SetSharedMesh(Quad());
    ASSERT_TRUE(collider->Raycast(probe, hit, 100));
    EXPECT_FLOAT_EQ(hit.distance, 2);
    collider->SharedMesh()->Clear();
    EXPECT_FALSE(collider->Raycast(probe, hit, 100));
}

TEST_F(MeshColliderTest, MissingOrEmptyMeshesHitNothing) {
    RaycastHit hit;
    struct Case {
        const char* what;
        std::shared_ptr<Mesh> mesh;
    };
    auto destroyed = Quad();
    destroyed->Destroy();
    auto quads = Quad();
    quads->SetIndices({0, 1, 2, 3}, host::MeshTopology::Quads, 0);
    const Case cases[] = {{"no mesh", nullptr},
                          {"no triangles", std::make_shared<Mesh>("empty")},
                          {"destroyed", destroyed},
                          {"quads only", quads}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        collider->SetSharedMesh(c.mesh);
        EXPECT_FALSE(collider->Raycast(probe, hit, 100));
        EXPECT_FALSE(Physics::Raycast(probe, hit));
        EXPECT_TRUE(Physics::RaycastAll(probe).empty());
        EXPECT_EQ(collider->Bounds().extents, glm::vec3(0));
    }
    EXPECT_EQ(d.CountLogs(host::LogType::Error) + d.CountLogs(host::LogType::Exception), 0u);
}

// The tree must find what a plain loop over every triangle finds: the same
// nearest triangle and distance for many rays through a crumpled mesh.
TEST(TriangleTreeTest, AgreesWithEveryTriangleTriedInTurn) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const int side = 40;
    std::vector<glm::vec3> vertices;
    for (int y = 0; y <= side; ++y)
        for (int x = 0; x <= side; ++x)
            vertices.push_back({static_cast<float>(x), static_cast<float>(y), unit(random) * 3.0f});
    std::vector<int> triangles;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int i = y * (side + 1) + x;
            triangles.insert(triangles.end(), {i, i + side + 1, i + 1, i + 1, i + side + 1, i + side + 2});
        }
    // Loose triangles scattered through the volume, some facing each way.
    for (int k = 0; k < 500; ++k) {
        const int base = static_cast<int>(vertices.size());
        const glm::vec3 c(unit(random) * 20 + 20, unit(random) * 20 + 20, unit(random) * 10);
        for (int j = 0; j < 3; ++j)
            vertices.push_back(c + glm::vec3(unit(random), unit(random), unit(random)));
        triangles.insert(triangles.end(), {base, base + 1, base + 2});
    }
    const host::TriangleTree tree(vertices, triangles);
    int hits = 0;
    for (int r = 0; r < 2000; ++r) {
        const glm::vec3 origin(unit(random) * 25 + 20, unit(random) * 25 + 20, unit(random) * 15);
        const glm::vec3 direction(unit(random), unit(random), unit(random));
        const bool flipped = r % 2 == 1;
        const float limit = r % 3 == 0 ? 15.0f : std::numeric_limits<float>::infinity();
        host::TriangleTree::Hit found;
        const bool treeHit = tree.Cast(origin, direction, limit, flipped, found);
        float best = limit;
        int bestIndex = -1;
        for (size_t t = 0; t * 3 < triangles.size(); ++t) {
            const glm::vec3& a = vertices[static_cast<size_t>(triangles[3 * t])];
            const glm::vec3& b = vertices[static_cast<size_t>(triangles[3 * t + 1])];
            const glm::vec3& c = vertices[static_cast<size_t>(triangles[3 * t + 2])];
            float at = 0, u = 0, v = 0;
            if (host::TriangleTree::CastTriangle(origin, direction, a, b - a, c - a, flipped, at, u, v) &&
                (at < best || (at == best && bestIndex < 0)))
                best = at, bestIndex = static_cast<int>(t);
        }
        ASSERT_EQ(treeHit, bestIndex >= 0) << "ray " << r;
        if (!treeHit) continue;
        ++hits;
        EXPECT_FLOAT_EQ(found.t, best) << "ray " << r;
        EXPECT_EQ(found.triangle, bestIndex) << "ray " << r;
    }
    EXPECT_GT(hits, 200);
}

}  // namespace
}  // namespace physicstest
