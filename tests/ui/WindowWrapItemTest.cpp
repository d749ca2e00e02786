// Widgets added under a recycling list through their window: each reuse
// of an item calls the function recorded for the widget on it, with the
// widget's instance first; a child that is no widget is taken back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowEventFixture.h"
#include "platform/uikit/UIRecyclingList.h"

namespace uitest {
namespace {

using Lines = std::vector<std::string>;

// The list starts with a handler that only counts its calls, so each test can tell from the count
// whether adding a widget replaced that handler or left it alone.
class WindowWrapItemTest : public WindowEventFixture {
protected:
    void SetUp() override {
        WindowEventFixture::SetUp();
        for (const char* name : {"Item1", "Item2"})
            templates[std::string("ui/") + name + ".prefab"] = {{"name", name},
                                                                {"components", {{{"type", "WidgetBase"}}}}};
        // The component here is UIBase and not WidgetBase, which makes id 9 the child that
        // AddLuaWrapItem turns down.
        templates["ui/plain.prefab"] = {{"name", "PlainChild"}, {"components", {{{"type", "UIBase"}}}}};
        Run(R"(
            Infos[7] = {ResPath = 'ui/Item1.prefab', ID = 7, ViewName = 'Item1', ClassName = 'Child'}
            Infos[8] = {ResPath = 'ui/Item2.prefab', ID = 8, ViewName = 'Item2', ClassName = 'Child'}
            Infos[9] = {ResPath = 'ui/plain.prefab', ID = 9, ViewName = 'PlainChild', ClassName = 'Child'}
            P = {name = 'P'}
        )");
        // Outside the window, so it outlives it.
        listObject = driver.Host().CreateObject("List");
        list = listObject->AddComponent<uikit::UIRecyclingList>();
        list->onInitializeItem = [this](host::SceneObject*, int, int) { ++earlier; };
        // The published pointer addresses the transform but shares ownership of the list object,
        // so a script holding ListT keeps the whole object alive.
        Publish("ListT",
                luab::Value::Object(std::shared_ptr<host::Transform>(listObject, &listObject->transform())));
        // Drops what the setup logged, so the first TakeLog of a test sees only that test's own
        // calls.
        TakeLog();
    }
    // The list reuses the item on `object` as data index `index`, at the
    // real index its position gives.
    void Reuse(host::SceneObject& object, int index) {
        // Index 3 puts the item at y = -300, and the test expects the handler to report that
        // position as real index -3.
        object.transform().localPosition = {0, -100.0f * static_cast<float>(index), 0};
        list->UpdateItem(object.transform(), index);
    }
    std::shared_ptr<FrameWork::WidgetBase> Added(const char* global) {
        return state->DoString(std::string("return ") + global).at(0).As<FrameWork::WidgetBase>();
    }

    host::ObjectPtr listObject;
    std::shared_ptr<uikit::UIRecyclingList> list;
    int earlier = 0;
};

TEST_F(WindowWrapItemTest, EachReusedItemCallsTheFunctionOfItsWidget) {
    // Both widgets go under the same list with different functions, so the second add must not
    // lose the function recorded for the first.
    Run("C1 = W:AddLuaWrapItem(7, ListT, Handler('w1'), P); C2 = W:AddLuaWrapItem(8, ListT, Handler('w2'), "
        "P)");
    auto c1 = Added("C1");
    auto c2 = Added("C2");
    ASSERT_TRUE(c1 && c2);
    // The first child is created and shown completely before the second one's info is looked up.
    EXPECT_EQ(TakeLog(), (Lines{"GetUIInfo nil 7", "LoadUIRes nil ui/Item1.prefab true",
                                "Child.new true table:nil false", "Child.Awake", "Child.OnShow",
                                "GetUIInfo nil 8", "LoadUIRes nil ui/Item2.prefab true",
                                "Child.new true table:nil false", "Child.Awake", "Child.OnShow"}));
    EXPECT_EQ(HostLogCount("\"AddChild\" instead. ui/Item1.prefab"), 1u);
    EXPECT_EQ(HostLogCount("\"AddLuaWrapItem\" instead. Item1"), 1u);
    EXPECT_EQ(HostLogCount("\"AddLuaWrapItem\" instead. Item2"), 1u);
    EXPECT_EQ(window->ChildrenDynamicAdd().size(), 2u);
    EXPECT_EQ(window->mWrapItems.Size(), 2u);

    Reuse(*c1->Object(), 3);
    Reuse(*c2->Object(), 1);
    // Each line ends with the data index and then the real index. The items are reused in the
    // list's one handler, yet each reaches its own function.
    EXPECT_EQ(TakeLog(), (Lines{"w1 Child Item1 3 -3", "w2 Child Item2 1 -1"}));
    EXPECT_EQ(earlier, 0) << "the earlier item handler was replaced";

    // Items without a widget, or with a widget nobody recorded, call nothing.
    auto bare = driver.Host().CreateObject("Bare", listObject.get());
    // This one does carry a WidgetBase, but it never went through AddLuaWrapItem, so the window
    // has no function recorded for it.
    auto stranger = driver.Host().CreateObject("Stranger", listObject.get());
    stranger->AddComponent<FrameWork::WidgetBase>();
    Reuse(*bare, 2);
    Reuse(*stranger, 4);
    EXPECT_EQ(TakeLog(), Lines{});

    // Removal also goes through RemoveChild, as the two notices show, so the widget is hidden and
    // destroyed as well as forgotten.
    Run("W:RemoveLuaWrapItem(C1)");
    EXPECT_EQ(HostLogCount("\"RemoveLuaWrapItem\" instead. Item1"), 1u);
    EXPECT_EQ(HostLogCount("\"RemoveChild\" instead. Item1"), 1u);
    EXPECT_EQ(TakeLog(), (Lines{"Child.OnHide", "Child.Destroy"}));
    EXPECT_EQ(window->mWrapItems.Size(), 1u);
    EXPECT_EQ(window->ChildrenDynamicAdd().size(), 1u);
    // Calls the window's callback directly with the removed widget's object. Its record is gone,
    // so no w1 line may appear and the log below holds only the reuse of the second item.
    window->WrapItemCallBack(c1->Object(), 3, -3);
    Reuse(*c2->Object(), 5);
    EXPECT_EQ(TakeLog(), Lines{"w2 Child Item2 5 -5"});
}

TEST_F(WindowWrapItemTest, TheListsHandlerDoesNothingOnceTheWindowWent) {
    Run("C2 = W:AddLuaWrapItem(8, ListT, Handler('w2'), P)");
    auto c2 = Added("C2");
    // Emptied after the add and before Destroy, so the empty log expected below covers both the
    // window's end and the reuse after it.
    TakeLog();
    window->Destroy();
    Reuse(*c2->Object(), 2);
    EXPECT_EQ(TakeLog(), (Lines{}));
    // An empty log alone would not reveal a call that failed before it could log anything.
    EXPECT_TRUE(scriptErrors.empty());
}

TEST_F(WindowWrapItemTest, AChildThatIsNoWidgetIsTakenBackAndTheListKeepsItsHandler) {
    // Counted before the function and P are handed over. The failed add must let go of every
    // reference it took, or the count at the end would be higher.
    const int before = LiveRefs();
    const std::string error = ErrorOf("W:AddLuaWrapItem(9, ListT, Handler('w'), P)");
    EXPECT_NE(error.find("AddLuaWrapItem"), std::string::npos) << error;
    // Created and shown by AddChild, then hidden and destroyed again.
    EXPECT_EQ(TakeLog(), (Lines{"GetUIInfo nil 9", "LoadUIRes nil ui/plain.prefab true",
                                "Child.new true table:nil false", "Child.Awake", "Child.OnShow",
                                "Child.OnHide", "Child.Destroy"}));
    EXPECT_TRUE(window->ChildrenDynamicAdd().empty());
    EXPECT_TRUE(window->mWrapItems.Empty());
    // Taking the child back has to undo the hierarchy too, not just the window's own two
    // collections.
    EXPECT_TRUE(listObject->transform().Children().empty());
    EXPECT_EQ(HostLogCount("\"AddLuaWrapItem\" instead."), 0u);
    EXPECT_EQ(LiveRefs(), before);
    auto item = driver.Host().CreateObject("Item", listObject.get());
    // A count of 1 shows that the list's handler was not exchanged for the window's before the add
    // failed.
    Reuse(*item, 1);
    EXPECT_EQ(earlier, 1) << "the list's handler is the one it had";
}

}  // namespace
}  // namespace uitest
