// The scripts drive layouts, springs, scroll views and recycling lists
// through module "uikit"; bad values come back as Lua errors.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/GraphicsBindings.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/Module.h"
#include "platform/lua/State.h"
#include "platform/uikit/UIGrid.h"
#include "platform/uikit/UIRecyclingList.h"
#include "platform/uikit/UISpringPanel.h"
#include "platform/uikit/UikitBindings.h"
#include "uikit/ScrollFixture.h"

namespace uikittest {
namespace {

// Run executes one chunk of Lua: its locals end with it, while globals stay in `state`. Later
// chunks use such globals to read what callbacks have recorded in the meantime.
class UikitScrollBindingsTest : public ScrollFixture {
protected:
    void SetUp() override {
        // This override replaces the one in ScrollFixture, so the base setup has to be called
        // explicitly.
        ScrollFixture::SetUp();
        luab::RegisterHostBindings(state);
        host::RegisterGraphicsBindings(state);
        uikit::RegisterUikitBindings(state);
        auto& h = d.Host();
        luab::Module(state, "test").Function("Get", [&h](const std::string& name) { return h.Find(name); });
        state.Start();
    }
    std::vector<luab::Value> Run(const std::string& code) { return state.DoString(code); }

    luab::State state;
};

TEST_F(UikitScrollBindingsTest, ScriptsLayOutAGridAndSeeBadValuesRefused) {
    auto grid = Add<uikit::UIGrid>("Grid");
    for (int i = 0; i < 4; ++i) Make("Cell" + std::to_string(i), grid->Object());
    // With two cells per line, the fourth cell is in column 1 of row 1: x = 1 * 50 and y = -1 *
    // 20, as rows go downwards. The refused width of -1 leaves the 50 in place.
    auto r = Run(R"(
        local g = test.Get("Grid"):GetComponent("UIGrid")
        g.arrangement = uikit.GridArrangement.Horizontal
        g.cellWidth = 50
        g.cellHeight = 20
        g.maxPerLine = 2
        local refused = pcall(function() g.cellWidth = -1 end)
        local badArrangement = pcall(function() g.arrangement = 3 end)
        local calls = 0
        g:AddReposition(function() calls = calls + 1 end)
        g:Reposition()
        local list = g:GetChildList()
        return #list, list[4].localPosition.x, list[4].localPosition.y, refused, badArrangement, calls, g.cellWidth
    )");
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[0].AsNumber(), 4);
    EXPECT_EQ(r[1].AsNumber(), 50);
    EXPECT_EQ(r[2].AsNumber(), -20);
    EXPECT_FALSE(r[3].AsBool());
    EXPECT_FALSE(r[4].AsBool());
    EXPECT_EQ(r[5].AsNumber(), 1);
    EXPECT_EQ(r[6].AsNumber(), 50);
}

TEST_F(UikitScrollBindingsTest, ASpringBegunByAScriptReportsItsArrival) {
    Make("Go");
    Run(R"(
        arrived = 0
        local s = uikit.UISpringPanel.Begin(test.Get("Go"), Vector3(0, 100, 0), 8)
        s:AddFinished(function() arrived = arrived + 1 end)
    )");
    // An ASSERT, because the values below mean nothing until the spring has arrived.
    ASSERT_TRUE(d.PumpUntil([&] { return Run("return arrived")[0].AsNumber() > 0; }, 300));
    auto r = Run(R"(
        local go = test.Get("Go")
        return go.transform.localPosition.y, go:GetComponent("UISpringPanel").enabled, arrived,
               uikit.UISpringPosition.realTimeDelta > 0
    )");
    // The spring ends exactly on its target, not just near it, and its component is then disabled;
    // the callback has run once.
    EXPECT_EQ(r[0].AsNumber(), 100);
    EXPECT_FALSE(r[1].AsBool());
    EXPECT_EQ(r[2].AsNumber(), 1);
    EXPECT_TRUE(r[3].AsBool());
}

TEST_F(UikitScrollBindingsTest, ARecyclingListReportsItsItemsToAScript) {
    auto view = View("View", {0, 0, 400, 300}, uikit::ScrollMovement::Vertical);
    auto object = Make("List", view->Object());
    object->transform().localPosition = {0, 200, 0};
    for (int i = 0; i < 5; ++i) Make("Item" + std::to_string(i), object.get());
    object->AddComponent<uikit::UIRecyclingList>();
    // The callback is set before the first frame, so `seen` covers the reports of that frame as
    // well as those of the later move. `seen`, `refused` and `badMovement` are globals because the
    // last chunk returns them.
    Run(R"(
        seen = {}
        local list = test.Get("List"):GetComponent("UIRecyclingList")
        list.onInitializeItem = function(item, wrap, real) seen[#seen + 1] = item.name .. ":" .. real end
        refused = pcall(function() list.itemSize = 0 end)
        local v = test.Get("View"):GetComponent("UIScrollView")
        badMovement = pcall(function() v.movement = 9 end)
    )");
    Frame();
    Run(R"(test.Get("View"):GetComponent("UIScrollView"):MoveRelative(Vector3(0, 100, 0)))");
    auto r = Run("return #seen, seen[#seen], refused, badMovement");
    EXPECT_EQ(r[0].AsNumber(), 11);
    // Moving the content up by 100 sends the top item to the bottom. With five items it lands five
    // places on from index 0, and indices fall on the way down, hence -5.
    EXPECT_EQ(r[1].AsString(), "Item0:-5");
    EXPECT_FALSE(r[2].AsBool());
    EXPECT_FALSE(r[3].AsBool());
}

}  // namespace
}  // namespace uikittest
