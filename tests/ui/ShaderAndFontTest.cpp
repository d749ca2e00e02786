// UI shaders from content bundles and language fonts, over packed content
// and a started resource manager.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "content/ResManagerFixture.h"
#include "platform/graphics/Shader.h"
#include "platform/host/FontAsset.h"
#include "platform/lua/State.h"
#include "ui/LanguageConfig.h"
#include "ui/ShaderManager.h"
#include "ui/UICameraBindings.h"

namespace uitest {
namespace {

using FrameWork::LanguageConfig;
using FrameWork::ShaderManager;

// Checks two lookups that draw on packed content: shaders by name and fonts by language id. A
// shader name containing "ui/" is tried in the content bundles first, then among the host's
// shaders, and ends at a fixed fallback; the host records these steps, so the tests compare the
// path as well as the result. Fonts come from LanguageConfig, static state that has to be filled
// in order: an id is added first, then its type, path and style are set. The last test does the
// same from a Lua script.
std::string ShaderJson(const std::string& name) {
    return nlohmann::json{{"name", name}, {"queue", 3000}, {"lod", 100}, {"passes", 1}}.dump();
}

std::string DejaVu() {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class ShaderAndFontTest : public contenttest::ResManagerFixture {
protected:
    // The language records and the fonts cached with them are static, so they are cleared while
    // the host that supplied the fonts is still there.
    void TearDown() override {
        LanguageConfig::Clear();
        ResManagerFixture::TearDown();
    }
    // The package holds "ui/Foo" but not "ui/Bar", so the two names take different paths through
    // the lookup.
    void StartContent() {
        Start(StandardPackage(), {{"art/shader/uihotupdate/ui/Foo.shader", ShaderJson("ui/Foo")},
                                  {"art/font/jp.ttf", DejaVu()}});
    }
    // The lookups of the shader manager since the last call, as "where:name".
    std::vector<std::string> Lookups() {
        // Reading also clears the host's records, of other kinds too, so a call made just to
        // discard earlier lookups is enough before a new step.
        std::vector<std::string> out;
        for (const auto& r : Host().Records().OfKind("shader")) out.push_back(r.what + ":" + r.detail);
        Host().Records().Clear();
        return out;
    }
    using Lines = std::vector<std::string>;
};

TEST_F(ShaderAndFontTest, UIShadersComeFromBundlesOnceTheFacadeIsReady) {
    // Reading a shader makes it known to the host under its declared name, which is how Find
    // returns these same two objects later on.
    auto hostShader = host::Shader::Read("Unlit-X.shader", ShaderJson("Unlit/X"));
    auto hostUiBar = host::Shader::Read("Bar.shader", ShaderJson("ui/Bar"));
    Lookups();
    // An empty name ends the search before any lookup is made; the next name has no "ui/" in it
    // and goes straight to the host.
    EXPECT_EQ(ShaderManager::Find(""), nullptr);
    EXPECT_EQ(Lookups(), Lines{});
    EXPECT_EQ(ShaderManager::Find("Unlit/X"), hostShader);
    EXPECT_EQ(Lookups(), Lines{"host:Unlit/X"});

    // No facade yet, then a facade that has not finished: the fallback only.
    for (int step = 0; step < 2; ++step) {
        // Step 0 runs without a resource manager, step 1 with one marked unfinished. In both,
        // neither the bundle nor the name "ui/Foo" itself is looked up.
        auto shader = ShaderManager::Find("ui/Foo");
        ASSERT_TRUE(shader);
        EXPECT_EQ(shader->DeclaredName(), "Unlit/Transparent Colored");
        EXPECT_EQ(Lookups(), Lines{"host:Unlit/Transparent Colored"});
        if (step == 0) {
            StartContent();
            res->InitFinish = false;
            // Drops the records that starting the content left behind, so the second pass sees
            // only its own lookup.
            Lookups();
        }
    }
    res->InitFinish = true;
    auto foo = ShaderManager::Find("ui/Foo");
    ASSERT_TRUE(foo);
    // The bundle path is the folder, the full shader name and the extension: "ui/Foo" becomes
    // art/shader/uihotupdate/ui/Foo.shader. A hit there ends the search.
    EXPECT_EQ(foo->DeclaredName(), "ui/Foo");
    EXPECT_EQ(Lookups(), Lines{"asset:art/shader/uihotupdate/ui/Foo.shader"});
    EXPECT_EQ(ShaderManager::Find("ui/Bar"), hostUiBar);
    EXPECT_EQ(Lookups(), (Lines{"asset:art/shader/uihotupdate/ui/Bar.shader", "host:ui/Bar"}));
    // Here "ui/" stands in the middle of the name, and it still counts as a UI shader. Bundle and
    // host both miss, so the third lookup is the fallback.
    auto none = ShaderManager::Find("Hidden/ui/None 1");
    ASSERT_TRUE(none) << "never fails";
    EXPECT_EQ(none->DeclaredName(), "Unlit/Transparent Colored");
    EXPECT_EQ(Lookups(), (Lines{"asset:art/shader/uihotupdate/Hidden/ui/None 1.shader",
                                "host:Hidden/ui/None 1", "host:Unlit/Transparent Colored"}));
}

TEST_F(ShaderAndFontTest, LanguagesResolveTypesStylesAndCachedFonts) {
    StartContent();
    LanguageConfig::AddLanguage(1);
    LanguageConfig::AddLanguage(2);
    LanguageConfig::SetLanguageType(1, "English");
    LanguageConfig::SetLanguageType(2, "English");
    // Ids 1 and 2 share the type "English", and the one added first wins.
    EXPECT_EQ(LanguageConfig::GetIDFromLanguageType("English"), 1);
    EXPECT_EQ(LanguageConfig::GetIDFromLanguageType("Klingon"), -1);
    EXPECT_EQ(LanguageConfig::GetIDFromLanguageType("english"), -1) << "compared exactly";

    LanguageConfig::SetFontStyle(1, 2);
    // Adding id 1 again appends it to the id list, giving {1, 2, 1}, but replaces its record in
    // place, so there are still two records. The new record has lost its type and style, which is
    // why "English" now resolves to 2.
    LanguageConfig::AddLanguage(1);
    EXPECT_EQ(LanguageConfig::mIDs(), (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(LanguageConfig::GetFontStyle(1), host::FontStyle::Normal) << "the record is fresh";
    EXPECT_EQ(LanguageConfig::GetIDFromLanguageType("English"), 2);
    ASSERT_EQ(LanguageConfig::mLaguageDataMap().size(), 2u);
    EXPECT_EQ(LanguageConfig::mLaguageDataMap()[0].ID, 1) << "keeps its place";

    // Unknown ids: the setters ignore them, the style reads Normal.
    LanguageConfig::SetLanguageType(9, "X");
    LanguageConfig::SetFontPath(9, "art/font/jp.ttf");
    LanguageConfig::SetFontStyle(9, 1);
    EXPECT_EQ(LanguageConfig::mLaguageDataMap().size(), 2u);
    EXPECT_EQ(LanguageConfig::GetFontStyle(9), host::FontStyle::Normal);
    try {
        // Unlike the setters and the style, asking for the font of an unknown id throws, and the
        // message names the id.
        LanguageConfig::GetFontByLanguage(9);
        FAIL() << "a missing key raises";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("9"), std::string::npos);
    }

    auto builtin = LanguageConfig::GetFontByLanguage(1);
    ASSERT_TRUE(builtin);
    EXPECT_EQ(builtin, Host().GetBuiltinFont("Arial.ttf")) << "an empty path is the built-in font";

    // The failed lookup is cached as an empty font under id 2. Setting a valid path afterwards
    // therefore does not lead to a second attempt.
    LanguageConfig::SetFontPath(2, "art/font/missing.ttf");
    EXPECT_EQ(LanguageConfig::GetFontByLanguage(2), nullptr);
    LanguageConfig::SetFontPath(2, "art/font/jp.ttf");
    EXPECT_EQ(LanguageConfig::GetFontByLanguage(2), nullptr) << "the empty font stays cached";
    EXPECT_EQ(LanguageConfig::mLanguageFontMap().count(2), 1u);

    // Starts over with an id whose font was never asked for, so the same path that had no effect
    // for id 2 is now loaded.
    LanguageConfig::Clear();
    EXPECT_TRUE(LanguageConfig::mIDs().empty());
    LanguageConfig::AddLanguage(3);
    LanguageConfig::SetFontPath(3, "art/font/jp.ttf");
    auto jp = LanguageConfig::GetFontByLanguage(3);
    ASSERT_TRUE(jp);
    EXPECT_NE(jp, builtin);
    EXPECT_GT(jp->Tables().numGlyphs, 0);
    EXPECT_EQ(LanguageConfig::GetFontByLanguage(3), jp);
}

TEST_F(ShaderAndFontTest, ScriptsFillTheLanguagesAndReceiveFonts) {
    StartContent();
    luab::State lua;
    FrameWork::RegisterUICameraBindings(lua);
    // Both faulty calls go through pcall, so their errors come back as values: an id that was
    // never added, and a table where AddLanguage needs a number.
    auto out = lua.DoString(R"(
        local L = FrameWork.LanguageConfig
        L.AddLanguage(1); L.SetLanguageType(1, "English"); L.SetFontStyle(1, 1)
        L.AddLanguage(5); L.SetLanguageType(5, "Japanese"); L.SetFontPath(5, "art/font/jp.ttf")
        local ok, e = pcall(L.GetFontByLanguage, 9)
        local bad = select(2, pcall(L.AddLanguage, {}))
        return L.GetIDFromLanguageType("Japanese"), L.GetFontStyle(1), L.GetFontByLanguage(1).name,
               L.GetFontByLanguage(5) ~= nil, tostring(e), tostring(bad)
    )");
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0].AsInteger(), 5);
    // The font style crosses into Lua as its plain number, the same 1 that the script set.
    EXPECT_EQ(out[1].AsInteger(), 1);
    EXPECT_EQ(out[2].AsString(), Host().GetBuiltinFont("Arial.ttf")->Name()) << "the built-in font";
    EXPECT_TRUE(out[3].AsBool());
    EXPECT_NE(out[4].AsString().find("9"), std::string::npos) << out[4].AsString();
    EXPECT_NE(out[5].AsString().find("AddLanguage"), std::string::npos) << out[5].AsString();
}

}  // namespace
}  // namespace uitest
