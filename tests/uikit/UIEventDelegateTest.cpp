// Event-delegate lists: entries are kept once, run over a copy, and a
// template binding reaches its object's event receivers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/uikit/UIEventDelegate.h"
#include "uikit/EventFixture.h"

namespace uikittest {
namespace {

using uikit::UIEventDelegate;
using uikit::UIEventDelegateList;
using Strings = std::vector<std::string>;

class UIEventDelegateTest : public EventFixture {};

TEST_F(UIEventDelegateTest, AnEntryAlreadyPresentIsKeptOnce) {
    Strings ran;
    // Just the addresses of the tags matter; their values are not read.
    int tagA = 0, tagB = 0;
    UIEventDelegateList list;
    EXPECT_TRUE(list.Add([&] { ran.push_back("a"); }, &tagA));
    // Same tag as the first entry, so the newcomer is refused and the old callback stays: "a
    // again" is never heard.
    EXPECT_FALSE(list.Add([&] { ran.push_back("a again"); }, &tagA));
    EXPECT_TRUE(list.Add([&] { ran.push_back("b"); }, &tagB));
    // Untagged callbacks have nothing to compare by: each is its own entry.
    EXPECT_TRUE(list.Add([&] { ran.push_back("c"); }));
    EXPECT_TRUE(list.Add([&] { ran.push_back("c"); }));
    auto go = Make("Target");
    EXPECT_TRUE(list.Add(UIEventDelegate::Binding(go, "OnOpen")));
    // Bindings are compared by object and message name together, so a second "OnOpen" on go is a
    // duplicate while "OnClose" is not.
    EXPECT_FALSE(list.Add(UIEventDelegate::Binding(go, "OnOpen")));
    EXPECT_TRUE(list.Add(UIEventDelegate::Binding(go, "OnClose")));
    // Nothing to run: refused.
    EXPECT_FALSE(list.Add(UIEventDelegate::Native(nullptr)));
    EXPECT_FALSE(list.Add(UIEventDelegate::Binding(nullptr, "OnOpen")));
    // Six entries: a, b, the two untagged c callbacks and the two bindings.
    EXPECT_EQ(list.Size(), 6u);

    list.Execute();
    EXPECT_EQ(ran, (Strings{"a", "b", "c", "c"}));

    // A native delegate without a callback cannot be added, but it works as a key: its tag finds
    // the entry to remove.
    EXPECT_TRUE(list.Remove(UIEventDelegate::Native(nullptr, &tagA)));
    EXPECT_FALSE(list.Remove(UIEventDelegate::Native(nullptr, &tagA)));
    EXPECT_TRUE(list.Remove(UIEventDelegate::Binding(go, "OnClose")));
    EXPECT_EQ(list.Size(), 4u);
    // Set drops the four entries still held and leaves this one alone.
    list.Set(UIEventDelegate::Native([&] { ran.push_back("only"); }));
    ran.clear();
    list.Execute();
    EXPECT_EQ(ran, (Strings{"only"}));
}

TEST_F(UIEventDelegateTest, ChangesMadeWhileRunningHoldFromTheNextRun) {
    Strings ran;
    UIEventDelegateList list;
    int self = 0;
    list.Add(
        [&] {
            ran.push_back("once");
            // The run goes over a copy, so removing the running entry neither cuts it short nor
            // makes the loop skip "second". "late" joins the list but not that copy, so it waits
            // for the second Execute.
            list.Remove(UIEventDelegate::Native(nullptr, &self));
            list.Add([&] { ran.push_back("late"); });
        },
        &self);
    list.Add([&] { ran.push_back("second"); });
    list.Execute();
    EXPECT_EQ(ran, (Strings{"once", "second"}));
    ran.clear();
    list.Execute();
    EXPECT_EQ(ran, (Strings{"second", "late"}));
}

TEST_F(UIEventDelegateTest, TheRunningListsControlIsReadableAndRestoredAfterNestedRuns) {
    int outer = 0, inner = 0;
    std::vector<const void*> seen;
    UIEventDelegateList innerList;
    innerList.Add([&] { seen.push_back(UIEventDelegateList::Current()); });
    UIEventDelegateList outerList;
    outerList.Add([&] {
        seen.push_back(UIEventDelegateList::Current());
        // The nested run makes &inner current. When it ends &outer must be back, or the rest of
        // the outer callback would read the wrong control.
        innerList.Execute(&inner);
        seen.push_back(UIEventDelegateList::Current());
    });
    outerList.Execute(&outer);
    EXPECT_EQ(seen, (std::vector<const void*>{&outer, &inner, &outer}));
    EXPECT_EQ(UIEventDelegateList::Current(), nullptr);
}

TEST_F(UIEventDelegateTest, ABindingSendsItsMessageToTheObjectsReceivers) {
    auto go = Make("Window");
    auto probe = go->AddComponent<EventProbe>();
    UIEventDelegateList list;
    list.Add(UIEventDelegate::Binding(go, "OnOpenFinished"));
    list.Execute();
    EXPECT_EQ(probe->heard, (Strings{"OnOpenFinished()"}));

    // A destroyed target is skipped, not a crash.
    d.Host().DestroyImmediate(go.get());
    // DestroyImmediate needs the pointer, so the test lets go of its own reference afterwards.
    go.reset();
    list.Execute();
}

}  // namespace
}  // namespace uikittest
