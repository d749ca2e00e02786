// Picking with a scene the script builds itself, as a game scene would: a
// camera rendering into a 512 x 512 texture on the 1080 x 1920 screen, boxes
// it places through that camera, and a main camera over skinned faces whose
// fourth UV set it writes. The host's input is driven from here.
#include <gtest/gtest.h>

#include "UIHelperSceneFixture.h"
#include "platform/graphics/Mesh.h"
#include "platform/lua/Module.h"

namespace uitest {
namespace {

// Picks objects and mesh coordinates in a scene made by Lua alone. SetUp adds a small `scene`
// module to the fixture's state and runs the scene script for each test, which leaves the globals
// RTCamera and SkinnedFace behind. A test then injects a touch or a pointer position, lets a frame
// pass so that the input becomes current, and calls UIHelper from a second script. Its results
// come back as one list, so the expectations follow the order of the script's return values.
class UIHelperLuaSceneTest : public UIHelperSceneFixture {
protected:
    // The base SetUp comes first because it creates the bindings and starts the state that the
    // module and the script build on. New keeps a reference to the host, so it may be called for
    // as long as `driver` lives.
    void SetUp() override {
        UIHelperSceneFixture::SetUp();
        // What a scene file and its mesh import give a game script.
        auto& h = driver.Host();
        luab::Module(*lua, "scene")
            .Function("New", [&h](const std::string& name) { return h.CreateObject(name); })
            .Function("Add",
                      [](host::ObjectPtr go, const std::string& type) { return go->AddComponent(type); })
            .Function("SetUVs", [](std::shared_ptr<host::Mesh> mesh, int channel,
                                   std::vector<glm::vec2> uvs) { mesh->SetUVs(channel, std::move(uvs)); });
        // Has to follow the module, since the script calls scene.New on its first line.
        Run(kScene);
    }

    // Box positions are pixels of the 512-wide texture, not of the screen. Target and TooFar share
    // the pixel (128, 256) at depths on either side of the click's reach of 1000, and Mirrored
    // sits at 512 - 128 = 384. Mesh channels count from zero, so SetUVs with 3 writes the fourth
    // set.
    static constexpr const char* kScene = R"lua(
        local rtCamera = scene.Add(scene.New("RTCamera"), "Camera")
        rtCamera.targetTexture = host.RenderTexture.New(512, 512, 24)
        local function box(name, x, y, depth, layer)
            local go = scene.New(name)
            go.layer = layer or 0
            go.transform.position = rtCamera:ScreenToWorldPoint(Vector3(x, y, depth))
            scene.Add(go, "BoxCollider").size = Vector3(1, 1, 1)
        end
        box("Target", 128, 256, 10, 8)
        box("Mirrored", 384, 256, 10)
        box("TooFar", 128, 256, 1100)
        box("Unscaled", 270, 960, 10)  -- where the unscaled touch would land
        RTCamera = rtCamera

        local eye = scene.New("Eye")
        eye.tag = "MainCamera"
        scene.Add(eye, "Camera")
        -- One triangle facing the eye at depth z; its point on the eye's
        -- axis has the weights (0.5, 0.25, 0.25).
        local function face(z, uv4)
            local mesh = host.Mesh.New()
            mesh.vertices = {Vector3(-1, -1, z), Vector3(-1, 3, z), Vector3(3, -1, z)}
            mesh.triangles = {0, 1, 2}
            if uv4 then scene.SetUVs(mesh, 3, uv4) end
            local go = scene.New("Face")
            scene.Add(go, "MeshCollider").sharedMesh = mesh
            scene.Add(go, "SkinnedMeshRenderer").sharedMesh = mesh
            return go
        end
        face(4, nil)  -- nearer, without a fourth set: skipped when mirrored
        SkinnedFace = face(5, {Vector2(0, 0), Vector2(0, 0.5), Vector2(1, 0)})
    )lua";
};

TEST_F(UIHelperLuaSceneTest, ClicksThroughTheRenderTextureCamera) {
    // Scaled to the texture this is 270 / 1080 * 512 = 128 and 960 / 1920 * 512 = 256, which is
    // Target's pixel.
    driver.Host().Input().InjectTouchDown(0, {270, 960});
    driver.PumpFrames(1);
    auto result = Run(R"lua(
        local function click(name, flip)
            return UIHelper.UIToWorldClickEvent(RTCamera, name, 1080, 1920, 0, flip)
        end
        local function layered(name, layer, distance)
            return UIHelper.UIToWorldClickEventWithLayer(RTCamera, name, layer, distance, 1080, 1920, 0, false)
        end
        return click("Target", false), click("Target", true), click("Mirrored", false),
               click("Mirrored", true), click("TooFar", false), click("Unscaled", false),
               layered("Target", "Sivrel", 1000), layered("Target", "Default", 1000),
               layered("Target", "Sivrel", 5), layered("TooFar", "Default", 2000)
    )lua");
    // In the order of the returns. The last is true because TooFar is on layer 0 and a distance of
    // 2000 reaches its depth of 1100; the one before it is false because 5 stops short of Target
    // at 10.
    const bool expected[] = {true, false, false, true, false, false, true, false, false, true};
    ASSERT_EQ(result.size(), std::size(expected));
    for (size_t i = 0; i < result.size(); ++i)
        EXPECT_EQ(result[i].AsBool(), expected[i]) << "result " << i + 1;
}

TEST_F(UIHelperLuaSceneTest, TextureCoordinatesOfTheSkinnedFace) {
    // The centre of the screen, so the main camera's ray is the same line as the script's own ray
    // from the origin along z.
    Point({540, 960});
    auto result = Run(R"lua(
        local hits = host.Physics.RaycastAll(host.Ray.New(Vector3(0, 0, 0), Vector3(0, 0, 1)), 1000)
        local plain = UIHelper.GetHitPointTextureCoord("Face", false, false, Vector3(0, 0, 0))
        local mirrored = UIHelper.GetHitPointTextureCoord("Face", true, false, Vector3(0, 0, 0))
        local given = UIHelper.GetHitPointTextureCoord("Face", true, true, Vector3(2000, 2000, 0))
        local none = UIHelper.GetHitPointTextureCoord("Nobody", false, false, Vector3(0, 0, 0))
        local vertex = UIHelper.GetMeshUVPosition(SkinnedFace, Vector2(0.9, 0.1), true)
        return #hits, hits[1].lightmapCoord.x - plain.x, hits[1].lightmapCoord.y - plain.y,
               mirrored.x, mirrored.y, given.x, none.x, none.y, vertex.x, vertex.y, vertex.z
    )lua");
    ASSERT_EQ(result.size(), 11u);
    // The two faces lie on the axis and none of the boxes do.
    EXPECT_EQ(result[0].AsNumber(), 2);
    EXPECT_NEAR(result[1].AsNumber(), 0, 1e-6) << "the nearest hit's own lightmap coordinate";
    EXPECT_NEAR(result[2].AsNumber(), 0, 1e-6);
    // uv4 (0, 0), (0, 0.5), (1, 0) weighted 0.5, 0.25, 0.25.
    EXPECT_NEAR(result[3].AsNumber(), 0.25, 1e-4);
    EXPECT_NEAR(result[4].AsNumber(), 0.125, 1e-4);
    EXPECT_EQ(result[5].AsNumber(), -1) << "the given point misses every face";
    EXPECT_EQ(result[6].AsNumber(), -1);
    EXPECT_EQ(result[7].AsNumber(), -1);
    // The uv4 (1, 0) is nearest: its vertex (3, -1, 5).
    EXPECT_FLOAT_EQ(result[8].AsNumber(), 3);
    EXPECT_FLOAT_EQ(result[9].AsNumber(), -1);
    EXPECT_FLOAT_EQ(result[10].AsNumber(), 5);
}

}  // namespace
}  // namespace uitest
