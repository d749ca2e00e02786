// Window references read from a template and looked up by key.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/host/ComponentRegistry.h"
#include "support/HostDriver.h"
#include "ui/Localization.h"
#include "ui/UIHelper.h"
#include "platform/uikit/UILabel.h"
#include "ui/UIPanelBase.h"

namespace {

using FrameWork::UIPanelBase;
using uikit::UILabel;

// Covers how a panel turns keyed references from a JSON template into scene objects or components,
// and how the UI helper answers about its global root and loading indicator. The fixture tests get
// their panel or their error from instantiating a template on the driver's host, which needs the
// panel type registered first. The helper tests bring their own driver and clear the helper's
// shared state before and after use, because that state outlives a single test.
class UIBaseTest : public ::testing::Test {
protected:
    void SetUp() override { driver.Host().Registry().Register<UIPanelBase>("UIPanelBase"); }
    // A panel whose references name a child object, a label on another
    // child, and a label that the template never builds.
    std::shared_ptr<UIPanelBase> Panel() {
        // Entry order matters: "Tip" appears twice, first asking for the label and then for the
        // plain Area object, so a lookup that took the last match would give another kind of
        // result. "NoLabel" points at Area, which carries no components at all.
        const nlohmann::json tree = {
            {"name", "Panel"},
            {"components",
             {{{"type", "UIPanelBase"},
               {"RefObjects",
                {{{"key", "Area"}, {"ref", "Area"}},
                 {{"key", "Tip"}, {"ref", "Tip"}, {"component", "UILabel"}},
                 {{"key", "Tip"}, {"ref", "Area"}},
                 {{"key", "NoLabel"}, {"ref", "Area"}, {"component", "UILabel"}}}}}}},
            {"children",
             {{{"name", "Area"}},
              {{"name", "Tip"}, {"components", {{{"type", "UILabel"}, {"text", "hello"}}}}}}}};
        auto root = driver.Host().InstantiateTree(tree);
        return root->GetComponent<UIPanelBase>();
    }
    // GoogleTest builds a new fixture for each test, so an object destroyed in one test is present
    // again in the next.
    testsupport::HostDriver driver{"ui-base"};
};

TEST_F(UIBaseTest, ReferencesAnswerTheObjectOrTheComponentOfTheFirstMatchingKey) {
    auto panel = Panel();
    ASSERT_TRUE(panel);
    // All four entries stay in the list, including the duplicate key and the label that cannot be
    // found; the lookup sorts them out, not the loading.
    ASSERT_EQ(panel->expItems.size(), 4u);
    auto area = panel->GetRefObject<host::SceneObject>("Area");
    ASSERT_TRUE(area);
    EXPECT_EQ(area->Name(), "Area");
    auto tip = panel->GetRefObject<UILabel>("Tip");  // the first "Tip" names the label
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->text(), "hello");
    EXPECT_EQ(panel->GetRefObject<UILabel>("NoLabel"), nullptr) << "no such component on the object";
    EXPECT_EQ(panel->GetRefObject<host::SceneObject>("Missing"), nullptr);
}

TEST_F(UIBaseTest, AReferenceOfAnotherKindIsAnInvalidCast) {
    auto panel = Panel();
    // A key that exists but holds another kind throws, whereas an unknown key or an absent
    // component gives null.
    EXPECT_THROW(panel->GetRefObject<UILabel>("Area"), std::runtime_error);
    EXPECT_THROW(panel->GetRefObject<host::SceneObject>("Tip"), std::runtime_error);
    EXPECT_THROW(panel->GetRefObject<UIPanelBase>("Tip"), std::runtime_error);
}

TEST_F(UIBaseTest, AReferenceToADestroyedObjectIsNull) {
    auto panel = Panel();
    auto area = panel->GetRefObject<host::SceneObject>("Area");
    // The local handle still holds the object here, so the null below has to come from its
    // destroyed state and not from freed memory.
    driver.Host().DestroyImmediate(area.get());
    EXPECT_EQ(panel->GetRefObject<host::SceneObject>("Area"), nullptr);
}

TEST_F(UIBaseTest, MalformedReferenceListsAreRejected) {
    // The three malformed shapes are a string in place of the array, an entry without a key, and
    // an entry whose key is a number.
    for (const nlohmann::json& refs : {nlohmann::json("Area"), nlohmann::json::array({{{"ref", "Area"}}}),
                                       nlohmann::json::array({{{"key", 3}, {"ref", "Area"}}})}) {
        SCOPED_TRACE(refs.dump());
        const nlohmann::json tree = {{"name", "Bad"},
                                     {"components", {{{"type", "UIPanelBase"}, {"RefObjects", refs}}}}};
        // The list is checked while the tree is instantiated, so the error comes before any lookup
        // and has a different type from a wrong cast.
        EXPECT_THROW(driver.Host().InstantiateTree(tree), std::invalid_argument);
    }
}

TEST(UIHelperTest, TheGlobalRootCountsAsUnsetOnceDestroyed) {
    testsupport::HostDriver driver("ui-root");
    // Clears whatever an earlier test may have left in the shared reference.
    FrameWork::UIHelper::GlobalUIGo.reset();
    EXPECT_FALSE(FrameWork::UIHelper::HasGlobalUIGo());
    auto root = driver.Host().CreateObject("UI Root");
    FrameWork::UIHelper::GlobalUIGo = root;
    EXPECT_TRUE(FrameWork::UIHelper::HasGlobalUIGo());
    driver.Host().DestroyImmediate(root.get());
    EXPECT_FALSE(FrameWork::UIHelper::HasGlobalUIGo());
    // The driver ends with this test, so the shared reference must not go on naming an object of
    // its host.
    FrameWork::UIHelper::GlobalUIGo.reset();
}

// Without a VM the loading indicator only records the requests; reloading
// the dictionary is a request to the toolkit, recorded on the host.
TEST(UIHelperTest, WithoutAVMTheIndicatorOnlyRecordsTheRequests) {
    testsupport::HostDriver driver("ui-circle");
    FrameWork::UIHelper::ResetCircleView();
    FrameWork::UIHelper::ShowHideCircleView(true, "a", false, nullptr, 0);
    FrameWork::UIHelper::ShowHideCircleView(true, "a", false, nullptr, 0);
    FrameWork::UIHelper::ShowHideCircleView(false, "a", false, nullptr, 0);
    EXPECT_FALSE(FrameWork::UIHelper::CircleViewShown());
    // Two shows and one hide would leave 1 if they were counted; the count stays 0 while the host
    // holds three records.
    EXPECT_EQ(FrameWork::UIHelper::CircleViewCount("a"), 0);
    EXPECT_EQ(driver.Host().Records().Count("ui", "ShowHideCircleView"), 3u);
    FrameWork::Localization::Reload();
    EXPECT_EQ(driver.Host().Records().Count("localization", "Reload"), 1u);
    FrameWork::UIHelper::ResetCircleView();
}

}  // namespace
