/*
 * Checks shader lookup, global shader state and material values, from direct calls and from bundle
 * entries. Shaders come from the fallback, a loaded bundle, the built-in folder or JSON text given
 * straight to Shader::Read, and materials are then built on them. A material answers with its own
 * value where one was set and otherwise with the shader's declared default. Global values belong
 * to the running host, so each test starts its own HostDriver before touching them.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "platform/graphics/Material.h"
#include "platform/graphics/Shader.h"
#include "platform/host/AssetBundle.h"
#include "support/BundleBuilder.h"
#include "support/HostDriver.h"

namespace {

using host::Material;
using host::Shader;

// Only the name and queue vary; the tests rely on the fixed values, such as LOD 200, two passes
// and a _Cutoff default of 0.5, so changing them here breaks expectations further down.
nlohmann::json ShaderJson(const std::string& name, int queue) {
    return {{"name", name},
            {"queue", queue},
            {"lod", 200},
            {"passes", 2},
            {"properties",
             {{{"name", "_Color"}, {"type", "Color"}, {"default", {1, 0.5, 0.25, 1}}},
              {{"name", "_MainTex"}, {"type", "Texture"}, {"default", "white"}},
              {{"name", "_Cutoff"}, {"type", "Range"}, {"default", 0.5}}}}};
}

// A 1x1 24-bit BMP.
std::string Bmp() {
    // 54 bytes of headers plus one pixel row: three colour bytes padded to four, since BMP rows
    // are multiples of four bytes.
    std::string b(58, '\0');
    // Writes the value lowest byte first, as BMP needs whatever the machine's byte order: 58
    // becomes 3a 00 00 00.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, 58);
    put32(10, 54);
    put32(14, 40);
    put32(18, 1);
    put32(22, 1);
    b[26] = 1;
    b[28] = 24;
    put32(34, 4);
    // Makes the pixel white; byte 57 stays zero as the row padding.
    b[54] = b[55] = b[56] = static_cast<char>(0xff);
    return b;
}

TEST(ShaderTest, FindKnowsTheFallbackRefusesEmptyAndUnknownNames) {
    testsupport::HostDriver d("shader-find");
    auto fallback = Shader::Find("Unlit/Transparent Colored");
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->RenderQueue(), 3000);
    // A failed lookup gives null, with neither an exception nor the fallback in its place, so
    // callers have to check the result.
    EXPECT_FALSE(Shader::Find(""));
    EXPECT_FALSE(Shader::Find("No/Such Shader"));
}

TEST(ShaderTest, BundleShaderIsFoundWhileLoadedAndGoneOnceUnloadedWithItsObjects) {
    testsupport::HostDriver d("shader-bundle");
    std::string path = d.DeviceFolder() + "/ui.bndl";
    testsupport::BundleBuilder().AddJson("ui/Foo.shader", ShaderJson("UI/Foo", 3000)).Write(path);
    auto bundle = host::AssetBundle::LoadFromFile(path);
    ASSERT_TRUE(bundle);
    auto found = Shader::Find("UI/Foo");
    ASSERT_TRUE(found);
    // The lookup matches the name inside the JSON, not the entry path ui/Foo.shader.
    EXPECT_EQ(found->DeclaredName(), "UI/Foo");
    EXPECT_EQ(found->MaximumLOD(), 200);
    EXPECT_EQ(found->PassCount(), 2);
    ASSERT_EQ(found->Properties().size(), 3u);
    // Properties keep their declared order, so index 2 is _Cutoff, and a single number is stored
    // in the x component.
    EXPECT_EQ(found->Properties()[2].defaultValue.x, 0.5f);
    EXPECT_EQ(Shader::Find("UI/Foo"), found);
    bundle->Unload(true);
    // The test still holds the shader, so a lookup depends on the bundle being loaded and not on
    // the object being referenced.
    EXPECT_FALSE(Shader::Find("UI/Foo"));
}

TEST(ShaderTest, BuiltInShaderFolderIsSearchedByDeclaredName) {
    testsupport::HostDriver d("shader-builtin");
    // The file is written after the host has started, so the lookup has to find a shader that was
    // not there at startup.
    testsupport::WriteFile(d.Host().Settings().builtinFolder + "/shaders/fx/Glow.shader",
                           ShaderJson("FX/Glow", 2500).dump());
    auto glow = Shader::Find("FX/Glow");
    ASSERT_TRUE(glow);
    EXPECT_EQ(glow->RenderQueue(), 2500);
}

TEST(ShaderTest, PropertyIdsAreStablePerNameAndGlobalsReadBack) {
    testsupport::HostDriver d("shader-globals");
    int id = Shader::PropertyToID("_GlobalTint");
    EXPECT_EQ(Shader::PropertyToID("_GlobalTint"), id);
    EXPECT_NE(Shader::PropertyToID("_OtherTint"), id);
    Shader::SetGlobalVector(id, {1, 2, 3, 4});
    // Set by id and read by name: both forms reach the same value.
    EXPECT_EQ(Shader::GetGlobalVector("_GlobalTint"), glm::vec4(1, 2, 3, 4));
    Shader::SetGlobalFloat("_Fade", 0.25f);
    EXPECT_EQ(Shader::GetGlobalFloat("_Fade"), 0.25f);
    Shader::SetGlobalVectorArray("_Points", {{1, 0, 0, 0}, {0, 1, 0, 0}});
    EXPECT_EQ(Shader::GetGlobalVectorArray("_Points").size(), 2u);
    Shader::EnableKeyword("BLUR_ON");
    EXPECT_TRUE(Shader::IsKeywordEnabled("BLUR_ON"));
    Shader::DisableKeyword("BLUR_ON");
    EXPECT_FALSE(Shader::IsKeywordEnabled("BLUR_ON"));
    Shader::SetGlobalMaximumLOD(300);
    EXPECT_EQ(Shader::GlobalMaximumLOD(), 300);
    // A new host starts from no globals.
    testsupport::HostDriver next("shader-globals-next");
    // The first driver is still in scope, so it is the start of a new host that clears the
    // globals, not the end of the old one.
    EXPECT_EQ(Shader::GetGlobalFloat("_Fade"), 0.0f);
    // Ids outlive the host, so code may keep them across restarts.
    EXPECT_EQ(Shader::PropertyToID("_GlobalTint"), id);
}

TEST(MaterialTest, RenderQueueFollowsTheShaderUntilSetAndAgainAtMinusOne) {
    testsupport::HostDriver d("mat-queue");
    auto shader = Shader::Read("q.shader", ShaderJson("Test/Queue", 3000).dump());
    Material m(shader);
    EXPECT_EQ(m.RenderQueue(), 3000);
    m.SetRenderQueue(3100);
    EXPECT_EQ(m.RenderQueue(), 3100);
    // -1 drops the material's own queue, so the shader's 3000 shows through again.
    m.SetRenderQueue(-1);
    EXPECT_EQ(m.RenderQueue(), 3000);
    // Anything below -1 is refused, and the refusal leaves the queue unchanged.
    EXPECT_THROW(m.SetRenderQueue(-2), std::invalid_argument);
    EXPECT_EQ(m.RenderQueue(), 3000);
    EXPECT_THROW(Material(nullptr), std::invalid_argument);
}

TEST(MaterialTest, ValuesRoundTripExactlyAndFallBackToShaderDefaults) {
    testsupport::HostDriver d("mat-values");
    auto shader = Shader::Read("v.shader", ShaderJson("Test/Values", 2000).dump());
    Material m(shader);
    // 2/1081 has no exact float form, so any rounding or text conversion on the way would show up.
    // The name is not declared by the shader, which must not stop it from being stored.
    const glm::vec4 offsets(2.0f / 1081.0f, 0, 0, 0);
    m.SetVector("offsets", offsets);
    glm::vec4 back = m.GetVector("offsets");
    // Compares bytes because float equality would accept 0 and -0 as the same.
    EXPECT_EQ(std::memcmp(&back, &offsets, sizeof back), 0);
    // Declared defaults until set.
    EXPECT_EQ(m.Color(), glm::vec4(1, 0.5, 0.25, 1));
    EXPECT_EQ(m.GetFloat("_Cutoff"), 0.5f);
    m.SetColor({0, 1, 0, 1});
    EXPECT_EQ(m.GetColor("_Color"), glm::vec4(0, 1, 0, 1));
    m.SetInt("_Stencil", 7);
    EXPECT_EQ(m.GetInt("_Stencil"), 7);
    glm::mat4 mat(2.0f);
    m.SetMatrix("_Proj", mat);
    EXPECT_EQ(m.GetMatrix("_Proj"), mat);
    m.SetVectorArray("_Taps", {{1, 2, 3, 4}});
    EXPECT_EQ(m.GetVectorArray("_Taps").at(0), glm::vec4(1, 2, 3, 4));

    // Texture scale and offset live in "<name>_ST".
    EXPECT_EQ(m.GetTextureScale("_MainTex"), glm::vec2(1, 1));
    m.SetTextureScale("_MainTex", {2, 3});
    // Scale and offset share one vector, scale in x and y and offset in z and w, so setting one
    // must keep the other: (2, 3) and (0.25, 0.5) give (2, 3, 0.25, 0.5).
    m.SetTextureOffset("_MainTex", {0.25f, 0.5f});
    EXPECT_EQ(m.GetTextureScale("_MainTex"), glm::vec2(2, 3));
    EXPECT_EQ(m.GetTextureOffset("_MainTex"), glm::vec2(0.25f, 0.5f));
    EXPECT_EQ(m.GetVector("_MainTex_ST"), glm::vec4(2, 3, 0.25f, 0.5f));

    EXPECT_TRUE(m.HasProperty("_Cutoff"));  // declared
    EXPECT_TRUE(m.HasProperty("offsets"));  // set
    EXPECT_FALSE(m.HasProperty("_Nothing"));
}

TEST(MaterialTest, CopyPropertiesTakesValuesTexturesKeywordsButKeepsShaderAndQueue) {
    testsupport::HostDriver d("mat-copy");
    auto a = Shader::Read("a.shader", ShaderJson("Test/A", 2000).dump());
    auto b = Shader::Read("b.shader", ShaderJson("Test/B", 3000).dump());
    Material source(a);
    source.SetFloat("_Cutoff", 0.9f);
    source.SetColor({0.1f, 0.2f, 0.3f, 0.4f});
    auto texture = std::make_shared<host::Texture>("t", "t.png", 1, 1, std::vector<uint8_t>{1, 2, 3, 4});
    source.SetTexture("_MainTex", texture);
    source.EnableKeyword("GRAY_ON");
    source.SetRenderQueue(2100);
    Material target(b);
    // Gives the target a queue of its own, unlike both the source's 2100 and its shader's 3000, so
    // a copied or reset queue would be noticed.
    target.SetRenderQueue(3200);
    target.EnableKeyword("OLD_ONLY");
    target.CopyPropertiesFromMaterial(source);
    EXPECT_EQ(target.GetFloat("_Cutoff"), 0.9f);
    EXPECT_EQ(target.Color(), glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(target.GetTexture("_MainTex"), texture);
    EXPECT_TRUE(target.IsKeywordEnabled("GRAY_ON"));
    // The keyword set is replaced, not merged.
    EXPECT_FALSE(target.IsKeywordEnabled("OLD_ONLY"));
    EXPECT_EQ(target.shader(), b);
    EXPECT_EQ(target.RenderQueue(), 3200);
}

TEST(MaterialTest, MatAssetReadsShaderValuesKeywordsAndTexturesOfItsBundle) {
    testsupport::HostDriver d("mat-asset");
    std::string path = d.DeviceFolder() + "/m.bndl";
    testsupport::BundleBuilder()
        .AddJson("shaders/Skin.shader", ShaderJson("Char/Skin", 2000))
        .Add("tex/skin.bmp", Bmp())
        .AddJson("mats/skin.mat",
                 {{"shader", "Char/Skin"},
                  {"queue", 2450},
                  {"floats", {{"_Cutoff", 0.75}}},
                  {"colors", {{"_Color", {0.5, 0.5, 0.5, 1}}}},
                  {"textures", {{"_MainTex", {{"path", "tex/skin.bmp"}, {"scale", {2, 2}}}}}},
                  {"keywords", {"SKIN_ON"}}})
        .AddJson("mats/lost.mat", {{"shader", "Char/Nowhere"}})
        .Add("mats/broken.mat", "{\"shader\": ")
        .AddJson("mats/notex.mat",
                 {{"shader", "Char/Skin"}, {"textures", {{"_MainTex", {{"path", "tex/none.png"}}}}}})
        .Write(path);
    auto bundle = host::AssetBundle::LoadFromFile(path);
    // The bundle opens although three of its entries cannot load; those failures appear only when
    // the entry is asked for.
    ASSERT_TRUE(bundle);
    auto mat = bundle->LoadAsset<Material>("mats/skin.mat");
    ASSERT_TRUE(mat);
    EXPECT_EQ(mat->Name(), "skin");
    EXPECT_EQ(mat->shader()->DeclaredName(), "Char/Skin");
    // The file's own queue wins over the 2000 its shader declares.
    EXPECT_EQ(mat->RenderQueue(), 2450);
    EXPECT_EQ(mat->GetFloat("_Cutoff"), 0.75f);
    EXPECT_EQ(mat->Color(), glm::vec4(0.5, 0.5, 0.5, 1));
    ASSERT_TRUE(mat->GetTexture("_MainTex"));
    EXPECT_EQ(mat->GetTexture("_MainTex")->Width(), 1);
    EXPECT_EQ(mat->GetTextureScale("_MainTex"), glm::vec2(2, 2));
    EXPECT_TRUE(mat->IsKeywordEnabled("SKIN_ON"));

    // Each bad one fails its load with an error naming the entry.
    for (const char* entry : {"mats/lost.mat", "mats/broken.mat", "mats/notex.mat"}) {
        // Cleared each time round so that a message about an earlier entry cannot satisfy the
        // check. The three cases are an unknown shader, JSON cut short and a texture path absent
        // from the bundle.
        d.ClearLogs();
        EXPECT_FALSE(bundle->LoadAsset<Material>(entry)) << entry;
        EXPECT_TRUE(d.LogContains(std::string("'") + entry + "'")) << entry;
    }
}

TEST(MaterialTest, LiveCountFollowsMakingAndDestroying) {
    testsupport::HostDriver d("mat-live");
    int before = Material::LiveCount();
    auto m = std::make_shared<Material>(Shader::Find(Shader::FallbackName));
    auto copy = std::make_shared<Material>(*m);
    EXPECT_EQ(Material::LiveCount(), before + 2);
    copy->Destroy();
    // A second Destroy must not lower the count again.
    copy->Destroy();
    EXPECT_EQ(Material::LiveCount(), before + 1);
    // This one was never destroyed explicitly, so its destructor has to take it off the count. The
    // copy is still held but was already counted out.
    m.reset();
    EXPECT_EQ(Material::LiveCount(), before);
}

}  // namespace
