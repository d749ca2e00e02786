// The dump of a small fixture window against a checked-in file. After a
// deliberate change, run the suite with LUMARA_WRITE_UIKIT_DUMP=1 to write
// the new file, and review its diff.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/Host.h"
#include "platform/uikit/UIDump.h"
#include "platform/uikit/UITexture.h"
#include "uikit/UikitFixture.h"

namespace uikittest {
namespace {

// Built from the source directory, so the file is found whatever directory the tests run in.
const std::string kDumpFile = std::string(LUMARA_SOURCE_DIR) + "/tests/uikit/data/window_dump.json";

class UIDumpTest : public UikitFixture {
protected:
    // Root (manual height 1920) > clipped panel on "Sivrel" > a title
    // sprite, two list sprites of another atlas (one filled, one flipped)
    // and a picture.
    host::ObjectPtr BuildWindow() {
        const int ui = d.Host().LayerTable().NameToLayer("Sivrel");
        auto root = Make("UI Root");
        root->SetLayer(ui);
        root->AddComponent<uikit::UIRoot>()->manualHeight = 1920;
        auto window = Make("Window", root.get());
        window->SetLayer(ui);
        auto panel = window->AddComponent<uikit::UIPanel>();
        panel->SetDepth(3);
        panel->SetClipping(uikit::Clipping::SoftClip);
        panel->SetBaseClipRegion({0, 0, 600, 400});
        // The offset moves the region without changing its size. The dump gives the sum as
        // finalClipRegion.
        panel->SetClipOffset({0, 20});
        // Title and rows use different atlases, and the picture has a texture of its own. In depth
        // order that makes three draw calls, with the two rows sharing the middle one.
        auto common = Atlas("Common", 256, 256, {SpriteData("title", 0, 0, 200, 40)});
        auto list = Atlas("List", 128, 128, {SpriteData("row", 0, 64, 100, 20)});
        auto title = Sprite("Title", window.get(), common, "title", 1);
        title->SetDimensions(200, 40);
        title->transform().localPosition = {0, 150, 0};
        // The rows have depths 2 and 3 and lie at y = 50 and 50 - 30 = 20. With the pivot on the
        // left, x = -100 is their left edge and not their middle.
        for (int i = 0; i < 2; ++i) {
            auto row = Sprite("Row" + std::to_string(i), window.get(), list, "row", 2 + i);
            row->SetDimensions(100, 20);
            row->SetPivot(uikit::Pivot::Left);
            row->transform().localPosition = {-100, 50.0f - 30.0f * static_cast<float>(i), 0};
        }
        // The two rows are given different shapes, a quarter fill and a vertical flip, so the
        // dumped vertices cover more than the plain quad.
        window->FindChild("Row0")->GetComponent<uikit::UISprite>()->SetType(uikit::SpriteType::Filled);
        window->FindChild("Row0")->GetComponent<uikit::UISprite>()->SetFillAmount(0.25f);
        window->FindChild("Row1")->GetComponent<uikit::UISprite>()->SetFlip(uikit::Flip::Vertically);
        auto picture = Add<uikit::UITexture>("Picture", window.get());
        auto texture = std::make_shared<host::Texture>(64, 32);
        // This name is how the dump identifies the texture, in the way "List_tex" stands for the
        // atlas texture.
        texture->SetName("portrait");
        picture->SetMainTexture(texture);
        picture->SetDepth(4);
        // Takes the size from the texture, 64 by 32, so the texture has to be set before this
        // call.
        picture->MakePixelPerfect();
        picture->SetColor({1, 1, 1, 0.5f});
        // The draw calls are built during a frame, so a dump taken without one would not show
        // them.
        Frame();
        return root;
    }
};

TEST_F(UIDumpTest, TheFixtureWindowDumpsAsTheCheckedInFile) {
    const auto root = BuildWindow();
    // Vertices are included so that a change in geometry shows even when sizes and positions stay
    // the same. The line break ends the file properly and is part of the comparison.
    const std::string text = uikit::Dump(*root, {.vertices = true}).dump(2) + "\n";
    // The variable only has to exist: any value, even 0, writes the file.
    if (std::getenv("LUMARA_WRITE_UIKIT_DUMP")) {
        std::ofstream(kDumpFile, std::ios::trunc) << text;
        // Ends the test here, so a run that writes the file counts as skipped and not as a passed
        // comparison.
        GTEST_SKIP() << "wrote " << kDumpFile;
    }
    std::ifstream in(kDumpFile);
    // A missing file is reported with its path, instead of as a difference against empty text.
    ASSERT_TRUE(in) << kDumpFile;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(text, expected.str());
}

TEST_F(UIDumpTest, TheDumpReadsLayoutDrawCallsAndLayers) {
    const auto root = BuildWindow();
    const auto dump = uikit::Dump(*root);
    // Children are listed in the order they were made: Window is the first under the root, and the
    // picture, after the title and two rows, is number 3.
    const auto& window = dump["children"][0];
    EXPECT_EQ(window["path"], "UI Root/Window");
    EXPECT_EQ(window["layerName"], "Sivrel");
    const auto& panel = window["components"][0];
    EXPECT_EQ(panel["type"], "UIPanel");
    // The base region {0, 0, 600, 400} moved by the clip offset {0, 20}.
    EXPECT_EQ(panel["finalClipRegion"], nlohmann::ordered_json({0, 20, 600, 400}));
    ASSERT_EQ(panel["drawCalls"].size(), 3u);
    EXPECT_EQ(panel["drawCalls"][1]["widgetCount"], 2);
    EXPECT_EQ(panel["drawCalls"][1]["texture"], "List_tex");
    EXPECT_EQ(panel["drawCalls"][2]["texture"], "portrait");
    // The third draw call of the panel: 3000 + 2.
    EXPECT_EQ(panel["drawCalls"][2]["renderQueue"], 3002);
    const auto& picture = window["children"][3]["components"][0];
    EXPECT_EQ(picture["width"], 64);
    // The panel's depth counts in thousands and the widget's is added to it: 3 * 1000 + 4.
    EXPECT_EQ(picture["raycastDepth"], 3004);
    // Vertices appear only when they are asked for, as the comparison with the file does.
    EXPECT_FALSE(picture.contains("vertices"));
    EXPECT_EQ(dump["components"][0]["activeHeight"], 1920);
}

}  // namespace
}  // namespace uikittest
