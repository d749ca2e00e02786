// Pop-up lists select by value or by index and report real changes once.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/uikit/UIDump.h"
#include "platform/uikit/UIPopupList.h"
#include "uikit/UikitFixture.h"

namespace uikittest {
namespace {

class UIPopupListTest : public UikitFixture {};

TEST_F(UIPopupListTest, SelectingRunsTheChangeListOnceWithTheNewValue) {
    auto list = Add<uikit::UIPopupList>("Languages");
    list->items = {"A", "B", "C"};
    std::vector<std::string> seen;
    list->onChange.Add([&] {
        // While the callbacks run, Current() names the list that changed, so a shared handler can
        // tell its source.
        EXPECT_EQ(uikit::UIEventDelegateList::Current(), list.get());
        seen.push_back(list->Value());
    });
    list->SetValue("B");
    list->SetValue("B");
    EXPECT_EQ(list->Value(), "B");
    EXPECT_EQ(list->SelectedIndex(), 1);
    list->Select(2);
    // The repeated "B" adds no second entry, and selecting by index reports just as setting by
    // value does.
    EXPECT_EQ(seen, (std::vector<std::string>{"B", "C"}));

    // With three items the valid indices are 0 to 2; a refused index leaves the value alone and
    // reports nothing.
    for (int bad : {-1, 3}) {
        EXPECT_THROW(list->Select(bad), std::out_of_range);
        EXPECT_EQ(list->Value(), "C");
    }
    EXPECT_EQ(seen.size(), 2u);
    list->SetValue("not listed");
    // A value outside the items is still stored, with -1 as its index.
    EXPECT_EQ(list->SelectedIndex(), -1);

    const auto dump = uikit::Dump(*list->Object());
    EXPECT_EQ(dump["components"][0]["value"], "not listed");
    EXPECT_EQ(dump["components"][0]["items"].size(), 3u);
}

}  // namespace
}  // namespace uikittest
