/*
 * Runs Lua snippets against a live host and checks both ends: the values a script returns and the
 * state the native objects hold afterwards. The fixture registers the bindings on a fresh Lua
 * state and adds a lookup, so a test creates its objects in C++, passes script text to Run and
 * reads the results by position. Properties, method calls, constructors, enums and script errors
 * all cross the binding layer this way. What scripts draw is checked through the render log, which
 * records blits and camera renders with their targets and parameters.
 */
#include <gtest/gtest.h>

#include "platform/graphics/GraphicsBindings.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/RenderLog.h"
#include "platform/graphics/RenderTexturePool.h"
#include "platform/graphics/SkinnedMeshRenderer.h"
#include "platform/graphics/Camera.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/Module.h"
#include "platform/lua/ScriptError.h"
#include "platform/lua/State.h"
#include "support/HostDriver.h"

namespace {

// Scripts reach the objects of the test through test.Get(name).
class LuaHostBindingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        luab::RegisterHostBindings(state);
        host::RegisterGraphicsBindings(state);
        // The lookup keeps this reference for as long as the Lua state lives, so the host must
        // outlive the state.
        auto& h = d.Host();
        luab::Module(state, "test").Function("Get", [&h](const std::string& name) { return h.Find(name); });
        // Comes after all the registrations. Scripts that use Vector3 or Color depend on it having
        // run.
        state.Start();  // the value classes (Vector3, Color)
    }
    // Gives back the script's return values in the order of its return statement. A snippet
    // without a return is run only for its effects.
    std::vector<luab::Value> Run(const std::string& code) { return state.DoString(code); }

    // Declared before state, so it is destroyed after it: the Get function stored in the Lua state
    // still refers to this driver's host.
    testsupport::HostDriver d{"lua-host"};
    luab::State state;
};

TEST_F(LuaHostBindingsTest, ObjectsTheirStateAndComponentsFromScripts) {
    auto hero = d.Host().CreateObject("Hero");
    hero->AddComponent("Camera");
    // The handle go is fetched before SetActive(false) and stays usable afterwards, so components
    // can still be looked up on the inactive object.
    auto r = Run(R"(
        local go = test.Get("Hero")
        local name = go.name
        go:SetActive(false)
        local cam = go:GetComponent("Camera")
        go.tag = "Player"
        go.layer = 5
        return name, go.activeSelf, go.activeInHierarchy, cam ~= nil, cam.enabled, go:GetInstanceID(),
               go:GetComponent("Nothing") == nil
    )");
    // An assert rather than an expect, because the lines below index r and must not run if values
    // are missing.
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[0].AsString(), "Hero");
    EXPECT_FALSE(r[1].AsBool());
    EXPECT_FALSE(r[2].AsBool());
    EXPECT_TRUE(r[3].AsBool());
    // The camera's own enabled flag stays true although its object is inactive; the two switches
    // are separate.
    EXPECT_TRUE(r[4].AsBool());
    EXPECT_EQ(r[5].AsInteger(), hero->GetInstanceID());
    // An unknown component name gives nil instead of raising an error.
    EXPECT_TRUE(r[6].AsBool());
    EXPECT_FALSE(hero->ActiveSelf());
    EXPECT_EQ(hero->Tag(), "Player");
    EXPECT_EQ(hero->Layer(), 5);

    // Components switch off from the script (Find sees active objects only).
    hero->SetActive(true);
    Run(R"(test.Get("Hero"):GetComponent("Camera").enabled = false)");
    EXPECT_FALSE(hero->GetComponent<host::Camera>()->Enabled());
}

// Two objects are needed here: a binding that returned one constant id could match a single
// object, but not both.
TEST_F(LuaHostBindingsTest, InstanceIdsDifferPerObjectAndMatchNative) {
    auto a = d.Host().CreateObject("A");
    auto b = d.Host().CreateObject("B");
    auto r = Run(R"(return test.Get("A"):GetInstanceID(), test.Get("B"):GetInstanceID())");
    EXPECT_EQ(r[0].AsInteger(), a->GetInstanceID());
    EXPECT_EQ(r[1].AsInteger(), b->GetInstanceID());
    EXPECT_NE(r[0].AsInteger(), r[1].AsInteger());
}

TEST_F(LuaHostBindingsTest, TransformsReadAndWritePlacementAndParent) {
    auto parent = d.Host().CreateObject("Parent");
    // Set natively, so the script's world position must combine a C++ value with a Lua one.
    parent->transform().localPosition = {10, 0, 0};
    auto child = d.Host().CreateObject("Child");
    auto r = Run(R"(
        local t = test.Get("Child").transform
        t.localEulerAngles = Vector3(0, 0, -90)
        local z = t.localEulerAngles.z
        t.parent = test.Get("Parent").transform
        t.localPosition = Vector3(1, 2, 3)
        local p = t.position
        t.localScale = Vector3(2, 2, 2)
        return z, p.x, t.parent == test.Get("Parent").transform, t.lossyScale.y
    )");
    // Angles read back in the range from 0 up to 360, so the -90 written returns as -90 + 360 =
    // 270.
    EXPECT_NEAR(r[0].AsNumber(), 270.0, 1e-3);
    // Parent x 10 plus local x 1 gives world x 11. The script sets the local position after the
    // parent, so the result does not depend on how reparenting treats the old position.
    EXPECT_FLOAT_EQ(static_cast<float>(r[1].AsNumber()), 11.0f);
    EXPECT_TRUE(r[2].AsBool());
    EXPECT_FLOAT_EQ(static_cast<float>(r[3].AsNumber()), 2.0f);
    EXPECT_EQ(child->transform().Parent(), parent.get());
    // A slash in the name walks down the hierarchy, and assigning nil detaches the child from its
    // parent.
    Run(R"(test.Get("Parent/Child").transform.parent = nil)");
    EXPECT_EQ(child->transform().Parent(), nullptr);
}

TEST_F(LuaHostBindingsTest, RenderersMaterialsAndBlendShapesFromScripts) {
    auto face = d.Host().CreateObject("Face");
    auto mesh = std::make_shared<host::Mesh>("face");
    // The vertices go in first because each blend-shape frame must hold one delta per vertex,
    // three here.
    mesh->SetVertices(std::vector<glm::vec3>(3));
    mesh->AddBlendShapeFrame("blink", 100, std::vector<glm::vec3>(3));
    mesh->AddBlendShapeFrame("jawOpen", 100, std::vector<glm::vec3>(3));
    auto skinned = face->AddComponent<host::SkinnedMeshRenderer>();
    skinned->SetSharedMesh(mesh);
    auto shared = std::make_shared<host::Material>(host::Shader::Find(host::Shader::FallbackName), "Skin");
    skinned->SetSharedMaterial(shared);
    auto r = Run(R"(
        local smr = test.Get("Face"):GetComponent("SkinnedMeshRenderer")
        local jaw = smr.sharedMesh:GetBlendShapeIndex("jawOpen")
        smr:SetBlendShapeWeight(jaw, 50)
        local m = smr.material
        m.color = Color(1, 0, 0, 1)
        m:SetFloat("_Cutoff", 0.25)
        smr.sortingOrder = 7
        local ok = pcall(function() smr:SetBlendShapeWeight(2, 1) end)
        return jaw, smr:GetBlendShapeWeight(jaw), m.name, smr.sharedMaterial == m, ok,
               host.Shader.Find("Unlit/Transparent Colored").renderQueue, host.Shader.Find("nope") == nil
    )");
    // Shapes are numbered in the order they were added: blink is 0 and jawOpen is 1. That makes
    // index 2 the first invalid one, which the script uses to provoke an error.
    EXPECT_EQ(r[0].AsInteger(), 1);
    EXPECT_EQ(r[1].AsNumber(), 50);
    // Reading smr.material gives the renderer a copy of its own, named after the shared one. From
    // then on sharedMaterial returns that same copy, as the next check shows.
    EXPECT_EQ(r[2].AsString(), "Skin (Instance)");
    EXPECT_TRUE(r[3].AsBool());
    // The native exception for the bad index arrives in Lua as an ordinary error that pcall can
    // catch.
    EXPECT_FALSE(r[4].AsBool());
    EXPECT_EQ(r[5].AsInteger(), 3000);
    EXPECT_TRUE(r[6].AsBool());
    EXPECT_EQ(skinned->GetMaterial()->Color(), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(skinned->GetMaterial()->GetFloat("_Cutoff"), 0.25f);
    EXPECT_EQ(skinned->sortingOrder, 7);
    // The original keeps its white colour, because the script's red went to the instance only.
    EXPECT_EQ(shared->Color(), glm::vec4(1));
}

TEST_F(LuaHostBindingsTest, PicturesAndRenderTexturesFromScripts) {
    auto r = Run(R"(
        local t = host.Texture2D(4, 2, host.TextureFormat.RGB24, false)
        t:SetPixel(0, 0, Color(1, 0, 0, 0))
        t:Apply()
        local back = host.Texture2D(1, 1)
        local loaded = back:LoadImage(t:EncodeToPNG())
        local refused = back:LoadImage("not a picture")
        local rt = host.RenderTexture.GetTemporary(8, 8, 0, host.RenderTextureFormat.ARGB32)
        rt.name = "capture"
        host.RenderTexture.active = rt
        host.GL.Clear(true, true, Color(0, 0, 1, 1))
        local shot = host.Texture2D(8, 8)
        shot:ReadPixels(0, 0, 8, 8, 0, 0)
        local outside = pcall(function() shot:ReadPixels(0, 0, 9, 8, 0, 0) end)
        host.RenderTexture.active = nil
        local m = host.Material(host.Shader.Find("Unlit/Transparent Colored"))
        m:SetVector("offsets", Vector4(0.5, 0, 0, 0))
        host.Graphics.Blit(shot, rt)
        host.Graphics.Blit(rt, nil, m, 2)
        host.RenderTexture.ReleaseTemporary(rt)
        local ok, err = pcall(host.RenderTexture.ReleaseTemporary, rt)
        return t:GetPixel(0, 0).a, #t:GetRawTextureData(), loaded, back.width, back.format == host.TextureFormat.RGBA32,
               refused, shot:GetPixel(7, 7).b, outside, ok, tostring(err),
               host.SystemInfo.SupportsRenderTextureFormat(host.RenderTextureFormat.ARGBHalf)
    )");
    ASSERT_EQ(r.size(), 11u);
    // The script wrote alpha 0, but RGB24 stores no alpha, so the pixel reads as opaque.
    EXPECT_EQ(r[0].AsNumber(), 1.0);
    EXPECT_EQ(r[1].AsInteger(), 4 * 2 * 3);
    EXPECT_TRUE(r[2].AsBool());
    // The 1 x 1 picture took the size of the PNG it loaded. The width is read after the refused
    // load, so that failure left the size alone.
    EXPECT_EQ(r[3].AsInteger(), 4);
    EXPECT_TRUE(r[4].AsBool());
    EXPECT_FALSE(r[5].AsBool());
    // Blue from the clear, read back through the active render texture at the far corner of the 8
    // x 8 area.
    EXPECT_EQ(r[6].AsNumber(), 1.0);
    // A 9 pixel wide read from an 8 pixel wide target raises an error.
    EXPECT_FALSE(r[7].AsBool());
    EXPECT_FALSE(r[8].AsBool());
    EXPECT_NE(
        r[9].AsString().find("Failed to release the temporary render texture 'capture': it is not taken."),
        std::string::npos);
    EXPECT_TRUE(r[10].AsBool());
    const auto& entries = host::RenderLog::Current().Entries();
    // Only the two blits are logged; the clear and the pixel read add no entries.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].destination, "capture");
    EXPECT_EQ(entries[1].source, "capture");
    EXPECT_EQ(entries[1].pass, 2);
    EXPECT_EQ(entries[1].GetVector("offsets"), glm::vec4(0.5f, 0, 0, 0));
    // The second, failed release must not be counted.
    EXPECT_EQ(host::RenderTexturePool::Instance().GivenBackCount(), 1);
}

}  // namespace

namespace {

TEST_F(LuaHostBindingsTest, CamerasRenderIntoTheirTargetWhenScriptsTellThem) {
    auto eye = d.Host().CreateObject("Eye");
    eye->AddComponent("Camera");
    // Switched off so that the only renders are those the script asks for. Explicit render calls
    // work on a disabled camera.
    eye->GetComponent<host::Camera>()->SetEnabled(false);
    auto r = Run(R"(
        local cam = test.Get("Eye"):GetComponent("Camera")
        local rt = host.RenderTexture.GetTemporary(16, 8, 24)
        rt.name = "shot"
        cam.targetTexture = rt
        cam:Render()
        cam:RenderWithShader(host.Shader.Find("Unlit/Transparent Colored"), "RenderType")
        local depth = host.RenderTexture.GetTemporary(16, 8, 24)
        cam:SetTargetBuffers(rt, depth)
        return cam.targetTexture.name
    )");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].AsString(), "shot");
    const auto renders = host::RenderLog::Current().OfKind(host::RenderLogEntry::Kind::Render);
    // One entry for Render and one for RenderWithShader; setting the target buffers logs no
    // render.
    ASSERT_EQ(renders.size(), 2u);
    EXPECT_EQ(renders[0]->render["target"], "shot");
    EXPECT_EQ(renders[1]->render["replacementTag"], "RenderType");
}

}  // namespace
