// End to end: a script builds the default UI camera and listens for a
// button's click; a tap reaches it on the input layer and not after the
// window moved to the no-input layer, where it is still drawn.
#include <gtest/gtest.h>

#include "UICameraFixture.h"
#include "platform/graphics/Camera.h"
#include "platform/host/Asset.h"
#include "platform/host/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/uikit/UIDump.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UISprite.h"
#include "platform/uikit/UISpriteAtlas.h"
#include "ui/UIHelperBindings.h"

namespace uitest {
namespace {

// Sends taps at a one-button window and counts the clicks that a Lua listener receives as the
// window changes layer. Window() builds the objects, then ListenForClicks() has a script create
// the default camera and attach the listener, and frames are pumped before each tap. The click
// count lives in a Lua global, while the drawn layers are read from a dump of the root. One test
// changes layers from C++, the other through the script toolbox.
constexpr int kSivrel = 8;
// Both constants are layer indexes, not masks; a mask test has to shift them first, so 9 becomes 1
// << 9 = 512.
constexpr int kNoEvent = 9;

void SetLayerDeep(host::SceneObject& object, int layer) {
    object.SetLayer(layer);
    for (const auto& child : object.transform().Children()) SetLayerDeep(*child, layer);
}

// Indexing a const JSON object needs the key to exist, so each dumped node must have "components"
// and "children", even if empty; only "drawCalls" is optional. One entry is added per draw call,
// so a layer can occur repeatedly.
void CollectDrawCallLayers(const nlohmann::ordered_json& node, std::vector<int>& out) {
    for (const auto& c : node["components"])
        if (c.contains("drawCalls"))
            for (const auto& dc : c["drawCalls"]) out.push_back(dc["layer"].get<int>());
    for (const auto& child : node["children"]) CollectDrawCallLayers(child, out);
}

class UICameraInputTest : public UICameraFixture {
protected:
    // The button must stay the window's first child, because the listener setup and the toolbox
    // test fetch it with GetChild(0).
    host::ObjectPtr Window() {
        auto window = driver.Host().CreateObject("Win", rootObject.get());
        window->SetLayer(kSivrel);
        window->AddComponent<uikit::UIPanel>();
        auto button = driver.Host().CreateObject("Button", window.get());
        button->SetLayer(kSivrel);
        auto texture = std::make_shared<host::Texture>(64, 64);
        texture->SetName("atlas_tex");
        auto atlas = std::make_shared<uikit::UISpriteAtlas>("atlas", texture);
        uikit::UISpriteData data;
        data.name = "btn";
        data.width = 64;
        data.height = 64;
        atlas->AddSprite(data);
        auto sprite = button->AddComponent<uikit::UISprite>();
        sprite->SetAtlas(atlas);
        sprite->SetSpriteName("btn");
        sprite->SetDimensions(200, 200);
        // The collider has the sprite's 200 by 200 size, so the area that takes taps matches what
        // is drawn. The tests tap at 540, 960, half of the root's 1080 by 1920.
        button->AddComponent<host::BoxCollider>()->SetSize({200, 200, 0});
        return window;
    }
    std::vector<int> DrawCallLayers() {
        std::vector<int> layers;
        CollectDrawCallLayers(uikit::Dump(*rootObject), layers);
        return layers;
    }
    // The script builds the default UI camera and counts the button's
    // clicks; the button is the global "Button".
    void ListenForClicks(host::SceneObject& window) {
        // The chunk returns a function because the button is a host object and has to be passed as
        // an argument, not written into the source text.
        auto setup = lua->DoString(R"(
            return function(button)
                Button = button
                Camera = M:GetDefaultSivrelCamera()
                Clicks = 0
                uikit.UIEventListener.Get(button):AddClick(function(go) Clicks = Clicks + 1 end)
            end
        )")
                         .at(0)
                         .AsRef();
        lua->Call(setup, {luab::Value::Object(window.transform().GetChild(0)->shared_from_this())});
    }
    // Needs ListenForClicks() to have run, since that script creates the global.
    int Clicks() { return static_cast<int>(lua->DoString("return Clicks").at(0).AsInteger()); }
};

TEST_F(UICameraInputTest, ATapReachesAWindowOnTheInputLayerOnly) {
    auto window = Window();
    ListenForClicks(*window);
    auto camera = manager->DefaultUICamera();
    ASSERT_TRUE(camera);
    driver.PumpFrames(2);

    driver.Tap({540, 960});
    EXPECT_EQ(Clicks(), 1);
    auto layers = DrawCallLayers();
    // Without this check an empty list would let the loop below pass without testing anything.
    ASSERT_FALSE(layers.empty());
    for (int layer : layers) EXPECT_EQ(layer, kSivrel);

    SetLayerDeep(*window, kNoEvent);
    driver.PumpFrames(2);
    layers = DrawCallLayers();
    ASSERT_FALSE(layers.empty()) << "still drawn";
    for (int layer : layers) {
        EXPECT_EQ(layer, kNoEvent);
        EXPECT_NE(camera->cullingMask & (1 << layer), 0) << "under the camera's culling mask";
    }
    driver.Tap({540, 960});
    // The counter is never reset, so a total still at 1 means the second tap added nothing.
    EXPECT_EQ(Clicks(), 1) << "no input on the no-event layer";
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// The toolbox's response switch moves the panel of a widget's window, not
// just the widget, so the whole window stops answering and stays drawn.
TEST_F(UICameraInputTest, TheToolboxTurnsAWindowsResponseOffAndOn) {
    // The base fixture does not register the toolbox, so this must come before the first script
    // that uses UIHelper.
    FrameWork::RegisterUIHelperBindings(*lua);
    auto window = Window();
    ListenForClicks(*window);
    driver.PumpFrames(2);

    // Only the button is passed, yet the window above it has to change layer too.
    lua->DoString("UIHelper.DisableResponse(Button)");
    EXPECT_EQ(window->Layer(), kNoEvent);
    EXPECT_EQ(window->transform().GetChild(0)->Layer(), kNoEvent);
    driver.PumpFrames(2);
    EXPECT_FALSE(DrawCallLayers().empty()) << "still drawn";
    driver.Tap({540, 960});
    EXPECT_EQ(Clicks(), 0);

    lua->DoString("UIHelper.EnableResponse(Button)");
    EXPECT_EQ(window->Layer(), kSivrel);
    EXPECT_EQ(window->transform().GetChild(0)->Layer(), kSivrel);
    driver.PumpFrames(2);
    driver.Tap({540, 960});
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(rootObject->Layer(), 0) << "nothing above the window's panel moves";
}

}  // namespace
}  // namespace uitest
