// The story map's markers and paths as the map's scripts drive them through
// real LuaJIT: the registry of markers, test objects, focus switching, the
// piece-by-piece reveal of a path on the host clock and the lists by id.
#include <memory>
#include <string>
#include <vector>

#include "StoryMapFixture.h"
#include "platform/lua/Module.h"
#include "story/SectionInfo.h"
#include "story/SectionInfoList.h"
#include "story/SectionPath.h"
#include "story/SectionPathList.h"

namespace storytest {
namespace {

using Lumara::SectionInfo;
using Lumara::SectionInfoList;
using Lumara::SectionPath;
using Lumara::SectionPathList;

// Adds a Lua log of finished reveals and a Lua class Map, through which scripts reach the objects
// of the one map that BuildMap made.
class StoryMapTest : public StoryMapFixture {
protected:
    void SetUp() override {
        StoryMapFixture::SetUp();
        // Each entry joins a field of both callback arguments, as in "map:1", so one string shows
        // that target and parameter arrived, and in which order.
        lua->DoString(R"(
            Calls = {}
            function OnRevealed(target, param) Calls[#Calls + 1] = target.name .. ":" .. param.n end
        )");
    }
    // The map: markers 3 and 7 (7 inactive), paths 3-7 (three pieces) and
    // 7-9, a test object template and the lists on the root.
    host::ObjectPtr BuildMap() {
        // A path's SectionID is set apart from its name. Here it equals the second number, so the
        // list finds path 3-7 under 7 and path 7-9 under 9.
        auto root =
            Build({{"name", "Map"},
                   {"components",
                    {{{"type", "SectionInfoList"}, {"TestObject", "Tmpl"}}, {{"type", "SectionPathList"}}}},
                   {"children",
                    {{{"name", "Tmpl"}, {"position", {5, 6, 0}}, {"children", {{{"name", "Flag"}}}}},
                     MarkerJson("3"),
                     MarkerJson("7", false),
                     {{"name", "Paths"},
                      {"children",
                       {PathJson("3-7", 3, {{"SectionID", 7}}), PathJson("7-9", 2, {{"SectionID", 9}})}}}}}});
        // The bound functions capture the fixture and read this member when called, so it must be
        // set before a script uses Map.
        map = root;
        luab::Module(*lua)
            .StaticClass("Map")
            .StaticMethod("Object",
                          [this](const std::string& path) {
                              auto* found = map->FindChild(path);
                              // FindChild gives a raw pointer; Lua is handed a shared one, or null
                              // when the path finds nothing.
                              return found ? found->shared_from_this() : nullptr;
                          })
            .StaticMethod("Info", [this](const std::string& path) { return At<SectionInfo>(map, path); })
            .StaticMethod("Path", [this](const std::string& path) { return At<SectionPath>(map, path); })
            .StaticMethod("Infos", [this] { return At<SectionInfoList>(map, ""); })
            .StaticMethod("Paths", [this] { return At<SectionPathList>(map, ""); });
        return root;
    }
    // Reads each piece's own flag in child order, whatever the state of its parents. The path must
    // exist in the map.
    std::vector<bool> Pieces(const std::string& path) {
        std::vector<bool> on;
        for (const auto& piece : map->FindChild(path)->transform().Children())
            on.push_back(piece->ActiveSelf());
        return on;
    }
    int CallCount() { return static_cast<int>(Eval("#Calls").AsInteger()); }

    host::ObjectPtr map;
};

// Runs good and bad names through both parsers. A rejected name must throw and leave the ids, the
// class name and the parameter text as they were.
TEST_F(StoryMapTest, NamesGiveIdsAndWidgetBindingsAndBadNamesChangeNothing) {
    struct Case {
        std::string name;
        bool marker;
        bool ok;
        std::string param;
    };
    // The same name can be right for one kind and wrong for the other: 3-7 is a path but no
    // marker, 3 a marker but no path. 99999999999 has only digits but does not fit a 32-bit int.
    // The marker text has spaces round its equals sign and the path text has none, and the
    // comparison is exact.
    const Case cases[] = {
        {"3", true, true, "{sectionID = 3}"},
        {"120", true, true, "{sectionID = 120}"},
        {"x", true, false, ""},
        {"", true, false, ""},
        {"-3", true, false, ""},
        {"3-7", true, false, ""},
        {"99999999999", true, false, ""},
        {"3-7", false, true, "{fromID=3,toID=7}"},
        {"12-140", false, true, "{fromID=12,toID=140}"},
        {"3_7", false, false, ""},
        {"3-", false, false, ""},
        {"-7", false, false, ""},
        {"3-x", false, false, ""},
        {"3", false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + (c.marker ? " marker" : " path"));
        auto root = Build(c.marker ? MarkerJson(c.name) : PathJson(c.name, 1));
        auto widget = root->GetComponent<FrameWork::WidgetBase>();
        // Recognisable starting values make a partial write visible. With 3-, for instance, the
        // first number is readable, yet SectionIDFrom must still be -1 after the throw.
        widget->BindLuaClassName = "Before";
        widget->LuaParam = "{}";
        if (c.marker) {
            auto info = root->GetComponent<SectionInfo>();
            info->SectionID = -1;
            if (!c.ok) {
                EXPECT_THROW(info->InjectFromName(), std::invalid_argument);
                EXPECT_EQ(info->SectionID, -1);
            } else {
                info->InjectFromName();
                EXPECT_EQ(info->SectionID, std::stoi(c.name));
            }
        } else {
            auto path = root->GetComponent<SectionPath>();
            path->SectionIDFrom = path->SectionIDTo = -1;
            if (!c.ok) {
                EXPECT_THROW(path->RefreshLua(), std::invalid_argument);
                EXPECT_EQ(path->SectionIDFrom, -1);
                EXPECT_EQ(path->SectionIDTo, -1);
            } else {
                path->RefreshLua();
                // Joining the two ids again must give the name, so 12 and 140 stored the wrong way
                // round would read 140-12 and fail.
                EXPECT_EQ(std::to_string(path->SectionIDFrom) + "-" + std::to_string(path->SectionIDTo),
                          c.name);
            }
        }
        EXPECT_EQ(widget->BindLuaClassName,
                  c.ok ? (c.marker ? "SectionInfoItem" : "Item_SectionPath") : "Before");
        EXPECT_EQ(widget->LuaParam, c.ok ? c.param : "{}");
    }
}

TEST_F(StoryMapTest, MarkersAreListedWhileTheyLiveAndMakeOneTestObjectEach) {
    auto a = Build(MarkerJson("1"));
    auto b = Build(MarkerJson("2"));
    auto c = Build(MarkerJson("3"));
    for (const auto& root : {a, b, c}) root->GetComponent<SectionInfo>()->InjectFromName();
    // Joins the ids in list order, so the string checks membership and order together. The inner
    // function is there because Eval accepts only an expression.
    auto ids = [this] {
        return Eval(
                   "(function() local s = '' for _, i in ipairs(SectionInfo.GetSectionInfos()) do "
                   "s = s .. i.SectionID end return s end)()")
            .AsString();
    };
    EXPECT_EQ(ids(), "123");
    Host().DestroyImmediate(b.get());
    EXPECT_EQ(ids(), "13");
    auto d = Build(MarkerJson("4"));
    d->GetComponent<SectionInfo>()->InjectFromName();
    // Destroying 2 closed the gap without reordering the others, and the new marker joined at the
    // end.
    EXPECT_EQ(ids(), "134");

    // The template stands away from the origin so that the copy's zero local position below shows
    // a reset, not an inherited value.
    auto tmpl = Build({{"name", "Tmpl"}, {"position", {5, 6, 0}}, {"children", {{{"name", "Flag"}}}}});
    luab::Module(*lua)
        .StaticClass("T")
        .StaticMethod("Tmpl", [tmpl] { return tmpl; })
        .StaticMethod("Info", [a] { return a->GetComponent<SectionInfo>(); });
    // Focus is the marker's only child here, so the count is 1 now and must be 2 with a copy.
    const size_t before = a->transform().ChildCount();
    lua->DoString("T.Info():CreateTestObject(T.Tmpl()); T.Info():DrawID()");
    auto info = a->GetComponent<SectionInfo>();
    // The marker's own reference has to be locked to be used. Holding the result keeps the object
    // in memory, so IsDestroyed can still be asked after the cleanup.
    auto copy = info->mTestObject.lock();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->transform().Parent(), a.get());
    EXPECT_EQ(copy->transform().localPosition, glm::vec3(0.0f));
    EXPECT_TRUE(copy->FindChild("Flag"));
    EXPECT_NE(copy, tmpl);
    EXPECT_TRUE(Eval("T.Info().mTestObject ~= nil").AsBool());
    // Once: a second call keeps the first copy.
    lua->DoString("T.Info():CreateTestObject(T.Tmpl())");
    EXPECT_EQ(info->mTestObject.lock(), copy);
    EXPECT_EQ(a->transform().ChildCount(), before + 1);

    lua->DoString("T.Info():CleanupTestObject()");
    EXPECT_TRUE(copy->IsDestroyed());  // at once, not at the end of the frame
    EXPECT_EQ(a->transform().ChildCount(), before);
    EXPECT_TRUE(Eval("T.Info().mTestObject == nil").AsBool());
    lua->DoString("T.Info():CleanupTestObject()");  // nothing left to destroy
    // Gone, so a new one may be made.
    info->CreateTestObject(tmpl);
    EXPECT_TRUE(info->mTestObject.lock());
    EXPECT_EQ(a->transform().ChildCount(), before + 1);
}

TEST_F(StoryMapTest, TheMarkerListCollectsOnceAndTestObjectsNarrowItToActiveMarkers) {
    BuildMap();
    auto count = [this] { return Eval("#Map.Infos():GetSectionInfos()").AsInteger(); };
    // Inactive marker 7 too, on the first call.
    EXPECT_EQ(count(), 2);
    // Later markers are not collected again.
    auto late = Build(MarkerJson("8"));
    // Built as a separate root and moved under the map only now, so it arrives after the first
    // collection.
    late->transform().SetParent(map.get(), false);
    EXPECT_EQ(count(), 2);

    lua->DoString("Map.Infos():CleanupTestObject()");
    // Active markers only: 3 and the late 8, not the inactive 7.
    EXPECT_EQ(count(), 2);
    auto list = At<SectionInfoList>(map, "");
    list->CreateTestObject();
    // The size alone proves little, as the first collection also had two entries, 3 and 7. The
    // names show that the cleanup call replaced it with 3 and 8.
    auto infos = list->GetSectionInfos();
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0]->Name(), "3");
    EXPECT_EQ(infos[1]->Name(), "8");
    EXPECT_TRUE(infos[0]->mTestObject.lock());
    EXPECT_FALSE(At<SectionInfo>(map, "7")->mTestObject.lock());
    list->CleanupTestObject();
    EXPECT_FALSE(infos[0]->mTestObject.lock());

    // Without a template the operations change nothing.
    lua->DoString("Map.Infos().TestObject = nil");
    // With 7 active, a new collection would find three markers. A size that stays at 2 shows the
    // list was not rebuilt.
    map->FindChild("7")->SetActive(true);
    list->CreateTestObject();
    EXPECT_EQ(list->GetSectionInfos().size(), 2u);
    EXPECT_FALSE(At<SectionInfo>(map, "7")->mTestObject.lock());
}

TEST_F(StoryMapTest, TheMarkerListAnswersActiveMarkersWhenATestObjectOperationCameFirst) {
    BuildMap();
    auto list = At<SectionInfoList>(map, "");
    // Runs before the first GetSectionInfos, which is the order under test.
    list->CleanupTestObject();
    // Before its first call it still collects afresh, inactive 7 included.
    EXPECT_EQ(list->GetSectionInfos().size(), 2u);
    // The first GetSectionInfos has now been made, so the narrowed list stands and holds marker 3
    // alone.
    list->CleanupTestObject();
    EXPECT_EQ(list->GetSectionInfos().size(), 1u);
}

TEST_F(StoryMapTest, FocusObjectsSwitchTogetherInactiveOnesIncluded) {
    BuildMap();
    auto focus3 = map->FindChild("3/Focus");
    auto focus7 = map->FindChild("7/Focus");
    // Focus 7 sits under an inactive marker, so its own flag is what tells whether the call
    // reached it.
    lua->DoString("Map.Infos():HideFocus()");
    EXPECT_FALSE(focus3->ActiveSelf());
    EXPECT_FALSE(focus7->ActiveSelf());
    lua->DoString("Map.Infos():ShowFocus()");
    EXPECT_TRUE(focus3->ActiveSelf());
    EXPECT_TRUE(focus7->ActiveSelf());
    EXPECT_FALSE(map->FindChild("7")->ActiveSelf());  // only the focus objects switch
}

TEST_F(StoryMapTest, APathRevealsOnePiecePerDurationAndCallsBackWhenComplete) {
    BuildMap();
    lua->DoString("Map.Path('Paths/3-7'):FadeIn(OnRevealed, { name = 'map' }, { n = 1 })");
    // Piece 0 at once, 1 after 1 s, 2 after 2 s, the callback after 3 s:
    // frames of 0.25 s.
    EXPECT_EQ(Pieces("Paths/3-7"), (std::vector<bool>{true, false, false}));
    // Goes two frames past the callback at frame 12, so a second call would be counted.
    for (int frame = 1; frame <= 14; ++frame) {
        Frames(1);
        SCOPED_TRACE(frame);
        // Frame 4 is 4 x 0.25 = 1 s and frame 8 is 2 s, the delays of pieces 1 and 2 at the
        // default duration.
        const std::vector<bool> on = {true, frame >= 4, frame >= 8};
        EXPECT_EQ(Pieces("Paths/3-7"), on);
        EXPECT_EQ(CallCount(), frame >= 12 ? 1 : 0);
    }
    EXPECT_EQ(Eval("Calls[1]").AsString(), "map:1");
    // The neighbouring path must not have moved along with this one.
    EXPECT_EQ(Pieces("Paths/7-9"), (std::vector<bool>{false, false}));

    // Again on a path already shown: the same delays, a second call.
    lua->DoString("Map.Path('Paths/3-7'):FadeIn(OnRevealed, { name = 'again' }, { n = 2 })");
    // 11 frames are 2.75 s, just short of the 3 s that three pieces take; the next frame completes
    // them.
    Frames(11);
    EXPECT_EQ(CallCount(), 1);
    Frames(1);
    EXPECT_EQ(CallCount(), 2);
    EXPECT_EQ(Eval("Calls[2]").AsString(), "again:2");

    // SetActive switches all pieces at once, without delays or a callback.
    lua->DoString("Map.Path('Paths/3-7'):SetActive(false)");
    EXPECT_EQ(Pieces("Paths/3-7"), (std::vector<bool>{false, false, false}));
    lua->DoString("Map.Path('Paths/3-7'):SetActive(true)");
    EXPECT_EQ(Pieces("Paths/3-7"), (std::vector<bool>{true, true, true}));
}

TEST_F(StoryMapTest, ARevealFollowsTheDurationAndRunsWithoutACallback) {
    BuildMap();
    // Two pieces at 0.5 s each: piece 0 at once, piece 1 at frame 2, the end at frame 4. The
    // duration has to be set before FadeIn starts.
    lua->DoString("local p = Map.Path('Paths/7-9') p.Duration = 0.5 p:FadeIn(nil, nil, nil)");
    EXPECT_FLOAT_EQ(At<SectionPath>(map, "Paths/7-9")->Duration, 0.5f);
    Frames(1);
    EXPECT_EQ(Pieces("Paths/7-9"), (std::vector<bool>{true, false}));
    Frames(1);
    EXPECT_EQ(Pieces("Paths/7-9"), (std::vector<bool>{true, true}));
    // Brings the total to 6 frames, past the end at frame 4, where the nil callback must be passed
    // over.
    Frames(4);
    EXPECT_EQ(CallCount(), 0);
}

TEST_F(StoryMapTest, APathWithoutPiecesFailsAtOnceAndCallsNothing) {
    auto root = Build(PathJson("3-7", 0));
    luab::Module(*lua).StaticClass("One").StaticMethod("Path",
                                                       [root] { return root->GetComponent<SectionPath>(); });
    // The error has to come out of the FadeIn call itself, where the script can catch it, and not
    // from a later frame.
    EXPECT_NE(ErrorOf("One.Path():FadeIn(OnRevealed, { name = 'x' }, { n = 0 })"), "");
    Frames(20);
    EXPECT_EQ(CallCount(), 0);
}

TEST_F(StoryMapTest, ASecondRevealDuringOneSharesItsCounterAndStaysWithinThePieces) {
    BuildMap();
    auto path = At<SectionPath>(map, "Paths/3-7");
    lua->DoString("Map.Path('Paths/3-7'):FadeIn(OnRevealed, { name = 'a' }, { n = 1 })");
    // At 0.5 s the first reveal has shown only piece 0, so the second starts while it is still
    // waiting.
    Frames(2);
    lua->DoString("Map.Path('Paths/3-7'):FadeIn(OnRevealed, { name = 'b' }, { n = 2 })");
    Frames(20);
    // Both routines end through the one counter; none reads past the end.
    EXPECT_EQ(Pieces("Paths/3-7"), (std::vector<bool>{true, true, true}));
    // Only the limits are fixed: at least one of the two callbacks runs, and neither runs twice
    // over in total.
    EXPECT_GE(CallCount(), 1);
    EXPECT_LE(CallCount(), 2);
    // The shared counter must reach the piece count, 3, and may pass it when both routines advance
    // it.
    EXPECT_GE(path->CurrentPiece(), 3);
}

TEST_F(StoryMapTest, ThePathListActsByIdOnlyAfterCollecting) {
    BuildMap();
    // A later path with id 7 replaces the first.
    auto later = Build(PathJson("5-7", 1, {{"SectionID", 7}}));
    later->transform().SetParent(map->FindChild("Paths"), false);
    // GetSectionPaths has not been called yet, so neither call finds a path, and neither raises an
    // error.
    lua->DoString(
        "Map.Paths():SetActivePath(7, true) Map.Paths():FadeIn(9, OnRevealed, { name = 'x' }, { n = 0 })");
    // 5 s, well over the 2 s that path 7-9 would need, so a reveal that had started would show.
    Frames(20);
    EXPECT_EQ(Pieces("Paths/3-7"), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(Pieces("Paths/7-9"), (std::vector<bool>{false, false}));
    EXPECT_EQ(CallCount(), 0);

    // The call that fills the list: 3-7, 7-9 and the later 5-7.
    EXPECT_EQ(Eval("#Map.Paths():GetSectionPaths()").AsInteger(), 3);
    lua->DoString("Map.Paths():SetActivePath(7, true)");
    EXPECT_EQ(Pieces("Paths/3-7"), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(Pieces("Paths/5-7"), (std::vector<bool>{true}));
    // An unknown id is ignored. A callback from it would also upset the count of 1 checked below.
    lua->DoString(
        "Map.Paths():SetActivePath(42, true) Map.Paths():FadeIn(42, OnRevealed, { name = 'x' }, { n = 0 })");
    lua->DoString("Map.Paths():FadeIn(9, OnRevealed, { name = 'nine' }, { n = 9 })");
    EXPECT_EQ(Pieces("Paths/7-9"), (std::vector<bool>{true, false}));
    // 8 frames are 2 s: piece 1 comes at frame 4 and the callback at frame 8.
    Frames(8);
    EXPECT_EQ(Pieces("Paths/7-9"), (std::vector<bool>{true, true}));
    EXPECT_EQ(CallCount(), 1);
    EXPECT_EQ(Eval("Calls[1]").AsString(), "nine:9");
    // Later calls answer the same array, even with more paths below.
    Build(PathJson("9-11", 1, {{"SectionID", 11}}))->transform().SetParent(map->FindChild("Paths"), false);
    EXPECT_EQ(Eval("#Map.Paths():GetSectionPaths()").AsInteger(), 3);
    // Path 9-11 was never collected, so its id is as unknown as 42 and its piece stays off.
    lua->DoString("Map.Paths():SetActivePath(11, true)");
    EXPECT_FALSE(map->FindChild("Paths/9-11/p0")->ActiveSelf());
}

}  // namespace
}  // namespace storytest
