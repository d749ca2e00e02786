// Story map, book and intro components cloned through the host: the clone
// keeps every template field, and the objects they name are the clone's own
// (whether the component sits on the cloned object or below it), or none
// when they lie outside the clone.
#include <memory>
#include <string>
#include <vector>

#include "StoryMapFixture.h"
#include "story/SectionInfo.h"
#include "story/SectionInfoList.h"
#include "story/SectionPath.h"
#include "story/StoryBookListItem.h"
#include "story/StoryBookListView.h"
#include "story/StorySkeletalAnimation.h"
#include "story/TestForStorySelectionView.h"

namespace storytest {
namespace {

using namespace Lumara;

// The tests build a tree from JSON, clone it through the host, and compare object references by
// path instead of by pointer. A path is worked out against one chosen root, so a reference that
// still leads into the original cannot pass for the clone's own object.
class StoryCloneTest : public StoryMapFixture {
protected:
    // The copy goes into roots, as do the objects the tests create by hand, so a test can clone
    // without tracking the result itself.
    host::ObjectPtr Clone(const host::ObjectPtr& original) {
        auto copy = Host().Instantiate(*original);
        roots.push_back(copy);
        return copy;
    }
    // The path of `object` below `root`, "" for the root, "?" when outside.
    static std::string PathIn(const host::ObjectPtr& root, const std::shared_ptr<host::SceneObject>& object) {
        // A null reference reads "none" and stays distinct from "?", which means a real object
        // that is not below this root. The tests rely on the difference to tell a dropped
        // reference from one still bound to the original.
        if (!object) return "none";
        std::string path;
        // Climbs from the object to the root and puts each name in front: "Focus", then "3/Focus",
        // then "Markers/3/Focus". The root is checked before its name is added, so the path is the
        // same whether or not the root was renamed by cloning.
        for (auto* o = object.get(); o; o = o->transform().Parent()) {
            if (o == root.get()) return path;
            path = path.empty() ? o->Name() : o->Name() + "/" + path;
        }
        // The climb ran out of parents without meeting the root, as it does for an object of the
        // original map measured against the copy.
        return "?";
    }

    // The marker's two clouds are placed on purpose: one is a child of the marker, the other sits
    // under Templates. Cloning the whole map brings both along, while cloning the marker alone
    // leaves the second one behind.
    nlohmann::json MapJson() {
        auto marker = MarkerJson("3");
        // The fields are merged into components[1], so this depends on MarkerJson listing the
        // SectionInfo second. A change of order there would put them on another component.
        marker["components"][1].update({{"SectionID", 3},
                                        {"Focus", "Markers/3/Focus"},
                                        {"Clouds", {"Markers/3/Cloud", "Templates/Cloud"}},
                                        {"mTestObject", nullptr}});
        // Without this child the path "Markers/3/Cloud" given above would name no object.
        marker["children"].push_back({{"name", "Cloud"}});
        return {
            {"name", "Map"},
            {"components", {{{"type", "SectionInfoList"}, {"TestObject", "Templates/Test"}}}},
            {"children",
             {{{"name", "Templates"}, {"children", {{{"name", "Test"}}, {{"name", "Cloud"}}}}},
              {{"name", "Markers"}, {"children", {marker}}},
              PathJson("3-7", 2,
                       {{"SectionID", 3}, {"SectionIDFrom", 3}, {"SectionIDTo", 7}, {"Duration", 2.5}})}}};
    }
};

TEST_F(StoryCloneTest, AClonedMapKeepsItsFieldsAndNamesItsOwnObjects) {
    auto map = Build(MapJson());
    auto copy = Clone(map);
    ASSERT_NE(copy, map);

    auto list = At<SectionInfoList>(copy, "");
    ASSERT_TRUE(list);
    // The component sits on the root while its target is two levels down, so this checks a
    // reference that leads from the cloned object to something below it.
    EXPECT_EQ(PathIn(copy, LiveObject(list->TestObject)), "Templates/Test");

    auto marker = At<SectionInfo>(copy, "Markers/3");
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->SectionID, 3);
    EXPECT_EQ(PathIn(copy, LiveObject(marker->Focus)), "Markers/3/Focus");
    ASSERT_EQ(marker->Clouds.size(), 2u);
    EXPECT_EQ(PathIn(copy, LiveObject(marker->Clouds[0])), "Markers/3/Cloud");
    // This target lies in another branch of the map than the marker. It is found because the
    // clone's root is the map, which holds both branches.
    EXPECT_EQ(PathIn(copy, LiveObject(marker->Clouds[1])), "Templates/Cloud");
    // A field that was null in the template stays null in the clone.
    EXPECT_EQ(PathIn(copy, LiveObject(marker->mTestObject)), "none");

    auto path = At<SectionPath>(copy, "3-7");
    ASSERT_TRUE(path);
    EXPECT_EQ(path->SectionID, 3);
    EXPECT_EQ(path->SectionIDFrom, 3);
    EXPECT_EQ(path->SectionIDTo, 7);
    EXPECT_FLOAT_EQ(path->Duration, 2.5f);

    // A clone of the clone still finds its own objects (the root's name now
    // ends in "(Clone)").
    auto again = Clone(copy);
    EXPECT_EQ(PathIn(again, LiveObject(At<SectionInfo>(again, "Markers/3")->Focus)), "Markers/3/Focus");
}

TEST_F(StoryCloneTest, AClonedMarkerNamesItsOwnChildrenAndLosesObjectsOutsideIt) {
    auto map = Build(MapJson());
    auto original = At<SectionInfo>(map, "Markers/3");
    // Probe stands outside the map. CreateTestObject puts a copy of it under the marker, which is
    // why the path expected further down is "Probe(Clone)" and not "Probe".
    auto test = Host().CreateObject("Probe");
    roots.push_back(test);
    original->CreateTestObject(test);
    // Makes sure there is a live test object before cloning; otherwise the later check on the
    // clone would have nothing to carry over.
    ASSERT_TRUE(LiveObject(original->mTestObject));

    // The marker is now the root of the clone, so the paths lose their front part:
    // "Markers/3/Focus" in the map becomes "Focus" here.
    auto copy = Clone(original->ObjectPtr());
    auto marker = At<SectionInfo>(copy, "");
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->SectionID, 3);
    EXPECT_EQ(PathIn(copy, LiveObject(marker->Focus)), "Focus");
    // The test object, a child of the marker, is cloned with it.
    EXPECT_EQ(PathIn(copy, LiveObject(marker->mTestObject)), "Probe(Clone)");
    // The template cloud lies outside the marker: the clone names none
    // there, and keeps the list's length.
    ASSERT_EQ(marker->Clouds.size(), 2u);
    EXPECT_EQ(PathIn(copy, LiveObject(marker->Clouds[0])), "Cloud");
    EXPECT_EQ(PathIn(copy, LiveObject(marker->Clouds[1])), "none");
    // The original is untouched by its clone.
    EXPECT_EQ(PathIn(map, LiveObject(original->Focus)), "Markers/3/Focus");
}

TEST_F(StoryCloneTest, AClonedBookKeepsItsSlotsItemsAndTimings) {
    nlohmann::json slots = nlohmann::json::array();
    // Slot i stands at x = 100 * i, so slot 3 is at 300. As no two slots share a position,
    // SlotPosition would show a list that came out in the wrong order.
    for (int i = 0; i < 4; ++i) slots.push_back({{"name", std::to_string(i)}, {"position", {100 * i, 0, 0}}});
    auto book = Build({{"name", "Book"},
                       {"components",
                        {{{"type", "StoryBookListView"},
                          {"Duration", 0.75},
                          {"MinID", 2},
                          {"MaxID", 9},
                          {"Center", "Slots/1"},
                          {"TestItems", {"B6"}},
                          {"Positions", {"Slots/0", "Slots/1", "Slots/2", "Slots/3"}}}}},
                       {"children",
                        {{{"name", "Slots"}, {"children", slots}},
                         {{"name", "B6"},
                          {"components", {{{"type", "StoryBookListItem"}, {"PosID", 2}, {"DataID", 6}}}}}}}});
    auto copy = Clone(book);
    auto view = At<StoryBookListView>(copy, "");
    ASSERT_TRUE(view);
    EXPECT_FLOAT_EQ(view->Duration, 0.75f);
    EXPECT_EQ(view->MinID, 2);
    EXPECT_EQ(view->MaxID, 9);
    EXPECT_EQ(PathIn(copy, view->Center.ObjectPtr()), "Slots/1");
    ASSERT_EQ(view->Positions.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(PathIn(copy, view->Positions[i].ObjectPtr()), "Slots/" + std::to_string(i));
        EXPECT_EQ(view->SlotPosition(i), glm::vec3(100 * i, 0, 0));
    }
    ASSERT_EQ(view->TestItems.size(), 1u);
    auto item = view->TestItems[0].Get();
    ASSERT_TRUE(item);
    // PosID and DataID would match on the original's item too. Comparing the component itself with
    // the one found below the copy proves that the reference was moved to the clone.
    EXPECT_EQ(item, At<StoryBookListItem>(copy, "B6"));
    EXPECT_EQ(item->PosID, 2);
    EXPECT_EQ(item->DataID, 6);
}

TEST_F(StoryCloneTest, ClonedIntrosKeepTheirAnimationNamesAndDuration) {
    auto screen = Build({{"name", "Screens"},
                         {"children",
                          {{{"name", "Story"},
                            {"components",
                             {{{"type", "StorySkeletalAnimation"},
                               {"AnimStart", "start"},
                               {"DurationStart", 1.5},
                               {"AnimIdle", "idle"},
                               {"AnimHide", "hide"}}}}},
                           {{"name", "Selection"},
                            {"components",
                             {{{"type", "TestForStorySelectionView"},
                               {"AnimStart", "in"},
                               {"DurationStart", 3},
                               {"AnimIdle", "loop"}}}}}}}});
    // No frame runs in this test: it compares the fields as they were copied, not the playing of
    // the animations.
    auto copy = Clone(screen);
    auto story = At<StorySkeletalAnimation>(copy, "Story");
    ASSERT_TRUE(story);
    EXPECT_EQ(story->AnimStart, "start");
    EXPECT_FLOAT_EQ(story->DurationStart, 1.5f);
    EXPECT_EQ(story->AnimIdle, "idle");
    EXPECT_EQ(story->AnimHide, "hide");
    auto selection = At<TestForStorySelectionView>(copy, "Selection");
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->AnimStart, "in");
    // The JSON gives a whole number here, which the float field has to accept as 3.0.
    EXPECT_FLOAT_EQ(selection->DurationStart, 3.0f);
    EXPECT_EQ(selection->AnimIdle, "loop");
}

}  // namespace
}  // namespace storytest
