/*
 * Checks sprite drawing from the atlas rectangle to the finished quad, and the reading and
 * validation of atlases. The sprite tests share a fixture with one small atlas and mostly call the
 * fill step directly, comparing positions and UVs with values worked out by hand. The atlas tests
 * need no running host: they add entries or parse JSON text against an in-memory texture. The last
 * test joins both halves, going from files on disk through a template to the geometry a frame
 * produces.
 */
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/ImageEncoder.h"
#include "support/BundleBuilder.h"
#include "uikit/UikitFixture.h"

namespace uikittest {
namespace {

using uikit::FillDirection;
using uikit::Flip;
using uikit::SpriteType;
using uikit::UISprite;
using uikit::UISpriteAtlas;

// Holds the three buffers in the order OnFill takes them. The same index in each describes one
// vertex.
struct Fill {
    std::vector<glm::vec3> verts;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec4> cols;
};

class UISpriteTest : public UikitFixture {
protected:
    void SetUp() override {
        // The entry starts at x 32, y 64 and is 16 x 8 in a 128 x 128 texture. Entries count y
        // from the top and UVs from the bottom, so u runs from 32/128 = 0.25 to 48/128 = 0.375,
        // and v from 1 - 72/128 = 0.4375 to 1 - 64/128 = 0.5. The UVs expected below rest on these
        // numbers.
        atlas = Atlas("A", 128, 128, {SpriteData("s", 32, 64, 16, 8)});
        sprite = Sprite("S", nullptr, atlas, "s");
        sprite->SetDimensions(16, 8);
    }
    // Calls the fill step directly, so a changed property can be checked without running a frame.
    // The buffers start empty on each call, so the sizes count this one fill alone.
    Fill Filled() {
        Fill f;
        sprite->OnFill(f.verts, f.uvs, f.cols);
        return f;
    }
    std::shared_ptr<UISpriteAtlas> atlas;
    std::shared_ptr<UISprite> sprite;
};

TEST_F(UISpriteTest, TheQuadTakesTheAtlasRectangleInVertexOrder) {
    struct Case {
        const char* what;
        Flip flip;
        SpriteType type;
        FillDirection direction;
        float amount;
        bool invert;
        std::vector<glm::vec2> verts;
        std::vector<glm::vec2> uvs;
    };
    // Vertices go bottom left, top left, top right, bottom right around a centred pivot. A flip
    // swaps UVs and leaves the positions alone. A partial fill cuts both by the same share: a
    // quarter of the height 8 ends at -4 + 2 = -2, and v ends at 0.4375 + 0.0625 / 4 = 0.453125.
    // Inverting keeps the opposite side, and an amount of 0 gives no vertices at all.
    const Case cases[] = {
        {"simple",
         Flip::Nothing,
         SpriteType::Simple,
         FillDirection::Horizontal,
         1,
         false,
         {{-8, -4}, {-8, 4}, {8, 4}, {8, -4}},
         {{0.25f, 0.4375f}, {0.25f, 0.5f}, {0.375f, 0.5f}, {0.375f, 0.4375f}}},
        {"flipped horizontally",
         Flip::Horizontally,
         SpriteType::Simple,
         FillDirection::Horizontal,
         1,
         false,
         {{-8, -4}, {-8, 4}, {8, 4}, {8, -4}},
         {{0.375f, 0.4375f}, {0.375f, 0.5f}, {0.25f, 0.5f}, {0.25f, 0.4375f}}},
        {"flipped both ways",
         Flip::Both,
         SpriteType::Simple,
         FillDirection::Horizontal,
         1,
         false,
         {{-8, -4}, {-8, 4}, {8, 4}, {8, -4}},
         {{0.375f, 0.5f}, {0.375f, 0.4375f}, {0.25f, 0.4375f}, {0.25f, 0.5f}}},
        {"filled half, horizontally",
         Flip::Nothing,
         SpriteType::Filled,
         FillDirection::Horizontal,
         0.5f,
         false,
         {{-8, -4}, {-8, 4}, {0, 4}, {0, -4}},
         {{0.25f, 0.4375f}, {0.25f, 0.5f}, {0.3125f, 0.5f}, {0.3125f, 0.4375f}}},
        {"filled half, inverted",
         Flip::Nothing,
         SpriteType::Filled,
         FillDirection::Horizontal,
         0.5f,
         true,
         {{0, -4}, {0, 4}, {8, 4}, {8, -4}},
         {{0.3125f, 0.4375f}, {0.3125f, 0.5f}, {0.375f, 0.5f}, {0.375f, 0.4375f}}},
        {"filled a quarter, vertically",
         Flip::Nothing,
         SpriteType::Filled,
         FillDirection::Vertical,
         0.25f,
         false,
         {{-8, -4}, {-8, -2}, {8, -2}, {8, -4}},
         {{0.25f, 0.4375f}, {0.25f, 0.453125f}, {0.375f, 0.453125f}, {0.375f, 0.4375f}}},
        {"filled nothing", Flip::Nothing, SpriteType::Filled, FillDirection::Horizontal, 0, false, {}, {}},
    };
    // One sprite serves all cases, so each case sets all five properties; one left out would carry
    // over from the case before.
    for (const auto& c : cases) {
        sprite->SetFlip(c.flip);
        sprite->SetType(c.type);
        sprite->SetFillDirection(c.direction);
        sprite->SetFillAmount(c.amount);
        sprite->SetInvert(c.invert);
        const Fill f = Filled();
        // The sizes are asserted, not just expected, because the loop below indexes the filled
        // buffers by the expected count.
        ASSERT_EQ(f.verts.size(), c.verts.size()) << c.what;
        ASSERT_EQ(f.uvs.size(), c.uvs.size()) << c.what;
        ASSERT_EQ(f.cols.size(), c.verts.size()) << c.what;
        for (size_t i = 0; i < c.verts.size(); ++i) {
            EXPECT_EQ(glm::vec2(f.verts[i]), c.verts[i]) << c.what << " vertex " << i;
            EXPECT_FLOAT_EQ(f.uvs[i].x, c.uvs[i].x) << c.what << " uv " << i;
            EXPECT_FLOAT_EQ(f.uvs[i].y, c.uvs[i].y) << c.what << " uv " << i;
        }
    }
}

// A sprite drawn turned takes its corners in another order through the
// overridable UV step.
class TurnedSprite : public UISprite {
protected:
    // The rectangle is packed as left, bottom, right, top. This order starts at the top left and
    // goes on clockwise, while the vertices start at the bottom left, which turns the picture by a
    // quarter. An override has to append one UV for each of the four vertices.
    void AddSimpleUVs(std::vector<glm::vec2>& uvs, const glm::vec4& uv) const override {
        uvs.insert(uvs.end(), {{uv.x, uv.w}, {uv.z, uv.w}, {uv.z, uv.y}, {uv.x, uv.y}});
    }
};

TEST_F(UISpriteTest, TheSimpleUVStepCanBeReplaced) {
    auto turned = Add<TurnedSprite>("T");
    turned->SetAtlas(atlas);
    turned->SetSpriteName("s");
    // No dimensions are set because only the UVs are compared, and those come from the atlas
    // entry.
    Fill f;
    turned->OnFill(f.verts, f.uvs, f.cols);
    ASSERT_EQ(f.uvs.size(), 4u);
    EXPECT_EQ(f.uvs[0], glm::vec2(0.25f, 0.5f));
    EXPECT_EQ(f.uvs[3], glm::vec2(0.25f, 0.4375f));
}

TEST_F(UISpriteTest, BadFlipsAndTypesAreRefusedAndFillAmountsClamped) {
    // A flip other than Nothing is set first, so the check further down can tell a kept value from
    // one reset to Nothing.
    sprite->SetFlip(Flip::Vertically);
    EXPECT_THROW(sprite->SetFlip(4), std::invalid_argument);
    EXPECT_THROW(sprite->SetFlip(-1), std::invalid_argument);
    EXPECT_THROW(sprite->SetType(static_cast<SpriteType>(1)), std::invalid_argument);
    EXPECT_EQ(sprite->GetFlip(), Flip::Vertically);
    EXPECT_EQ(sprite->Type(), SpriteType::Simple);
    // NaN needs its own row because it compares false with both bounds and would pass through a
    // plain clamp; it has to end as 0.
    const std::pair<float, float> amounts[] = {{1.5f, 1}, {-0.2f, 0}, {0.3f, 0.3f}, {NAN, 0}};
    for (auto [given, kept] : amounts) {
        sprite->SetFillAmount(given);
        EXPECT_FLOAT_EQ(sprite->FillAmount(), kept) << given;
    }
}

TEST_F(UISpriteTest, AnUnknownSpriteDrawsNothingWithOneWarning) {
    // Earlier messages are dropped so that the count below covers only the missing name.
    d.ClearLogs();
    sprite->SetSpriteName("missing");
    EXPECT_TRUE(Filled().verts.empty());
    EXPECT_TRUE(Filled().verts.empty());
    // Two direct fills and two frames must together log a single warning, so a wrong name does not
    // flood the log while the sprite stays on screen.
    Frame(2);
    EXPECT_EQ(d.CountLogs(host::LogType::Warning), 1u);
    EXPECT_TRUE(d.LogContains("missing"));
    sprite->SetSpriteName("s");
    EXPECT_EQ(Filled().verts.size(), 4u);
}

TEST_F(UISpriteTest, PixelPerfectSizeIsTheSpritesPixels) {
    // Padding counts towards the pixel size: 20 + 2 = 22 wide and 10 + 3 = 13 high. The position
    // is rounded to whole units as well, 1.4 to 1 and 2.6 to 3.
    auto padded = SpriteData("padded", 0, 0, 20, 10);
    padded.paddingLeft = 2;
    padded.paddingTop = 3;
    atlas->AddSprite(padded);
    sprite->SetSpriteName("padded");
    sprite->transform().localPosition = {1.4f, 2.6f, 0};
    sprite->MakePixelPerfect();
    EXPECT_EQ(sprite->Width(), 22);
    EXPECT_EQ(sprite->Height(), 13);
    EXPECT_EQ(sprite->transform().localPosition, glm::vec3(1, 3, 0));
    // The padding stays outside what is drawn.
    sprite->SetPivot(uikit::Pivot::BottomLeft);
    // With the pivot at the bottom left the widget spans 0 to 22 and 0 to 13. The left padding
    // moves the left edge to 2, and the top padding lowers the top edge to 13 - 3 = 10.
    EXPECT_EQ(sprite->DrawingDimensions(), glm::vec4(2, 0, 22, 10));
}

TEST(UISpriteAtlasTest, SpritesOutsideTheTextureOrOfNegativeSizeAreRefused) {
    auto texture = std::make_shared<host::Texture>(64, 32);
    UISpriteAtlas atlas("A", texture);
    auto data = [](int x, int y, int w, int h) {
        uikit::UISpriteData s;
        s.name = "s";
        s.x = x;
        s.y = y;
        s.width = w;
        s.height = h;
        return s;
    };
    // The first two overrun the right and bottom edges, 60 + 8 = 68 over 64 and 30 + 8 = 38 over
    // 32. In the last, x + width exceeds the largest 32-bit int, so a bounds check that adds in
    // int could wrap to a negative number and let it through.
    const uikit::UISpriteData bad[] = {data(60, 0, 8, 8), data(0, 30, 8, 8), data(-1, 0, 8, 8),
                                       data(0, 0, -4, 8), data(0, 0, 8, -1), data(2147483000, 0, 2000, 1)};
    for (const auto& s : bad) EXPECT_THROW(atlas.AddSprite(s), std::invalid_argument) << s.x << "," << s.y;
    EXPECT_TRUE(atlas.Sprites().empty());
    // 56 + 8 = 64 and 24 + 8 = 32 touch the edges exactly, which is still inside.
    atlas.AddSprite(data(56, 24, 8, 8));
    EXPECT_THROW(atlas.AddSprite(data(0, 0, 1, 1)), std::invalid_argument);  // the name again
    EXPECT_EQ(atlas.Sprites().size(), 1u);
}

TEST(UISpriteAtlasTest, AMalformedDescriptionFailsNamingTheEntryAndTheSprite) {
    auto texture = std::make_shared<host::Texture>(64, 64);
    // The loader knows one path and answers null for others, which is how the case with
    // ui/none.png gets its missing texture.
    host::AssetLoader siblings = [&](const std::string& path,
                                     host::AssetKind) -> std::shared_ptr<host::Asset> {
        return path == "ui/a.png" ? texture : nullptr;
    };
    const std::pair<const char*, const char*> cases[] = {
        {"[1, 2]", "no JSON object"},
        {"{\"texture\": \"ui/a.png\"}", "\"sprites\" is no array"},
        {"{\"sprites\": []}", "names no texture"},
        {"{\"texture\": \"ui/none.png\", \"sprites\": []}", "no texture 'ui/none.png'"},
        {"{\"texture\": \"ui/a.png\", \"sprites\": [{\"name\": \"ok\", \"width\": 8, \"height\": 8}, "
         "{\"name\": \"far\", \"x\": 60, \"width\": 8, \"height\": 8}]}",
         "sprite 1 ('far')"},
        {"{\"texture\": \"ui/a.png\", \"sprites\": [{\"x\": 1}]}", "sprite 0: it has no name"},
        {"{\"texture\": \"ui/a.png\", \"sprites\": [{\"name\": \"n\", \"width\": 1.5}]}", "sprite 0 ('n')"},
        {"{\"texture\": \"ui/a.png\", \"sprites\": [{\"name\": \"n\", \"width\": 99999999999}]}",
         "sprite 0 ('n')"},
        {"{\"texture\": \"ui/a.png\", \"pixelSize\": 0, \"sprites\": []}", "pixelSize"},
        {"not json", "no JSON"},
    };
    // Each error must name the atlas path as well as the detail. AddSprite throws
    // invalid_argument, which is no runtime_error, so Read has to report a bad rectangle as its
    // own error for this catch to see it. Entries are counted from 0, which makes 'far' sprite 1.
    for (const auto& [text, fragment] : cases) {
        try {
            UISpriteAtlas::Read("ui/a.asset", std::string(text), siblings);
            ADD_FAILURE() << "read " << text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("Failed to load atlas 'ui/a.asset'"), std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
        }
    }
    auto atlas = UISpriteAtlas::Read(
        "ui/a.asset",
        std::string(
            R"({"texture": "ui/a.png", "sprites": [{"name": "b", "x": 8, "y": 4, "width": 16, "height": 8,
                        "borderLeft": 2, "paddingRight": 1}]})"),
        siblings);
    ASSERT_TRUE(atlas->GetSprite("b"));
    EXPECT_EQ(atlas->GetSprite("b")->borderLeft, 2);
    EXPECT_EQ(atlas->GetSprite("b")->paddingRight, 1);
    // The JSON gives no name; the expected one is the path without its folder and extension.
    EXPECT_EQ(atlas->Name(), "a");
}

TEST_F(UISpriteTest, ATemplateSpriteReadsItsAtlasFromTheDataAsset) {
    const std::string builtin = d.DeviceFolder() + "/builtin/ui";
    std::filesystem::create_directories(builtin);
    // Only the size of the picture matters here, since the UVs are fractions of 128; its pixels
    // are not checked.
    host::Texture picture(128, 128, host::TextureFormat::RGBA32, false);
    const auto png = host::ImageEncoder::EncodeToPNG(picture);
    testsupport::WriteFile(builtin + "/atlas.png", std::string(png.begin(), png.end()));
    testsupport::WriteFile(builtin + "/atlas.asset",
                           R"({"texture": "ui/atlas.png", "sprites": [{"name": "s", "x": 32, "y": 64,
                               "width": 16, "height": 8}]})");
    // Both files must be written by now, because building the tree loads the atlas by its path.
    // The flip arrives as a plain number, and 1 is Horizontally.
    auto window = d.Host().InstantiateTree({{"name", "Window"},
                                            {"components", {{{"type", "UIPanel"}}}},
                                            {"children",
                                             {{{"name", "Icon"},
                                               {"components",
                                                {{{"type", "UISprite"},
                                                  {"atlas", "ui/atlas.asset"},
                                                  {"spriteName", "s"},
                                                  {"width", 16},
                                                  {"height", 8},
                                                  {"flip", 1}}}}}}}});
    auto icon = window->FindChild("Icon")->GetComponent<UISprite>();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->Atlas()->TextureSize(), glm::ivec2(128, 128));
    EXPECT_EQ(icon->GetFlip(), Flip::Horizontally);
    // The geometry is read only after a frame has run. The flip puts the right edge first, so the
    // first u is 48/128 = 0.375 instead of 0.25.
    Frame();
    ASSERT_EQ(icon->Geometry().uvs.size(), 4u);
    EXPECT_FLOAT_EQ(icon->Geometry().uvs[0].x, 0.375f);
    // A clone shares the atlas.
    auto copy = d.Host().Instantiate(*window);
    EXPECT_EQ(copy->FindChild("Icon")->GetComponent<UISprite>()->Atlas(), icon->Atlas());
    // A bad flip in a template fails the build.
    EXPECT_THROW(
        d.Host().InstantiateTree({{"name", "Bad"}, {"components", {{{"type", "UISprite"}, {"flip", 7}}}}}),
        std::invalid_argument);
}

}  // namespace
}  // namespace uikittest
