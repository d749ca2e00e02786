// End to end: a story-map window template and the map's Lua classes from
// real bundles; the authoring step names the markers and paths, the window
// framework binds them to their classes with their parameter texts, and
// the scripts reveal a path and are called back when it is complete.
#include <memory>
#include <string>
#include <vector>

#include "content/ResManagerFixture.h"
#include "platform/host/Asset.h"
#include "platform/lua/Module.h"
#include "platform/lua/State.h"
#include "story/SectionInfo.h"
#include "story/SectionPath.h"
#include "story/SectionPathList.h"
#include "story/StoryBindings.h"
#include "story/StoryMapComponents.h"
#include "StoryMapFixture.h"
#include "WindowScripts.h"
#include "ui/UIPanelBase.h"
#include "ui/WidgetBase.h"

namespace storytest {
namespace {

// The map screen's classes, and what its scripts do with the map.
const std::string kClasses = RecordingClasses({"StoryMapWindow", "SectionInfoItem", "Item_SectionPath"}, R"(
-- The numbers the classes read from their texts.
function Parsed()
    local out = {}
    for _, b in ipairs(Bound) do
        if b.class == "SectionInfoItem" then out[#out + 1] = "s" .. b.args.sectionID end
        if b.class == "Item_SectionPath" then out[#out + 1] = b.args.fromID .. ">" .. b.args.toID end
    end
    return table.concat(out, " ")
end
function Misnamed(path)
    local ok = pcall(function() Map.Path(path):RefreshLua() end)
    return ok
end
function Reveal()
    local paths = Map.Paths()
    paths:GetSectionPaths()
    paths:SetActivePath(7, false)
    paths:FadeIn(7, function(self, param) Revealed = self.name .. " " .. param.to end, { name = "map" }, { to = 7 })
end
)");

// Builds on the resource fixture, because the window template and the scripts are loaded as assets
// here; from the story-map header it uses only the JSON builders.
class StoryMapWindowTest : public contenttest::ResManagerFixture {
protected:
    void SetUp() override {
        ResManagerFixture::SetUp();
        auto& registry = Host().Registry();
        registry.Register<FrameWork::UIBase>("UIBase");
        registry.Register<FrameWork::UIPanelBase>("UIPanelBase");
        registry.Register<FrameWork::WidgetBase>("WidgetBase");
        Lumara::RegisterStoryMapComponents(registry);
        // One well-formed path and two whose names cannot be parsed. All three stay in the tree,
        // so the binding step meets the bad ones too. The 0.5 s duration equals two frames of 0.25
        // s.
        nlohmann::json paths = {PathJson("3-7", 3, {{"SectionID", 7}, {"Duration", 0.5}}), PathJson("3_7", 1),
                                PathJson("3-", 1)};
        nlohmann::json tree = {{"name", "StoryMap"},
                               {"active", false},  // as window loaders make them
                               {"components",
                                {{{"type", "UIPanelBase"}},
                                 {{"type", "UIPanel"}},
                                 {{"type", "SectionInfoList"}},
                                 {{"type", "SectionPathList"}}}},
                               {"children",
                                {{{"name", "Sections"}, {"children", {MarkerJson("3"), MarkerJson("7")}}},
                                 {{"name", "Paths"}, {"children", paths}}}}};
        // The tree is stored as JSON text under the prefab's name, next to the script that defines
        // the classes.
        Start(StandardPackage(),
              {{"UI/StoryMap/StoryMap.prefab", tree.dump()}, {"Lua/StoryMap/storymap.lua.txt", kClasses}});
        lua = std::make_unique<luab::State>();
        OpenWindowScripts(*lua);
        Lumara::RegisterStoryBindings(*lua);
        luab::Module(*lua)
            .StaticClass("Map")
            .StaticMethod("Path",
                          [this](const std::string& name) {
                              // Reads root at the time of the call. The test body fills it, so
                              // scripts may use Map only after the template is instantiated.
                              return root->FindChild("Paths/" + name)->GetComponent<Lumara::SectionPath>();
                          })
            .StaticMethod("Paths", [this] { return root->GetComponent<Lumara::SectionPathList>(); });
    }
    void TearDown() override {
        // The window goes first, while its objects and the Lua state still exist. It is null when
        // the test stopped before finding it.
        if (window) window->Destroy();
        window.reset();
        root.reset();
        CloseWindowScripts();
        lua.reset();
        ResManagerFixture::TearDown();
    }
    std::vector<bool> Pieces() {
        std::vector<bool> on;
        for (const auto& piece : root->FindChild("Paths/3-7")->transform().Children())
            on.push_back(piece->ActiveSelf());
        return on;
    }

    std::unique_ptr<luab::State> lua;
    host::ObjectPtr root;
    std::shared_ptr<FrameWork::UIPanelBase> window;
};

TEST_F(StoryMapWindowTest, AnAuthoredMapBindsItsMarkersAndPathsAndTheScriptsRevealAPath) {
    auto script = res->Load<host::TextAsset>("Lua/StoryMap/storymap.lua.txt");
    ASSERT_TRUE(script);
    // Defines Misnamed, Parsed and Reveal, which the later steps call.
    lua->DoString(script->Text());
    auto tmpl = res->Load<host::TemplateAsset>("UI/StoryMap/StoryMap.prefab");
    ASSERT_TRUE(tmpl);
    root = Host().Instantiate(*tmpl);
    window = root->GetComponent<FrameWork::UIPanelBase>();
    ASSERT_TRUE(window);

    // The authoring step.
    for (const char* marker : {"Sections/3", "Sections/7"})
        root->FindChild(marker)->GetComponent<Lumara::SectionInfo>()->InjectFromName();
    // Writes the path's class name and parameter text into its widget. Like the marker calls
    // above, it must come before the window is created, because binding works from those texts.
    lua->DoString("Map.Path('3-7'):RefreshLua()");
    // Misnamed passes on pcall's status, so false means that RefreshLua raised an error.
    EXPECT_FALSE(lua->DoString("return Misnamed('3_7')").at(0).AsBool());
    EXPECT_FALSE(lua->DoString("return Misnamed('3-')").at(0).AsBool());
    // A failed injection must not spoil an earlier good one: the marker took id 7 above, and after
    // this attempt it still has to bind as {sectionID = 7}.
    root->FindChild("Sections/7")->SetName("x");
    EXPECT_THROW(root->FindChild("Sections/x")->GetComponent<Lumara::SectionInfo>()->InjectFromName(),
                 std::invalid_argument);
    root->FindChild("Sections/x")->SetName("7");

    // The empty value is the window's argument and appears as nil in the text "StoryMapWindow nil"
    // below.
    window->Create(0, "StoryMap", "StoryMapWindow", luab::Value());
    window->InitDepthInfo();
    window->Show();
    Frame();

    const std::string texts = lua->DoString("return BoundTexts()").at(0).AsString();
    for (const char* expected : {"StoryMapWindow nil", "SectionInfoItem {sectionID = 3}",
                                 "SectionInfoItem {sectionID = 7}", "Item_SectionPath {fromID=3,toID=7}"})
        EXPECT_NE(texts.find(expected), std::string::npos) << expected << " in\n" << texts;
    // The classes got these numbers out of their parameter texts. Since the whole string is
    // compared, it also rules out a further marker or path and fixes the order.
    EXPECT_EQ(lua->DoString("return Parsed()").at(0).AsString(), "s3 s7 3>7");
    // The misnamed paths stay unbound.
    EXPECT_EQ(texts.find("fromID=3,toID=0"), std::string::npos);

    // Reveal calls GetSectionPaths first, since the list finds nothing by id before that. It then
    // hides path 7 and fades it in, so piece 0 shows at once.
    lua->DoString("Reveal()");
    EXPECT_EQ(Pieces(), (std::vector<bool>{true, false, false}));
    // Two frames make 0.5 s, one duration, and so one more piece.
    driver->PumpFrames(2, 0.25);
    EXPECT_EQ(Pieces(), (std::vector<bool>{true, true, false}));
    driver->PumpFrames(2, 0.25);
    EXPECT_EQ(Pieces(), (std::vector<bool>{true, true, true}));
    // All pieces are visible at 1 s, but the last one also gets its full duration, so the callback
    // is due only at 1.5 s.
    EXPECT_TRUE(lua->DoString("return Revealed == nil").at(0).AsBool());
    driver->PumpFrames(2, 0.25);
    // The word comes from the target table and the number from the parameter table, so both
    // reached the callback.
    EXPECT_EQ(lua->DoString("return Revealed").at(0).AsString(), "map 7");
}

}  // namespace
}  // namespace storytest
