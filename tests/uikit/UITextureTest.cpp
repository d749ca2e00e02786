/*
 * Puts textured widgets through whole frames and checks what their panel would draw. Every test
 * starts from one panel and one shared 64 by 32 picture, adds widgets below the panel, changes a
 * setting, runs a frame and then reads the panel's draw calls or the widget's geometry. The frame
 * in between matters, because the draw calls are expected to show a change after it. Draw calls
 * are read in order of depth, so the depth given to a widget decides the index its call is looked
 * up by.
 */
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/Material.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/graphics/Shader.h"
#include "platform/uikit/UIDrawCall.h"
#include "platform/uikit/UITexture.h"
#include "uikit/UikitFixture.h"

namespace uikittest {
namespace {

using uikit::UITexture;
using uikit::UIWidget;

class UITextureTest : public UikitFixture {
protected:
    void SetUp() override {
        panel = Add<uikit::UIPanel>("Panel");
        picture = std::make_shared<host::Texture>(64, 32);
    }
    std::shared_ptr<UITexture> Picture(const std::string& name, int depth) {
        auto t = Add<UITexture>(name, panel->Object());
        t->SetMainTexture(picture);
        t->SetDepth(depth);
        return t;
    }
    std::shared_ptr<uikit::UIPanel> panel;
    std::shared_ptr<host::Texture> picture;
};

TEST_F(UITextureTest, PixelPerfectSizeAndUVsFollowTheTextureAndItsRectangle) {
    auto t = Picture("T", 1);
    t->MakePixelPerfect();
    EXPECT_EQ(t->Width(), 64);
    EXPECT_EQ(t->Height(), 32);
    // The rectangle is x, y, width and height in UV units. The pixel size is the texture's times
    // the last two: 64 * 0.5 = 32 and 32 * 0.25 = 8.
    t->SetUVRect({0.5f, 0, 0.5f, 0.25f});
    t->MakePixelPerfect();
    EXPECT_EQ(t->Width(), 32);
    EXPECT_EQ(t->Height(), 8);
    Frame();
    const auto& uvs = t->Geometry().uvs;
    ASSERT_EQ(uvs.size(), 4u);
    // The corners run bottom left, top left, top right, bottom right, from x 0.5 to 0.5 + 0.5 = 1
    // and y 0 to 0.25.
    EXPECT_EQ(uvs[0], glm::vec2(0.5f, 0));
    EXPECT_EQ(uvs[1], glm::vec2(0.5f, 0.25f));
    EXPECT_EQ(uvs[2], glm::vec2(1, 0.25f));
    EXPECT_EQ(uvs[3], glm::vec2(1, 0));

    // A render texture takes the picture's place and its own draw call.
    auto target = std::make_shared<host::RenderTexture>(128, 64, 0);
    auto other = Picture("Other", 2);
    t->SetMainRenderTexture(target);
    Frame();
    ASSERT_EQ(panel->DrawCalls().size(), 2u);
    EXPECT_EQ(panel->DrawCalls()[0]->MainRenderTexture(), target);
    EXPECT_EQ(other->DrawCall(), panel->DrawCalls()[1]);
    // The UV rectangle set above still applies, so the width is 128 * 0.5 = 64 and not the full
    // 128.
    t->MakePixelPerfect();
    EXPECT_EQ(t->Width(), 64);
}

TEST_F(UITextureTest, MaterialOrShaderDecideTheDrawCallsMaterial) {
    auto plain = Picture("Plain", 1);
    auto shaded = Picture("Shaded", 2);
    auto gray = std::make_shared<host::Shader>("gray", "", "UI/Gray", 3000, 100, 1,
                                               std::vector<host::ShaderProperty>{});
    std::vector<std::string> asked;
    uikit::UIDrawCall::SetShaderLookup([&](const std::string& name) {
        asked.push_back(name);
        return name == "UI/Gray" ? gray : host::Shader::Find(name);
    });
    shaded->SetShader(gray);
    Frame();
    ASSERT_EQ(panel->DrawCalls().size(), 2u);
    EXPECT_EQ(panel->DrawCalls()[1]->Shader(), gray);
    // The widget with neither material nor shader falls back to this one.
    EXPECT_EQ(panel->DrawCalls()[0]->Shader()->DeclaredName(), "Unlit/Transparent Colored");

    // A material wins over a shader; its values reach the draw call's copy.
    auto material = std::make_shared<host::Material>(gray, "Tinted");
    material->SetFloat("_Fade", 0.25f);
    plain->SetMaterial(material);
    Frame();
    ASSERT_EQ(panel->DrawCalls().size(), 2u);
    auto dynamic = panel->DrawCalls()[0]->DynamicMaterial();
    // The draw call works on its own copy, so the shared material is a different object with the
    // same values.
    EXPECT_NE(dynamic, material);
    EXPECT_EQ(dynamic->GetFloat("_Fade"), 0.25f);
    EXPECT_EQ(plain->shader(), gray);
    // The lookup belongs to the class and its lambda refers to this test's locals, so it is taken
    // out before they go.
    uikit::UIDrawCall::SetShaderLookup(nullptr);
}

TEST_F(UITextureTest, PostFillSeesAndMayChangeTheGeometry) {
    auto t = Picture("T", 1);
    int calls = 0;
    t->onPostFill = [&](UIWidget& w, int offset, std::vector<glm::vec3>& verts, std::vector<glm::vec2>&,
                        std::vector<glm::vec4>& cols) {
        ++calls;
        EXPECT_EQ(&w, t.get());
        EXPECT_EQ(offset, 0);
        EXPECT_EQ(verts.size(), 4u);
        for (auto& c : cols) c = {0, 1, 0, 1};
    };
    Frame(2);  // filled once: nothing changed on the second frame
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(panel->DrawCalls().size(), 1u);
    EXPECT_EQ(panel->DrawCalls()[0]->cols[0], glm::vec4(0, 1, 0, 1));
    // A new colour makes the widget fill again, which runs the callback a second time.
    t->SetColor({1, 0, 0, 1});
    Frame();
    EXPECT_EQ(calls, 2);
}

TEST_F(UITextureTest, PanelAlphaReachesTheVertexColours) {
    auto t = Picture("T", 1);
    t->SetColor({1, 0, 0, 0.5f});
    panel->SetAlpha(0.5f);
    Frame();
    ASSERT_EQ(panel->DrawCalls().size(), 1u);
    // Widget alpha times panel alpha: 0.5 * 0.5 = 0.25. With the panel back at 1 the widget's own
    // 0.5 is left.
    EXPECT_FLOAT_EQ(panel->DrawCalls()[0]->cols[0].a, 0.25f);
    panel->SetAlpha(1);
    Frame();
    EXPECT_FLOAT_EQ(panel->DrawCalls()[0]->cols[0].a, 0.5f);
}

}  // namespace
}  // namespace uikittest
