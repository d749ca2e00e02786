// Picking through cameras from scripts: a camera rendering into a 512 x 512
// texture on a 1080 x 1920 screen, the main camera over mesh colliders with
// skinned meshes of known texture coordinates, and the UI camera over a
// widget's box collider.
#include <gtest/gtest.h>

#include "UIHelperSceneFixture.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/graphics/SkinnedMeshRenderer.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/uikit/UIWidget.h"

namespace uitest {
namespace {

// Places boxes and triangles at known points on a camera's ray, injects a touch or pointer
// position, and asks UIHelper from Lua what was hit. Three cameras take part: one made here that
// renders into a texture, one tagged MainCamera, and the default UI camera of the fixture's
// manager. Most scenes put several candidates on one ray, so the answers show which hits are
// passed over by name, layer, distance or lack of mesh data. The last test removes the cameras'
// sources and reads the errors.
constexpr int kSivrel = 8;

// Adds triangle meshes and a texture-coordinate query to the scene fixture. The query works on the
// pointer and the main camera, so a test has to create that camera and call Point before using it.
class UIHelperPickingTest : public UIHelperSceneFixture {
protected:
    // One triangle at z = 5 facing a camera at the origin; the point (0, 0)
    // of it has the weights (0.5, 0.25, 0.25).
    static std::shared_ptr<host::Mesh> Triangle(bool withUv4, float z = 5) {
        auto mesh = std::make_shared<host::Mesh>("tri");
        // The weights follow from 0.5 * (-1, -1) + 0.25 * (-1, 3) + 0.25 * (3, -1) = (0, 0), and
        // hold for any z because the triangle is parallel to the screen.
        mesh->SetVertices({{-1, -1, z}, {-1, 3, z}, {3, -1, z}});
        mesh->SetTriangles({0, 1, 2});
        // Channels count from zero: 1 is the set read as the lightmap coordinate, 3 is the fourth
        // set, which the mirrored queries read.
        mesh->SetUVs(1, {{0.1f, 0.1f}, {0.1f, 0.9f}, {0.9f, 0.1f}});
        if (withUv4) mesh->SetUVs(3, {{0, 0}, {0, 0.5f}, {1, 0}});
        return mesh;
    }
    // A mesh-collider object; with `skinned` a skinned renderer shows
    // `render` (the collider's mesh when null).
    host::ObjectPtr Face(const std::string& name, const std::shared_ptr<host::Mesh>& mesh, bool skinned,
                         std::shared_ptr<host::Mesh> render = nullptr) {
        auto object = driver.Host().CreateObject(name);
        object->AddComponent<host::MeshCollider>()->SetSharedMesh(mesh);
        // Collider and renderer can be given different meshes, which lets a test make the triangle
        // that was hit missing from the mesh that is shown.
        if (skinned) object->AddComponent<host::SkinnedMeshRenderer>()->SetSharedMesh(render ? render : mesh);
        return object;
    }
    // Asks for the coordinate under the pointer: the false makes the helper ignore the vector
    // passed after it. The result is (-1, -1) when no hit answers.
    glm::vec2 HitCoord(const std::string& objName, bool mirror) {
        auto result = RunWith(
            "local p = UIHelper.GetHitPointTextureCoord(A, B, false, Vector3(0, 0, 0))"
            " return p.x, p.y",
            {luab::Value(objName), luab::Value(mirror)});
        return {static_cast<float>(result.at(0).AsNumber()), static_cast<float>(result.at(1).AsNumber())};
    }
};

TEST_F(UIHelperPickingTest, ClickingThroughACameraThatRendersIntoATexture) {
    auto camera = MakeCamera("RTCamera");
    // Set before the rays are taken, because the camera's pixel space becomes the texture's 512 x
    // 512 and the positions below are meant in it.
    camera->targetTexture = std::make_shared<host::RenderTexture>(512, 512, 24);
    const host::Ray left = camera->ScreenPointToRay({128, 256, 0});
    const host::Ray right = camera->ScreenPointToRay({384, 256, 0});
    // Target and Behind share a ray, so finding Behind proves that a nearer box of another name
    // does not end the search. Behind at 900 and TooFar at 1100 bracket the reach of 1000.
    BoxOn("Target", left, 10, kSivrel);
    BoxOn("Behind", left, 900);
    BoxOn("TooFar", left, 1100);
    BoxOn("Mirrored", right, 10);
    // Where the touch would land if it were not scaled to the texture.
    BoxOn("Unscaled", camera->ScreenPointToRay({270, 960, 0}), 10);
    // The touch maps to 270 / 1080 * 512 = 128 and 960 / 1920 * 512 = 256, the pixel of `left`.
    // The frame that follows makes the injected touch current.
    driver.Host().Input().InjectTouchDown(0, {270, 960});
    driver.PumpFrames(1);

    struct Case {
        const char* name;
        bool flip;
        bool hit;
    };
    // Flipping mirrors x within the texture, 512 - 128 = 384, so the same touch then follows
    // `right`: Mirrored is found and Target is lost.
    const Case cases[] = {
        {"Target", false, true},    {"Behind", false, true},  {"TooFar", false, false},
        {"Mirrored", false, false}, {"Mirrored", true, true}, {"Target", true, false},
        {"Unscaled", false, false},
    };
    for (const auto& c : cases) {
        auto result = RunWith("return UIHelper.UIToWorldClickEvent(A, B, 1080, 1920, 0, C)",
                              {V(camera), luab::Value(c.name), luab::Value(c.flip)});
        EXPECT_EQ(result.at(0).AsBool(), c.hit) << c.name << (c.flip ? " flipped" : "");
    }

    struct LayerCase {
        const char* name;
        const char* layer;
        float distance;
        bool hit;
    };
    // The layer filters the hits and the distance replaces the fixed reach. Target is on layer 8,
    // so Default misses it; 5 stops short of its depth of 10, and 800 stops short of Behind at
    // 900. An unknown layer name finds nothing and raises no error.
    const LayerCase layerCases[] = {
        {"Target", "Sivrel", 1000, true},  {"Target", "Default", 1000, false},
        {"Target", "Sivrel", 5, false},    {"Behind", "Default", 1000, true},
        {"Behind", "Default", 800, false}, {"Target", "NoSuchLayer", 1000, false},
    };
    for (const auto& c : layerCases) {
        auto result =
            RunWith("return UIHelper.UIToWorldClickEventWithLayer(A, B, C, D, 1080, 1920, 0, false)",
                    {V(camera), luab::Value(c.name), luab::Value(c.layer), luab::Value(c.distance)});
        EXPECT_EQ(result.at(0).AsBool(), c.hit) << c.name << " on " << c.layer << " up to " << c.distance;
    }
}

TEST_F(UIHelperPickingTest, HitTextureCoordinatesInTheHostsHitOrder) {
    MakeCamera("Main", "MainCamera");
    Point({540, 960});
    // Asked before any face exists, so this is the answer for a ray without a matching hit.
    EXPECT_EQ(HitCoord("Face", false), glm::vec2(-1, -1)) << "nothing of that name";

    // Nearest first: a face without a skinned mesh, one whose render mesh
    // lacks the fourth set, one whose collider mesh has more triangles than
    // the render mesh, then the one that answers.
    Face("Face", Triangle(true, 5), false);
    Face("Face", Triangle(false, 6), true);
    auto twoTriangles = std::make_shared<host::Mesh>("two");
    // The first triangle is collapsed at (3, 3, 7), away from the ray, so the hit falls on the
    // second, with index 1. The render mesh below has just one triangle, and that index would run
    // past its end.
    twoTriangles->SetVertices({{3, 3, 7}, {3, 3, 7}, {3, 3, 7}, {-1, -1, 7}, {-1, 3, 7}, {3, -1, 7}});
    twoTriangles->SetTriangles({0, 1, 2, 3, 4, 5});
    Face("Face", twoTriangles, true, Triangle(true, 7));
    Face("Face", Triangle(true, 8), true);
    // Nearest of all at z = 4 and complete with both sets, so it would answer if the name were not
    // checked.
    Face("Other", Triangle(true, 4), true);
    driver.PumpFrames(1);

    auto hits = host::Physics::RaycastAll(host::Camera::Main()->ScreenPointToRay({540, 960, 0}), 1000);
    ASSERT_EQ(hits.size(), 5u);
    // hits[0] is Other at 4, and hits[1] is the Face at 5 that has no skinned renderer. The plain
    // coordinate below is compared with this hit, as it needs no render mesh.
    ASSERT_EQ(hits[1].Object()->Name(), "Face");
    // The x weight belongs to the triangle's first vertex.
    EXPECT_NEAR(hits[1].barycentricCoordinate.x, 0.5f, 1e-4);

    const glm::vec2 lightmap = HitCoord("Face", false);
    EXPECT_NEAR(lightmap.x, hits[1].lightmapCoord.x, 1e-6);
    EXPECT_NEAR(lightmap.y, hits[1].lightmapCoord.y, 1e-6);
    // This comes to 0.05 + 0.025 + 0.225 = 0.3.
    EXPECT_NEAR(lightmap.x, 0.5f * 0.1f + 0.25f * 0.1f + 0.25f * 0.9f, 1e-4);

    // uv4 = (0, 0), (0, 0.5), (1, 0) weighted 0.5, 0.25, 0.25.
    const glm::vec2 mirrored = HitCoord("Face", true);
    EXPECT_NEAR(mirrored.x, 0.25f, 1e-4);
    EXPECT_NEAR(mirrored.y, 0.125f, 1e-4);
}

TEST_F(UIHelperPickingTest, MeshUVPositionTakesTheFirstNearestWithinOne) {
    auto object = driver.Host().CreateObject("Mesh");
    // The offset tells world space from local space: a correct answer is the vertex's x plus 10.
    object->transform().SetPosition({10, 0, 0});
    auto mesh = std::make_shared<host::Mesh>("uvmesh");
    // Each vertex's x equals its index, so the returned x names the vertex that was chosen.
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    mesh->SetUVs(1, {{0.9f, 0.9f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.2f, 0.2f}});
    mesh->SetUVs(3, {{3, 3}, {3, 3}, {3, 3}, {0.5f, 0.5f}});
    object->AddComponent<host::MeshFilter>()->SetSharedMesh(mesh);

    struct Case {
        glm::vec2 uv;
        bool mirror;
        float x;
    };
    // With the second set, (0.25, 0.2) is 0.05 from vertex 3, hence 13. With the fourth, (3, 3.9)
    // is 0.9 from vertex 0, and (1.2, 1.2) is about 0.99 from vertex 3, just inside the limit of
    // one.
    const Case cases[] = {
        {{0.5f, 0.5f}, false, 11},  // the first of two equals
        {{0.25f, 0.2f}, false, 13}, {{0.9f, 0.95f}, false, 10}, {{5, 5}, false, 10},  // none within: vertex 0
        {{0.5f, 0.5f}, true, 13},   {{3, 3.9f}, true, 10},      {{1.2f, 1.2f}, true, 13},
    };
    for (const auto& c : cases) {
        auto result = RunWith("local p = UIHelper.GetMeshUVPosition(A, Vector2(B, C), D) return p.x, p.y",
                              {V(object), luab::Value(c.uv.x), luab::Value(c.uv.y), luab::Value(c.mirror)});
        EXPECT_FLOAT_EQ(result.at(0).AsNumber(), c.x)
            << c.uv.x << "," << c.uv.y << (c.mirror ? " uv4" : " uv2");
    }
    EXPECT_NE(logged.str().find("vertices count : 4 , uv count : 4"), std::string::npos) << logged.str();
    EXPECT_NE(logged.str().find("total: "), std::string::npos);

    // The skinned mesh is the fallback; a mesh without vertices answers zero.
    auto skinned = driver.Host().CreateObject("Skinned");
    skinned->AddComponent<host::SkinnedMeshRenderer>()->SetSharedMesh(mesh);
    // This object stays at the origin, so vertex 3 is returned as plain 3.
    auto result = RunWith("return UIHelper.GetMeshUVPosition(A, Vector2(0.2, 0.2), false).x", {V(skinned)});
    EXPECT_FLOAT_EQ(result.at(0).AsNumber(), 3);
    auto empty = driver.Host().CreateObject("Empty");
    empty->AddComponent<host::MeshFilter>()->SetSharedMesh(std::make_shared<host::Mesh>("empty"));
    // Placed away from the origin so that an answer made of the object's own position would add up
    // to 15 and fail the check for zero.
    empty->transform().SetPosition({5, 5, 5});
    result = RunWith("local p = UIHelper.GetMeshUVPosition(A, Vector2(0, 0), true) return p.x, p.y, p.z",
                     {V(empty)});
    EXPECT_EQ(result.at(0).AsNumber() + result.at(1).AsNumber() + result.at(2).AsNumber(), 0);
    EXPECT_NE(logged.str().find("has no vertex 0"), std::string::npos);
}

TEST_F(UIHelperPickingTest, PointerRaysOfTheMainCamera) {
    auto main = MakeCamera("Main", "MainCamera");
    Point({540, 960});
    const host::Ray ray = main->ScreenPointToRay({540, 960, 0});
    // The three boxes lie on one ray at 20, 5000 and 12000, so which one is returned depends on
    // the order of hits and on each helper's reach.
    auto nearBox = BoxOn("Near", ray, 20);
    auto farBox = BoxOn("Far", ray, 5000);
    auto beyond = BoxOn("Beyond", ray, 12000);
    driver.PumpFrames(1);

    auto result = RunWith("return UIHelper.InputPosIntersectTest(Vector3(1, 2, 3))", {});
    EXPECT_EQ(result.at(0).As<host::SceneObject>(), nearBox) << "nearest, whatever the argument";
    // With the near box inactive the same ray goes on to the box at 5000. No frame has to pass in
    // between for this to take effect.
    nearBox->SetActive(false);
    result = RunWith("return UIHelper.InputPosIntersectTest(nil)", {});
    EXPECT_EQ(result.at(0).As<host::SceneObject>(), farBox) << "at any distance";
    // Switched back on so that the far box is again hidden behind the near one, which the collider
    // query has to ignore.
    nearBox->SetActive(true);

    struct Case {
        host::ObjectPtr box;
        bool hit;
    };
    // 5000 and 12000 fall on either side of the collider query's reach of 10000. A miss is
    // returned as nil.
    for (const auto& c : {Case{farBox, true}, Case{beyond, false}}) {
        result = RunWith("return UIHelper.InputPosIntersectCollider(A)",
                         {V(c.box->GetComponent<host::BoxCollider>())});
        if (c.hit) {
            EXPECT_EQ(result.at(0).As<host::SceneObject>(), c.box)
                << "that collider only, behind the near box";
        } else {
            EXPECT_TRUE(result.at(0).IsNil()) << "beyond 10000";
        }
    }
}

TEST_F(UIHelperPickingTest, PointerOverAWidgetsOwnBoxCollider) {
    auto camera = manager->GetDefaultSivrelCamera();
    ASSERT_TRUE(camera);
    Point({540, 960});
    const host::Ray ray = camera->ScreenPointToRay({540, 960, 0});
    auto widgetObject = BoxOn("Widget", ray, 10, kSivrel);
    auto widget = widgetObject->AddComponent<uikit::UIWidget>();
    widget->SetDimensions(1, 1);  // the box follows the widget's size
    driver.PumpFrames(1);
    const std::string call = "return UIHelper.MousePositionCollideUI(A, 0)";
    EXPECT_TRUE(RunWith(call, {V(widget)}).at(0).AsBool());

    // Another object's box under the pointer does not count.
    BoxOn("Blocker", ray, 10, kSivrel);
    // The box is 1 high, so half of it is 0.5 and a shift of 0.6 takes it off the pointer's ray.
    // Blocker stays under the pointer on the same layer, and a helper that accepted any UI hit
    // would still say true.
    widgetObject->transform().SetPosition(ray.GetPoint(10) + glm::vec3(0, 0.6f, 0));
    driver.PumpFrames(1);
    EXPECT_FALSE(RunWith(call, {V(widget)}).at(0).AsBool());
    // A nil widget is answered with false, not with an error.
    EXPECT_FALSE(RunWith(call, {luab::Value()}).at(0).AsBool());
}

TEST_F(UIHelperPickingTest, MissingCamerasAreErrorsNamingThem) {
    struct Case {
        const char* code;
        const char* named;
    };
    // No camera is tagged MainCamera in this test, and Root carries no camera of its own, so each
    // call fails on the camera it needs.
    const Case cases[] = {
        {"UIHelper.GetHitPointTextureCoord('x', false, false, Vector3(0, 0, 0))", "main camera"},
        {"UIHelper.InputPosIntersectTest(nil)", "main camera"},
        {"UIHelper.WorldToUIPoint(Vector3(0, 0, 0), nil, 0, 0)", "main camera"},
        {"UIHelper.UIToWorldClickEvent(nil, 'x', 0, 0, 0, false)", "camera"},
        {"UIHelper.UIToWorldPosition(Vector3(0, 0, 0), Root, 1)", "camera on cameraGo"},
    };
    for (const auto& c : cases) {
        const std::string error = ErrorOf(c.code);
        EXPECT_NE(error.find(std::string("there is no ") + c.named), std::string::npos)
            << c.code << ": " << error;
    }
    // Comes after the table so that its calls fail for the camera they name and not for a missing
    // manager. With no manager there is no default UI camera, and both conversions must report it.
    FrameWork::UICameraManager::SetInstance(nullptr);
    for (const char* code :
         {"UIHelper.ScreenToUIPosition(Vector3(0, 0, 0))", "UIHelper.UIToScreenPosition(Vector3(0, 0, 0))"})
        EXPECT_NE(ErrorOf(code).find("there is no default UI camera"), std::string::npos) << code;
}

}  // namespace
}  // namespace uitest
