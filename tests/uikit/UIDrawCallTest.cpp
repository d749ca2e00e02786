/*
 * Puts sprites and a custom widget on clipped panels and checks the draw calls that a frame makes
 * from them. Widgets are sorted by depth and neighbours with the same texture share a draw call;
 * each call then gets a render queue, clip data, a shader and a hidden object with the mesh.
 * Widget and panel changes mostly show after the next Frame(), so the tests change something, run
 * a frame and read panel->DrawCalls() again. The shader lookup is static state shared between
 * tests and is reset after each of them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/Camera.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/Shader.h"
#include "platform/uikit/UIDrawCall.h"
#include "platform/uikit/UIDump.h"
#include "uikit/UikitFixture.h"

namespace uikittest {
namespace {

using uikit::Clipping;
using uikit::RenderQueue;
using uikit::UIDrawCall;
using uikit::UIPanel;
using uikit::UIWidget;

// A widget of the system's kind: its own texture and one quad.
class TexturedWidget : public UIWidget {
public:
    // Returned by mainTexture(), so this is what decides which neighbours the widget can share a
    // draw call with.
    std::shared_ptr<host::Texture> texture;
    std::shared_ptr<host::Texture> mainTexture() const override { return texture; }
    // Appends one quad to the buffers and keeps what is already in them. The corners go (x, y),
    // (x, w), (z, w), (z, y) with texture coordinates in the same order, and the colour is
    // repeated four times, so the three arrays grow by the same number of entries.
    void OnFill(std::vector<glm::vec3>& verts, std::vector<glm::vec2>& uvs,
                std::vector<glm::vec4>& cols) override {
        const glm::vec4 d = DrawingDimensions();
        verts.insert(verts.end(), {{d.x, d.y, 0}, {d.x, d.w, 0}, {d.z, d.w, 0}, {d.z, d.y, 0}});
        uvs.insert(uvs.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        cols.insert(cols.end(), 4, Color());
    }
};

// Gives each test a soft-clipped panel and two atlases. The clip region is centred on 10, 20 and
// measures 400 by 300.
class UIDrawCallTest : public UikitFixture {
protected:
    void SetUp() override {
        // Both atlases call their sprite "s", so two sprites differ in batching by their texture
        // alone.
        a = Atlas("A", 128, 128, {SpriteData("s", 0, 0, 16, 16)});
        b = Atlas("B", 64, 64, {SpriteData("s", 0, 0, 16, 16)});
        panel = Add<UIPanel>("Panel");
        panel->SetClipping(Clipping::SoftClip);
        panel->SetBaseClipRegion({10, 20, 400, 300});
    }
    // The lookup is static and the lambdas set by tests refer to their locals, so it is cleared
    // here even when a test ends early on a failed assertion.
    void TearDown() override { UIDrawCall::SetShaderLookup(nullptr); }
    // Number of widgets per draw call, in drawing order, so a whole batching result fits in one
    // comparison.
    std::vector<int> WidgetCounts() const {
        std::vector<int> counts;
        for (auto* dc : panel->DrawCalls()) counts.push_back(dc->WidgetCount());
        return counts;
    }
    // A plain drawing camera, not an event camera. Its culling mask is built from layer names and
    // decides which panels it draws.
    std::shared_ptr<host::Camera> UiCamera(const std::string& name, const std::vector<std::string>& layers) {
        auto camera = Add<host::Camera>(name);
        camera->orthographic = true;
        camera->orthographicSize = 1;
        camera->cullingMask = d.Host().LayerTable().GetMask(layers);
        return camera;
    }

    std::shared_ptr<uikit::UISpriteAtlas> a, b;
    std::shared_ptr<UIPanel> panel;
};

TEST_F(UIDrawCallTest, WidgetsBatchByDepthWhileTheirTexturesAgree) {
    // Made out of depth order: the batches follow depth, not creation.
    Sprite("Four", panel->Object(), a, "s", 4);
    Sprite("Two", panel->Object(), a, "s", 2);
    Sprite("Three", panel->Object(), b, "s", 3);
    Sprite("One", panel->Object(), a, "s", 1);
    Frame();
    // By depth the textures run A, A, B, A. One and Two share a call, but Four cannot join them
    // although it also uses A: it would then be drawn before Three, which lies below it.
    ASSERT_EQ(WidgetCounts(), (std::vector<int>{2, 1, 1}));
    const auto& calls = panel->DrawCalls();
    EXPECT_EQ(calls[0]->MainTexture(), a->Texture());
    EXPECT_EQ(calls[1]->MainTexture(), b->Texture());
    EXPECT_EQ(calls[2]->MainTexture(), a->Texture());
    for (size_t i = 0; i < calls.size(); ++i) {
        // The first call takes queue 3000 and each later one the next number, so the queues keep
        // the depth order.
        EXPECT_EQ(calls[i]->renderQueue, 3000 + static_cast<int>(i));
        EXPECT_EQ(calls[i]->FinalRenderQueue(), 3000 + static_cast<int>(i));
        EXPECT_EQ(calls[i]->clipRect, glm::vec4(10, 20, 400, 300));
        EXPECT_TRUE(calls[i]->clipped);
        EXPECT_EQ(calls[i]->DynamicMaterial()->GetTexture("_MainTex"), calls[i]->MainTexture());
    }
    // Two sprites of four vertices each. The first widget is the one with depth 1, although it was
    // created last.
    EXPECT_EQ(calls[0]->VertexCount(), 8);
    EXPECT_EQ(calls[0]->Widgets()[0]->Depth(), 1);

    // Each is a hidden object on the panel's layer drawing its mesh.
    auto* object = calls[0]->Object();
    EXPECT_EQ(object->hideFlags, host::HideFlags::HideAndDontSave);
    EXPECT_EQ(object->Layer(), panel->Object()->Layer());
    auto renderer = object->GetComponent<host::MeshRenderer>();
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->SharedMaterial(), calls[0]->DynamicMaterial());
    EXPECT_EQ(object->GetComponent<host::MeshFilter>()->SharedMesh()->VertexCount(), 8);
    // Two quads are four triangles of three indices each, which makes 12.
    EXPECT_EQ(object->GetComponent<host::MeshFilter>()->SharedMesh()->Triangles().size(), 12u);
}

TEST_F(UIDrawCallTest, TheShaderLookupSeesTheCandidatesInOrderThenFallsBack) {
    std::vector<std::string> asked;
    // Answers null to every name, so the search has to run through all of its candidates.
    UIDrawCall::SetShaderLookup([&](const std::string& name) -> std::shared_ptr<host::Shader> {
        asked.push_back(name);
        return nullptr;
    });
    Sprite("One", panel->Object(), a, "s", 1);
    Frame();
    ASSERT_EQ(panel->DrawCalls().size(), 1u);
    // The panel clips, so the names ending in " 1" are tried first, the hidden one before the
    // plain one, and the base name comes last.
    EXPECT_EQ(asked, (std::vector<std::string>{"Hidden/Unlit/Transparent Colored 1",
                                               "Unlit/Transparent Colored 1", "Unlit/Transparent Colored"}));
    // The lookup gave nothing even for this name, so the shader comes from the fallback. It is the
    // unclipped base shader although the panel clips.
    EXPECT_EQ(panel->DrawCalls()[0]->Shader()->DeclaredName(), "Unlit/Transparent Colored");
    std::string dumped;
    const auto dump = uikit::Dump(*panel->Object());
    for (const auto& c : dump["components"])
        if (c["type"] == "UIPanel") dumped = c["drawCalls"][0]["shader"];
    EXPECT_EQ(dumped, "Unlit/Transparent Colored");

    // A lookup that knows the clipped variant gives that one.
    auto clipped = std::make_shared<host::Shader>("clip", "", "Unlit/Transparent Colored 1", 3000, 100, 1,
                                                  std::vector<host::ShaderProperty>{});
    asked.clear();
    UIDrawCall::SetShaderLookup([&](const std::string& name) -> std::shared_ptr<host::Shader> {
        asked.push_back(name);
        return name == "Unlit/Transparent Colored 1" ? clipped : nullptr;
    });
    EXPECT_EQ(UIDrawCall::FindShader("Unlit/Transparent Colored", 1), clipped);
    // The search stops at the first hit: the hidden name is refused, the second name is answered,
    // and the base name is not asked for.
    EXPECT_EQ(asked.size(), 2u);
    // Without clipping only the base name is asked.
    asked.clear();
    UIDrawCall::FindShader("Unlit/Transparent Colored", 0);
    EXPECT_EQ(asked, (std::vector<std::string>{"Unlit/Transparent Colored"}));
}

TEST_F(UIDrawCallTest, ADerivedWidgetBatchesWithTheTextureItAnswers) {
    Sprite("One", panel->Object(), a, "s", 1);
    auto own = Add<TexturedWidget>("Own", panel->Object());
    own->texture = a->Texture();
    own->SetDepth(2);
    Sprite("Three", panel->Object(), b, "s", 3);
    Frame();
    // Own has depth 2 and answers A's texture, so it joins One in the first call. Three, with B,
    // gets the second.
    EXPECT_EQ(WidgetCounts(), (std::vector<int>{2, 1}));
    EXPECT_EQ(own->DrawCall(), panel->DrawCalls()[0]);

    // Alone in its draw call, a new texture goes straight onto it.
    own->SetDepth(5);
    // At depth 5 the textures run A, B, A, which leaves Own alone in the third call. That is the
    // condition for the direct texture change below.
    Frame();
    ASSERT_EQ(WidgetCounts(), (std::vector<int>{1, 1, 1}));
    auto* single = own->DrawCall();
    auto other = std::make_shared<host::Texture>(8, 8);
    // No frame runs between this call and the check, so the draw call is changed by the call
    // itself and not by a rebuild. The widget's own texture field still holds A's texture.
    own->UIWidget::SetMainTexture(other);
    EXPECT_EQ(single->MainTexture(), other);
}

TEST_F(UIDrawCallTest, QueuesRunOnAcrossPanelsOrStartWhereAPanelSays) {
    auto second = Add<UIPanel>("Second");
    // A higher depth puts this panel after the first one. That one uses two queues, 3000 and 3001,
    // so the single call here gets 3002.
    second->SetDepth(1);
    Sprite("P1", panel->Object(), a, "s", 1);
    Sprite("P2", panel->Object(), b, "s", 2);
    Sprite("S1", second->Object(), a, "s", 1);
    Frame();
    ASSERT_EQ(second->DrawCalls().size(), 1u);
    EXPECT_EQ(second->DrawCalls()[0]->renderQueue, 3002);

    // The panel now counts up from its own start, 4000 and 4001, and takes nothing from the shared
    // run. The other panel therefore moves down from 3002 to 3000.
    panel->renderQueue = RenderQueue::StartAt;
    panel->startingRenderQueue = 4000;
    Frame();
    EXPECT_EQ(panel->DrawCalls()[0]->renderQueue, 4000);
    EXPECT_EQ(panel->DrawCalls()[1]->renderQueue, 4001);
    EXPECT_EQ(second->DrawCalls()[0]->renderQueue, 3000);
    // Here the calls of the panel all use the starting queue itself: the second one has 4000 where
    // StartAt gave it 4001.
    panel->renderQueue = RenderQueue::Explicit;
    Frame();
    EXPECT_EQ(panel->DrawCalls()[1]->renderQueue, 4000);
}

TEST_F(UIDrawCallTest, DisablingAPanelDropsItsDrawCallsAndEnablingRebuildsThem) {
    auto s = Sprite("One", panel->Object(), a, "s", 1);
    Frame();
    ASSERT_EQ(panel->DrawCalls().size(), 1u);
    // Holds the object itself, because the draw call is gone after the panel is disabled and could
    // no longer be asked for it.
    auto before = panel->DrawCalls()[0]->ObjectPtr();
    panel->SetEnabled(false);
    // The draw calls go at once, without waiting for a frame. Getting them back, below, is checked
    // only after one.
    EXPECT_TRUE(panel->DrawCalls().empty());
    EXPECT_TRUE(before->IsDestroyed());
    Frame();
    panel->SetEnabled(true);
    Frame();
    ASSERT_EQ(panel->DrawCalls().size(), 1u);
    EXPECT_EQ(s->DrawCall(), panel->DrawCalls()[0]);

    // A widget outside the clip region is left out of the batches.
    s->transform().localPosition = {1000, 0, 0};
    // The right edge of the region is at 10 + 400 / 2 = 210, so a small sprite at 1000 is well
    // outside. It was the only widget, so no draw call remains.
    Frame();
    EXPECT_FALSE(s->IsVisible());
    EXPECT_TRUE(panel->DrawCalls().empty());
}

TEST_F(UIDrawCallTest, TheRenderNoticeReportsTheMaterialOncePerDrawingCamera) {
    const int noEvent = d.Host().LayerTable().NameToLayer("Sivrel_NoEvent");
    // An unknown name gives a negative number, which must not go on to be used as a layer below.
    ASSERT_GE(noEvent, 0);
    // Draw call objects take the layer of their panel, so this is the layer the cameras' masks are
    // compared with.
    panel->Object()->SetLayer(noEvent);
    auto s = Sprite("One", panel->Object(), a, "s", 1);
    std::vector<std::shared_ptr<host::Material>> seen;
    // Adds one entry per notice, so the size of the list is the number of cameras that drew the
    // sprite in a frame.
    s->onRender.Add([&](const std::shared_ptr<host::Material>& m) { seen.push_back(m); });
    UiCamera("Both", {"Sivrel", "Sivrel_NoEvent"});
    Frame();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], panel->DrawCalls()[0]->DynamicMaterial());

    // Of the three cameras, Both and Second include the panel's layer and Blind does not, so one
    // frame gives two notices.
    auto second = UiCamera("Second", {"Sivrel_NoEvent"});
    auto blind = UiCamera("Blind", {"Sivrel"});
    seen.clear();
    Frame();
    EXPECT_EQ(seen.size(), 2u);
    // A disabled camera draws nothing, which leaves the single notice from Both.
    second->SetEnabled(false);
    seen.clear();
    Frame();
    EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
}  // namespace uikittest
