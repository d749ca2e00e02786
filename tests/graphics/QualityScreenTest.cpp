// Quality settings and the screen: values that land, values refused, and
// what scripts reach of them, of the layers and of cameras.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/graphics/Camera.h"
#include "platform/graphics/GraphicsBindings.h"
#include "platform/graphics/QualitySettings.h"
#include "platform/graphics/Screen.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/ScriptError.h"
#include "platform/lua/State.h"
#include "support/HostDriver.h"

namespace {

using host::QualitySettings;
using host::Screen;

// The values set first are all legal and, for level and tier, differ from the starting 2 and 3
// seen in the other tests. A refused setter that fell back to a default would therefore show up in
// the final comparison, as would one that wrote first and checked later.
TEST(QualityScreenTest, BadValuesAreRefusedAndChangeNothing) {
    testsupport::HostDriver d("quality-bad");
    // The level comes before the texture limit because a level brings its own limit; in the
    // opposite order the 1 set below would be overwritten.
    QualitySettings::SetQualityLevel(1);
    QualitySettings::SetGraphicsTier(2);
    QualitySettings::SetShadowDistance(40);
    QualitySettings::SetVSyncCount(0);
    QualitySettings::SetMasterTextureLimit(1);
    Screen::SetResolution(720, 1280, true);
    // Reads all eight values into one JSON array, so a single comparison covers them and a failure
    // prints both states in full.
    const auto settings = [] {
        return nlohmann::json{QualitySettings::GetQualityLevel(),
                              QualitySettings::GraphicsTier(),
                              QualitySettings::ShadowDistance(),
                              QualitySettings::VSyncCount(),
                              QualitySettings::MasterTextureLimit(),
                              Screen::Width(),
                              Screen::Height(),
                              Screen::FullScreen()};
    };
    const nlohmann::json before = settings();
    struct Case {
        const char* what;
        std::function<void()> set;
        // A fragment that must occur in the exception's text, not the whole text.
        const char* message;
    };
    // NaN fails every ordered comparison, so a range check of the form "distance < 0" would let it
    // through. That is why it has a case of its own next to -1.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Levels run from 0 to 2 and tiers from 1 to 3, so 3, -1, 0 and 4 each lie one step outside.
    // The two resolution cases have one bad side each, so both sides must be checked.
    const Case cases[] = {
        {"level 3 of three", [] { QualitySettings::SetQualityLevel(3); },
         "quality level to 3: the levels are 0 to 2"},
        {"level -1", [] { QualitySettings::SetQualityLevel(-1); }, "quality level"},
        {"tier 0", [] { QualitySettings::SetGraphicsTier(0); }, "graphics tier to 0: the tiers are 1 to 3"},
        {"tier 4", [] { QualitySettings::SetGraphicsTier(4); }, "graphics tier"},
        {"negative shadow distance", [] { QualitySettings::SetShadowDistance(-1); }, "shadow distance"},
        {"shadow distance NaN", [nan] { QualitySettings::SetShadowDistance(nan); }, "shadow distance"},
        {"vertical sync 5", [] { QualitySettings::SetVSyncCount(5); }, "vertical sync count"},
        {"texture limit -1", [] { QualitySettings::SetMasterTextureLimit(-1); }, "texture limit"},
        {"width 0", [] { Screen::SetResolution(0, 1920, true); }, "resolution to 0x1920"},
        {"height -1", [] { Screen::SetResolution(1080, -1, false); }, "resolution to 1080x-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.set();
            // Reached only if the setter returned. The failure is recorded without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const std::out_of_range& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Compared once after all the cases: it tells that something changed, while the trace above
    // names only cases whose exception was wrong.
    EXPECT_EQ(settings(), before);
}

TEST(QualityScreenTest, ChangesLandAndAreRecorded) {
    testsupport::HostDriver d("quality-good");
    auto& records = d.Host().Records();
    EXPECT_EQ(QualitySettings::Names(), (std::vector<std::string>{"Low", "Medium", "High"}));
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);

    // Set to 1 so that the 0 expected after the level change can only have come from the level
    // itself.
    QualitySettings::SetMasterTextureLimit(1);
    QualitySettings::SetQualityLevel(0);
    EXPECT_EQ(d.Host().App().qualityLevel, 0);
    EXPECT_EQ(QualitySettings::MasterTextureLimit(), 0) << "a level brings its own texture limit";
    EXPECT_TRUE(records.Has("quality", "level"));

    Screen::SetResolution(1080, 1920, true);
    EXPECT_EQ(Screen::Width(), 1080);
    EXPECT_EQ(Screen::Height(), 1920);
    Screen::SetResolution(600, 1024, false);
    EXPECT_EQ(d.Host().App().screenWidth, 600);
    EXPECT_FALSE(Screen::FullScreen());
    const auto resolutions = records.OfKind("screen");
    // An assertion rather than an expectation, since the next lines index both entries.
    ASSERT_EQ(resolutions.size(), 2u);
    EXPECT_EQ(resolutions[0].detail, "1080x1920 fullscreen");
    EXPECT_EQ(resolutions[1].detail, "600x1024 windowed");

    // The camera's pixels follow the screen.
    auto camera = d.Host().CreateObject("Cam")->AddComponent<host::Camera>();
    // The camera has no target texture, so its width is that of the latest resolution, 600, and
    // not the earlier 1080.
    EXPECT_EQ(camera->PixelWidth(), 600);

    Screen::SetOrientation(host::ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(d.Host().App().orientation, host::ScreenOrientation::LandscapeLeft);
    EXPECT_THROW(Screen::SetOrientation(static_cast<host::ScreenOrientation>(9)), std::out_of_range);
    EXPECT_EQ(Screen::Orientation(), host::ScreenOrientation::LandscapeLeft);
}

TEST(QualityScreenTest, ThePlatformNumberIsTheRunnersSetting) {
    {
        // The block ends this driver before the second one is built, so the two runs don't
        // overlap.
        testsupport::HostDriver d("platform-default");
        EXPECT_NE(Screen::Platform(), 0) << "a device by default, not the authoring desktop";
    }
    auto settings = testsupport::HostDriver::DefaultSettings(testsupport::MakeTempDir("platform"));
    // The platform has to be in the settings before the driver is constructed from them.
    settings.device.platform = 0;
    testsupport::HostDriver d(settings);
    EXPECT_EQ(Screen::Platform(), 0);
}

// Gives each script test a host and a Lua state with the bindings in it. The driver is declared
// before the state, so it is built first and destroyed last, and the state never outlives the host
// its bindings reach.
class GraphicsScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both sets of bindings are registered before the state is started; a test body then finds
        // the "host" table ready.
        luab::RegisterHostBindings(state);
        host::RegisterGraphicsBindings(state);
        state.Start();
    }
    testsupport::HostDriver d{"graphics-script"};
    luab::State state;
};

TEST_F(GraphicsScriptTest, ScriptsReachLayersQualityScreenAndCameras) {
    // With the script's rect, the view starts at 0.125 * 1440 = 180 and is 0.75 * 1440 = 1080
    // wide, so its middle is 180 + 540 = 720. That is the x the script passes to
    // ScreenToWorldPoint.
    d.Host().App().screenWidth = 1440;
    auto object = d.Host().CreateObject("Main Camera");
    object->SetTag("MainCamera");
    auto camera = object->AddComponent<host::Camera>();
    // The order inside the script matters: pixelWidth is read before SetResolution, while the
    // screen is still 1440 wide. Read afterwards it would be 0.75 * 1080 = 810. The screen's width
    // is read in the return statement, after the change.
    auto r = state.DoString(R"(
        local cam = host.Camera.main
        cam.orthographic = true
        cam.orthographicSize = 1
        cam.nearClipPlane = -10
        cam.farClipPlane = 10
        cam.rect = Vector4(0.125, 0, 0.75, 1)
        local world = cam:ScreenToWorldPoint(Vector3(720, 960, 0))
        local screen = cam:WorldToScreenPoint(Vector3(0, 0, 0))
        local pixelWidth = cam.pixelWidth
        host.Screen.SetResolution(1080, 1920, true)
        return host.LayerMask.NameToLayer("Sivrel"), host.LayerMask.LayerToName(9),
               host.LayerMask.GetMask({"Sivrel", "Transparent"}), host.Camera.allCamerasCount,
               math.abs(world.x) + math.abs(world.y) + math.abs(world.z), screen.x, pixelWidth,
               host.Screen.width, host.QualitySettings.names[1]
    )");
    ASSERT_EQ(r.size(), 9u);
    EXPECT_EQ(r[0].AsInteger(), 8);
    EXPECT_EQ(r[1].AsString(), "Sivrel_NoEvent");
    // A mask has one bit per layer: 256 for layer 8 plus 1024 for layer 10.
    EXPECT_EQ(r[2].AsInteger(), (1 << 8) | (1 << 10));
    EXPECT_EQ(r[3].AsInteger(), 1);
    // The three absolute values are summed in the script, so one small number proves that the
    // centre of the view maps to the world's origin on every axis.
    EXPECT_LT(r[4].AsNumber(), 1e-4);
    EXPECT_NEAR(r[5].AsNumber(), 720, 1e-3);
    EXPECT_EQ(r[6].AsInteger(), 1080);
    EXPECT_EQ(r[7].AsInteger(), 1080);
    // Lua lists start at 1, so index 1 is the first name, which is index 0 in C++.
    EXPECT_EQ(r[8].AsString(), "Low");
    EXPECT_TRUE(camera->orthographic);

    // A refused value is a script error with the reason, and nothing changes.
    for (const char* code :
         {"host.QualitySettings.SetQualityLevel(3)", "host.QualitySettings.graphicsTier = 7",
          "host.LayerMask.LayerToName(32)", "host.Screen.SetResolution(0, 0, true)"}) {
        SCOPED_TRACE(code);
        try {
            state.DoString(code);
            ADD_FAILURE() << "accepted";
        } catch (const luab::ScriptError& e) {
            EXPECT_NE(std::string(e.what()).find("Failed to"), std::string::npos) << e.what();
        }
    }
    // The script above never touched level or tier, so these are still the starting values; 1080
    // is the width it did set.
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    EXPECT_EQ(QualitySettings::GraphicsTier(), 3);
    EXPECT_EQ(Screen::Width(), 1080);
}

}  // namespace
