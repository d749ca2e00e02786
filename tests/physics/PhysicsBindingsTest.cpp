/*
 * Runs Lua scripts against the physics bindings and checks, from C++, what the scripts return and
 * what they change. Objects are placed through the fixture first; a script then finds them by
 * name, casts rays or assigns properties, and returns its observations as one flat list. The tests
 * read that list by position, so a change to a script's return statement has to be matched in the
 * indices below it. The second test also reads the C++ objects directly, to confirm that script
 * assignments reached them.
 */
#include <gtest/gtest.h>

#include "physics/PhysicsFixture.h"
#include "platform/graphics/GraphicsBindings.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/Module.h"
#include "platform/lua/State.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsBindings.h"
#include "platform/physics/Rigidbody.h"

namespace physicstest {
namespace {

// Scripts reach the test's objects through test.Get(name).
class PhysicsBindingsTest : public PhysicsFixture {
protected:
    // Start runs last, once the three binding sets and the test module are registered on the
    // state.
    void SetUp() override {
        luab::RegisterHostBindings(state);
        host::RegisterGraphicsBindings(state);
        host::RegisterPhysicsBindings(state);
        auto& h = d.Host();
        luab::Module(state, "test").Function("Get", [&h](const std::string& name) { return h.Find(name); });
        state.Start();
    }
    std::vector<luab::Value> Run(const std::string& code) { return state.DoString(code); }

    // As a member of the derived class it is destroyed before the base's d, so the host that Get
    // refers to outlives the state.
    luab::State state;
};

TEST_F(PhysicsBindingsTest, ScriptsCastRaysAndReadTheHits) {
    Box("Near", {0, 0, 5}, {1, 1, 1}, 8);
    Box("Far", {0, 0, 10}, {1, 1, 1}, 8);
    // The boxes sit on layer 8, so mask 256 (1 << 8) finds them, mask 1 selects layer 0 alone and
    // misses, and -1 has every bit set.
    auto r = Run(R"(
        local near = test.Get("Near"):GetComponent("BoxCollider")
        local ray = host.Ray(Vector3(0, 0, 0), Vector3(0, 0, 2))
        local ok, hit = host.Physics.Raycast(ray, 2000, 256)
        local all = host.Physics.RaycastAll(ray, 2000)
        local parts = host.Physics.RaycastAll(Vector3(0, 0, 0), Vector3(0, 0, 1), 7, -1)
        local none, nothing = host.Physics.Raycast(ray, 2000, 1)
        local alone, own = near:Raycast(ray, 100)
        return ok, hit.distance, hit.point.z, hit.normal.z, hit.triangleIndex, hit.collider == near,
               #all, all[2].distance, #parts, none, nothing == nil, alone, own.distance,
               ray.direction.z, ray:GetPoint(3).z, near.isTrigger, hit.transform.position.z
    )");
    ASSERT_EQ(r.size(), 17u);
    EXPECT_TRUE(r[0].AsBool());
    // Near's front face is at 5 - 0.5 = 4.5. The ray was given a direction of length 2, yet
    // distances are in world units because the ray normalizes it.
    EXPECT_FLOAT_EQ(static_cast<float>(r[1].AsNumber()), 4.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(r[2].AsNumber()), 4.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(r[3].AsNumber()), -1);
    EXPECT_EQ(r[4].AsInteger(), -1);
    EXPECT_TRUE(r[5].AsBool());
    EXPECT_EQ(r[6].AsInteger(), 2);
    EXPECT_FLOAT_EQ(static_cast<float>(r[7].AsNumber()), 9.5f);
    // The limit of 7 falls between the front faces at 4.5 and 9.5, so Far is left out.
    EXPECT_EQ(r[8].AsInteger(), 1);
    EXPECT_FALSE(r[9].AsBool());
    EXPECT_TRUE(r[10].AsBool());
    EXPECT_TRUE(r[11].AsBool());
    EXPECT_FLOAT_EQ(static_cast<float>(r[12].AsNumber()), 4.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(r[13].AsNumber()), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(r[14].AsNumber()), 3);
    EXPECT_FALSE(r[15].AsBool());
    EXPECT_FLOAT_EQ(static_cast<float>(r[16].AsNumber()), 5);
}

TEST_F(PhysicsBindingsTest, ScriptsShapeCollidersAndMoveBodies) {
    auto box = Box("Box", {0, 0, 5}, {1, 1, 1});
    auto body = box->Object()->AddComponent<host::Rigidbody>();
    auto quad = Place<host::MeshCollider>("Quad", {0, 0, 20});
    // The quad has no mesh until the script assigns one. With the body at z = 8, the box spans z 8
    // to 10, so the ray starts on its far face and travels on to the quad at 20.
    auto r = Run(R"(
        local box = test.Get("Box"):GetComponent("BoxCollider")
        box.size = Vector3(2, 2, 2)
        box.center = Vector3(0, 0, 1)
        local refused, message = pcall(function() box.size = Vector3(1, -1, 1) end)
        local body = test.Get("Box"):GetComponent("Rigidbody")
        body.isKinematic = true
        body.position = Vector3(0, 0, 8)
        local mesh = host.Mesh()
        mesh.vertices = { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0) }
        mesh.triangles = { 0, 2, 1 }
        local quad = test.Get("Quad"):GetComponent("MeshCollider")
        quad.sharedMesh = mesh
        local ok, hit = host.Physics.Raycast(host.Ray(Vector3(0.75, 0.25, 10), Vector3(0, 0, 1)))
        local b = hit.barycentricCoordinate
        return refused, message, box.size.x, box.center.z, body.position.z, ok, hit.distance,
               hit.triangleIndex, b.x + b.y + b.z, hit.textureCoord.x, hit.lightmapCoord.x,
               box.attachedRigidbody == body, quad.sharedMesh == mesh
    )");
    ASSERT_EQ(r.size(), 13u);
    // This is pcall's success flag, so false means the negative size raised an error.
    EXPECT_FALSE(r[0].AsBool());
    EXPECT_NE(r[1].AsString().find("Failed to set 'size' of BoxCollider"), std::string::npos)
        << r[1].AsString();
    // Still the size set before the refused assignment.
    EXPECT_EQ(box->Size(), glm::vec3(2));
    EXPECT_EQ(box->Center(), glm::vec3(0, 0, 1));
    EXPECT_TRUE(body->isKinematic);
    EXPECT_EQ(box->transform().Position(), glm::vec3(0, 0, 8));
    EXPECT_FLOAT_EQ(static_cast<float>(r[4].AsNumber()), 8);
    EXPECT_TRUE(r[5].AsBool());
    EXPECT_FLOAT_EQ(static_cast<float>(r[6].AsNumber()), 10);
    EXPECT_EQ(r[7].AsInteger(), 0);
    EXPECT_NEAR(r[8].AsNumber(), 1, 1e-6);
    EXPECT_EQ(r[9].AsNumber(), 0);  // the script's mesh has no texture coordinates
    EXPECT_EQ(r[10].AsNumber(), 0);
    EXPECT_TRUE(r[11].AsBool());
    EXPECT_TRUE(r[12].AsBool());
    ASSERT_TRUE(quad->SharedMesh());
}

}  // namespace
}  // namespace physicstest
