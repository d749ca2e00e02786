// The per-object listener: its handler lists are changed one handler at a
// time or replaced at once, and dispatch survives handlers that change them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uikit/EventFixture.h"

namespace uikittest {
namespace {

using uikit::UIEventListener;
using Strings = std::vector<std::string>;

class UIEventListenerTest : public EventFixture {};

TEST_F(UIEventListenerTest, HandlersComeAndGoOneByOneEvenWhileTheListRuns) {
    auto go = Make("Button");
    auto listener = UIEventListener::Get(*go);
    EXPECT_EQ(UIEventListener::Get(*go), listener);
    EXPECT_EQ(go->GetComponents<UIEventListener>().size(), 1u);

    Strings ran;
    const int first = listener->onClick.Add([&](host::SceneObject*) { ran.push_back("first"); });
    listener->onClick.Add([&](host::SceneObject*) { ran.push_back("second"); });
    listener->onClick.Remove(first);
    UIEventListener& l = *listener;
    int self = 0;
    self = l.onClick.Add([&](host::SceneObject*) {
        ran.push_back("once");
        l.onClick.Remove(self);  // itself, while it runs
    });
    listener->OnUIEvent("OnClick", {});
    listener->OnUIEvent("OnClick", {});
    EXPECT_EQ(ran, (Strings{"second", "once", "second"}));

    // Replaced at once, as the mask's close button is.
    ran.clear();
    listener->onClick.Set([&](host::SceneObject*) { ran.push_back("close"); });
    listener->OnUIEvent("OnClick", {});
    listener->onClick.Set(nullptr);
    listener->OnUIEvent("OnClick", {});
    EXPECT_EQ(ran, (Strings{"close"}));
    EXPECT_TRUE(listener->onClick.Empty());
}

TEST_F(UIEventListenerTest, ADispatchRunsTheListItBeganWithWhateverItsHandlersDoToIt) {
    using List = uikit::UIHandlerList<int>;
    Strings ran;
    List list;
    List* self = &list;
    // The running handler replaces the whole list, then empties it: it and
    // the handler after it still run to the end of this dispatch.
    list.Add([&](int n) {
        self->Set([&](int m) { ran.push_back("new " + std::to_string(m)); });
        self->Clear();
        ran.push_back("first " + std::to_string(n));
    });
    list.Add([&](int n) { ran.push_back("second " + std::to_string(n)); });
    const List copy = list;
    list.Invoke(1);
    EXPECT_EQ(ran, (Strings{"first 1", "second 1"}));
    EXPECT_TRUE(list.Empty());
    list.Invoke(2);
    EXPECT_EQ(ran.size(), 2u);

    // A copy keeps its own handlers, and changing one leaves the other alone.
    ran.clear();
    List other = copy;
    EXPECT_TRUE(other.Remove(2));
    EXPECT_FALSE(other.Remove(2));
    EXPECT_EQ(copy.Size(), 2u);
    self = &other;
    other.Invoke(3);
    EXPECT_EQ(ran, (Strings{"first 3"}));
    EXPECT_TRUE(other.Empty());
    EXPECT_EQ(copy.Size(), 2u) << "the copy's handlers are its own";
}

TEST_F(UIEventListenerTest, EachEventReachesItsListWithItsArgument) {
    EventCamera("UICamera", 10, 1 << kSivrel);
    auto w = Widget("W", {540, 960});
    auto listener = UIEventListener::Get(*w);
    Strings ran;
    listener->onPress.Add([&](host::SceneObject*, bool down) { ran.push_back(down ? "press" : "release"); });
    listener->onDragStart.Add([&](host::SceneObject*) { ran.push_back("start"); });
    listener->onDrag.Add(
        [&](host::SceneObject*, glm::vec2 delta) { ran.push_back("drag " + std::to_string(int(delta.y))); });
    listener->onDragEnd.Add([&](host::SceneObject*) { ran.push_back("end"); });
    listener->onScroll.Add(
        [&](host::SceneObject*, float delta) { ran.push_back("scroll " + std::to_string(int(delta * 10))); });
    listener->onClick.Add([&](host::SceneObject*) { ran.push_back("click"); });
    Frame();
    d.Drag({540, 960}, {540, 1060}, 2);
    d.Wheel({540, 960}, -0.3f);
    EXPECT_EQ(ran, (Strings{"press", "start", "drag 50", "drag 50", "end", "release", "scroll -3"}));
    // Disabled, it hears nothing.
    ran.clear();
    listener->SetEnabled(false);
    d.Tap({540, 960});
    EXPECT_TRUE(ran.empty());
}

}  // namespace
}  // namespace uikittest
