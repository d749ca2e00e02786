/*
 * Checks how renderers, mesh filters, bundle templates and render settings share or copy their
 * assets, and who destroys the copies. Each test starts a HostDriver, builds objects through its
 * host and compares pointers and live counts around each step. Asking for the shared asset hands
 * back what was set, while GetMaterial, GetMaterials and GetMesh put a private copy in its place
 * that dies with the object. Destroying an object is followed by one pumped frame before its
 * effects are checked. The template tests run the same rules on objects built from JSON in a
 * bundle written by the fixture.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Light.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/RenderSettings.h"
#include "platform/graphics/SkinnedMeshRenderer.h"
#include "platform/host/AssetBundle.h"
#include "support/BundleBuilder.h"
#include "support/HostDriver.h"

namespace {

using host::Material;
using host::Mesh;
using host::Shader;

// Looks up the fallback shader by name, so no shader file is needed. Every caller has a HostDriver
// running by then.
std::shared_ptr<Material> NamedMaterial(const std::string& name) {
    return std::make_shared<Material>(Shader::Find(Shader::FallbackName), name);
}

TEST(RendererTest, MaterialMakesOneInstanceThatDiesWithTheObject) {
    testsupport::HostDriver d("renderer-instance");
    auto shared = NamedMaterial("M");
    auto object = d.Host().CreateObject("body");
    auto renderer = object->AddComponent<host::MeshRenderer>();
    renderer->SetSharedMaterial(shared);
    // Counted after the shared material exists, so the later difference of one can come only from
    // the instance.
    const int before = Material::LiveCount();
    auto instance = renderer->GetMaterial();
    ASSERT_TRUE(instance);
    EXPECT_NE(instance, shared);
    EXPECT_EQ(instance->Name(), "M (Instance)");
    EXPECT_EQ(renderer->GetMaterial(), instance);
    // The instance has taken over the slot, so even the shared getter now returns it and the
    // original is reachable only through the local pointer.
    EXPECT_EQ(renderer->SharedMaterial(), instance);
    EXPECT_EQ(Material::LiveCount(), before + 1);
    EXPECT_FALSE(shared->IsDestroyed());
    d.Host().Destroy(object.get());
    d.PumpFrames(1);
    EXPECT_TRUE(instance->IsDestroyed());
    // The test still holds a pointer to the instance here, so the count drops when a material is
    // destroyed, not when its last reference goes.
    EXPECT_EQ(Material::LiveCount(), before);
}

TEST(RendererTest, SharedMaterialsStayTheSameObjectsAndMaterialsCopyEachSlot) {
    testsupport::HostDriver d("renderer-slots");
    auto a = NamedMaterial("A");
    auto b = NamedMaterial("B");
    auto renderer = d.Host().CreateObject("o")->AddComponent<host::MeshRenderer>();
    renderer->SetSharedMaterials({a, b});
    EXPECT_EQ(renderer->SharedMaterials(), (std::vector<std::shared_ptr<Material>>{a, b}));
    const int before = Material::LiveCount();
    auto copies = renderer->GetMaterials();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[1]->Name(), "B (Instance)");
    EXPECT_EQ(Material::LiveCount(), before + 2);
    // Replacing the slots lets go of the copies it no longer keeps.
    renderer->SetSharedMaterials({copies[0]});
    // The local vector still owns a pointer to this copy, yet it is destroyed because its slot is
    // gone. The other copy was passed back in and is recognised as the same object, leaving two
    // minus one above the starting count.
    EXPECT_TRUE(copies[1]->IsDestroyed());
    EXPECT_FALSE(copies[0]->IsDestroyed());
    EXPECT_EQ(Material::LiveCount(), before + 1);
}

TEST(RendererTest, MeshFilterCopiesOnlyThroughMeshAndBoundsFollowTheObject) {
    testsupport::HostDriver d("renderer-mesh");
    auto mesh = std::make_shared<Mesh>("quad");
    mesh->SetVertices({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}});
    auto object = d.Host().CreateObject("o");
    object->transform().localPosition = {10, 0, 0};
    auto filter = object->AddComponent<host::MeshFilter>();
    auto renderer = object->AddComponent<host::MeshRenderer>();
    filter->SetSharedMesh(mesh);
    EXPECT_EQ(filter->SharedMesh(), mesh);
    // The vertices run from -1 to 1 in x and y, so their local centre is the origin, and moving
    // the object by 10 in x gives (10, 0, 0). The renderer takes the mesh from the filter on the
    // same object.
    EXPECT_EQ(renderer->WorldBounds().center, glm::vec3(10, 0, 0));
    const int before = Mesh::LiveCount();
    auto own = filter->GetMesh();
    EXPECT_NE(own, mesh);
    // A mesh copy is named without the parentheses that a material copy gets.
    EXPECT_EQ(own->Name(), "quad Instance");
    EXPECT_EQ(filter->GetMesh(), own);
    EXPECT_EQ(Mesh::LiveCount(), before + 1);
    d.Host().Destroy(object.get());
    d.PumpFrames(1);
    EXPECT_EQ(Mesh::LiveCount(), before);
}

TEST(RendererTest, SkinnedBlendShapeWeightsGoByShapeIndex) {
    testsupport::HostDriver d("renderer-skinned");
    auto mesh = std::make_shared<Mesh>("face");
    mesh->SetVertices(std::vector<glm::vec3>(3));
    mesh->AddBlendShapeFrame("blink", 100, std::vector<glm::vec3>(3));
    mesh->AddBlendShapeFrame("jawOpen", 100, std::vector<glm::vec3>(3));
    auto skinned = d.Host().CreateObject("face")->AddComponent<host::SkinnedMeshRenderer>();
    skinned->SetSharedMesh(mesh);
    // Indices follow the order in which shapes were added: blink is 0 and jawOpen is 1.
    EXPECT_EQ(mesh->GetBlendShapeIndex("jawOpen"), 1);
    skinned->SetBlendShapeWeight(1, 50);
    EXPECT_EQ(skinned->GetBlendShapeWeight(1), 50);
    // With two shapes the valid indices are 0 and 1, so 2 is the first one past the end. A refused
    // call throws and leaves the stored weights as they were.
    EXPECT_THROW(skinned->SetBlendShapeWeight(2, 10), std::invalid_argument);
    EXPECT_THROW(skinned->SetBlendShapeWeight(-1, 10), std::invalid_argument);
    EXPECT_EQ(skinned->GetBlendShapeWeight(0), 0);
    EXPECT_EQ(skinned->GetBlendShapeWeight(1), 50);
}

// Builds a template whose bone references are paths below the root, matching the Hip and Spine
// children at the end. The brace depth matters: nlohmann turns a list into an object only when
// every element is a pair starting with a string, so {{"ref", "Hip"}} is an object while {"ref",
// "Hip"} would be an array of two strings.
nlohmann::json SkinnedTemplate(const std::string& meshPath) {
    return {{"name", "Hero"},
            {"components",
             {{{"type", "SkinnedMeshRenderer"},
               {"mesh", meshPath},
               {"materials", {"mats/skin.mat"}},
               {"bones", {{{"ref", "Hip"}}, {{"ref", "Hip/Spine"}}}},
               {"rootBone", {{"ref", "Hip"}}},
               {"sortingOrder", 3},
               {"blendShapeWeights", {25}}},
              {{"type", "Light"}, {"lightType", "Point"}, {"intensity", 2}, {"range", 4}}}},
            {"children", {{{"name", "Hip"}, {"children", {{{"name", "Spine"}}}}}}}};
}

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string path = d.DeviceFolder() + "/hero.bndl";
        // The flat arrays must agree on three vertices: 9 position numbers, 24 bone weight numbers
        // at 8 per vertex, and 9 blend shape numbers. The 48 bind pose numbers make three 4x4
        // matrices, one more than the template has bones.
        nlohmann::json mesh = {
            {"vertices", {0, 0, 0, 1, 0, 0, 0, 1, 0}},
            {"triangles", {0, 1, 2}},
            {"boneWeights", {0, 1, 0, 0, 0.5, 0.5, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
            {"bindPoses", std::vector<float>(48, 0.0f)},
            {"blendShapes",
             {{{"name", "blink"}, {"frames", {{{"vertices", std::vector<float>(9, 0.0f)}}}}}}}};
        testsupport::BundleBuilder()
            .AddJson("meshes/hero.mesh", mesh)
            .AddJson("mats/skin.mat",
                     {{"shader", "Unlit/Transparent Colored"}, {"colors", {{"_Color", {1, 0, 0, 1}}}}})
            .AddJson("hero.prefab", SkinnedTemplate("meshes/hero.mesh"))
            .AddJson("broken.prefab", SkinnedTemplate("meshes/missing.mesh"))
            .Write(path);
        bundle = host::AssetBundle::LoadFromFile(path);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the bundle
        // without checking it.
        ASSERT_TRUE(bundle);
    }
    // Declared before the bundle, so it is destroyed after it and the host outlives the fixture's
    // pointer.
    testsupport::HostDriver d{"renderer-template"};
    std::shared_ptr<host::AssetBundle> bundle;
};

TEST_F(TemplateTest, InstantiatesWithTheMeshAndMaterialOfItsBundle) {
    auto tmpl = bundle->LoadAsset<host::TemplateAsset>("hero.prefab");
    ASSERT_TRUE(tmpl);
    auto hero = d.Host().Instantiate(*tmpl);
    auto skinned = hero->GetComponent<host::SkinnedMeshRenderer>();
    ASSERT_TRUE(skinned);
    ASSERT_TRUE(skinned->SharedMesh());
    // The name comes from the entry's file name, meshes/hero.mesh, not from the template's "Hero".
    EXPECT_EQ(skinned->SharedMesh()->Name(), "hero");
    EXPECT_EQ(skinned->SharedMesh()->BindPoses().size(), 3u);
    ASSERT_TRUE(skinned->SharedMaterial());
    EXPECT_EQ(skinned->SharedMaterial()->Color(), glm::vec4(1, 0, 0, 1));
    // Fewer bones than bind poses is allowed.
    ASSERT_EQ(skinned->Bones().size(), 2u);
    EXPECT_EQ(skinned->Bones()[1]->Name(), "Spine");
    EXPECT_EQ(skinned->RootBone()->Name(), "Hip");
    EXPECT_EQ(skinned->sortingOrder, 3);
    EXPECT_EQ(skinned->GetBlendShapeWeight(0), 25);
    auto light = hero->GetComponent<host::Light>();
    ASSERT_TRUE(light);
    EXPECT_EQ(light->type, host::LightType::Point);
    EXPECT_EQ(light->intensity, 2);

    // A clone shares the mesh and the shared material, and its bones are its own.
    auto clone = d.Host().Instantiate(*hero);
    auto cloned = clone->GetComponent<host::SkinnedMeshRenderer>();
    ASSERT_TRUE(cloned);
    EXPECT_EQ(cloned->SharedMesh(), skinned->SharedMesh());
    EXPECT_EQ(cloned->SharedMaterial(), skinned->SharedMaterial());
    ASSERT_EQ(cloned->Bones().size(), 2u);
    // Bones are remapped to the clone's own children; a plain copy of the list would still point
    // into the first hero.
    EXPECT_EQ(cloned->Bones()[0].get(), clone->FindChild("Hip"));
    EXPECT_EQ(cloned->GetBlendShapeWeight(0), 25);

    // A clone of an object with its own material copy makes its own copy.
    auto own = skinned->GetMaterial();
    auto second = d.Host().Instantiate(*hero);
    // Read through the shared getter on purpose, since GetMaterial could make a copy itself and
    // hide whether cloning had made one.
    auto secondOwn = second->GetComponent<host::SkinnedMeshRenderer>()->SharedMaterial();
    EXPECT_NE(secondOwn, own);
    d.Host().Destroy(hero.get());
    d.PumpFrames(1);
    EXPECT_TRUE(own->IsDestroyed());
    EXPECT_FALSE(secondOwn->IsDestroyed());
}

TEST_F(TemplateTest, AMissingAssetFailsNamingItsPath) {
    auto tmpl = bundle->LoadAsset<host::TemplateAsset>("broken.prefab");
    ASSERT_TRUE(tmpl);
    // Taken before the failing call, to show afterwards that no half-built root object stays
    // behind.
    size_t roots = d.Host().RootObjects().size();
    try {
        d.Host().Instantiate(*tmpl);
        // FAIL returns from the test, so the root count below is checked only after the expected
        // exception.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("meshes/missing.mesh"), std::string::npos) << e.what();
    }
    EXPECT_EQ(d.Host().RootObjects().size(), roots);
}

TEST(RenderSettingsTest, ValuesReadBackAndANewHostStartsFromDefaults) {
    {
        // The settings are static, so the inner scope ends this host before the next one starts.
        testsupport::HostDriver d("settings");
        host::RenderSettings::SetAmbientIntensity(0.5f);
        host::RenderSettings::SetReflectionBounces(3);
        EXPECT_THROW(host::RenderSettings::SetReflectionBounces(0), std::invalid_argument);
        EXPECT_EQ(host::RenderSettings::ReflectionBounces(), 3);
        auto sun = d.Host().CreateObject("sun")->AddComponent<host::Light>();
        host::RenderSettings::SetSun(sun);
        EXPECT_EQ(host::RenderSettings::Sun(), sun);
        auto sky = NamedMaterial("sky");
        host::RenderSettings::SetSkybox(sky);
        EXPECT_EQ(host::RenderSettings::Skybox(), sky);
    }
    testsupport::HostDriver next("settings-next");
    EXPECT_EQ(host::RenderSettings::AmbientIntensity(), 1.0f);
    EXPECT_EQ(host::RenderSettings::ReflectionBounces(), 1);
    EXPECT_FALSE(host::RenderSettings::Skybox());
}

}  // namespace
