// Depth bands, masks, the escape key, hidden-window bookkeeping and
// visibility snapshots.
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "platform/host/Host.h"
#include "platform/uikit/UIEventListener.h"
#include "platform/uikit/UIPanel.h"
#include "ui/UIMask.h"

namespace uitest {
namespace {

using FrameWork::UILayer;
using FrameWork::UIPanelBase;
using Band = FrameWork::UILayer::Layer;
using Lines = std::vector<std::string>;
constexpr int kPopup = 1000;
constexpr int kNormal = 0;

class WindowLayerTest : public WindowFixture {
protected:
    // Gives an inactive window without a Lua instance. ViewName is set by hand because Create is
    // not called, and the scripts' manager logs windows by that name. InitDepthInfo reads the
    // panels, so the depth bounds are known before AddUI or AdjustLayerTo uses them.
    std::shared_ptr<UIPanelBase> Window(const std::string& name, const std::vector<int>& depths, int layer,
                                        int showType = 0) {
        auto w = Instantiate(PanelWindow(name, depths, layer, showType));
        w->ViewName = name;
        w->InitDepthInfo();
        return w;
    }
    static std::vector<int> Depths(const UIPanelBase& w) {
        std::vector<int> out;
        for (const auto& p : w.ChildPanels()) out.push_back(p->Depth());
        return out;
    }
};

TEST_F(WindowLayerTest, WindowsStackUpTheirBandAndARunawayBandIsPackedAgain) {
    // A window goes 2 above the highest depth so far, and the first one 2 above the base: w1 spans
    // 3 and takes 1002 to 1005, so w2 starts at 1005 + 2 = 1007. The panels of a window shift
    // together, which keeps their spacing.
    auto w1 = Window("w1", {0, 3}, kPopup);
    auto w2 = Window("w2", {0, 1}, kPopup);
    UILayer::AddUI(w1);
    UILayer::AddUI(w2);
    EXPECT_EQ(Depths(*w1), (std::vector<int>{1002, 1005}));
    EXPECT_EQ(Depths(*w2), (std::vector<int>{1007, 1008}));
    UILayer::AddUI(w1);
    EXPECT_EQ(Depths(*w1), (std::vector<int>{1002, 1005})) << "a second AddUI changes nothing";
    EXPECT_EQ(UILayer::Windows(Band::PopupLayer).size(), 2u);

    auto tall = Window("tall", {0, 790}, kPopup);
    UILayer::AddUI(tall);  // 1010..1800: not yet more than 800 above the base
    EXPECT_EQ(Depths(*tall), (std::vector<int>{1010, 1800}));
    auto w3 = Window("w3", {0, 1}, kPopup);
    UILayer::AddUI(w3);  // placed at 1802: the band is packed from 1000
    // Packing puts the first window on the base itself and keeps the step of 2 after that: 1003 +
    // 2 = 1005, 1006 + 2 = 1008, 1798 + 2 = 1800. Stacking order and inner spacing survive.
    EXPECT_EQ(Depths(*w1), (std::vector<int>{1000, 1003}));
    EXPECT_EQ(Depths(*w2), (std::vector<int>{1005, 1006}));
    EXPECT_EQ(Depths(*tall), (std::vector<int>{1008, 1798}));
    EXPECT_EQ(Depths(*w3), (std::vector<int>{1800, 1801}));
    EXPECT_EQ(UILayer::GetTopLayerIndex(Band::PopupLayer), 1801);
}

TEST_F(WindowLayerTest, NormalLayerKeepsAuthoredDepthsAndWarnsOutOfRange) {
    auto w = Window("High", {0, 1200}, kNormal);
    UILayer::AddUI(w);
    // PanelWindow names the second panel High_p1, so the warning points at the panel and not just
    // at the window. It is only a warning: the depths stay as they were.
    EXPECT_EQ(HostLogCount("UI:High's depth is out of NormalLayer's range:High_p1"), 1u);
    EXPECT_EQ(Depths(*w), (std::vector<int>{0, 1200}));
    auto fine = Window("Fine", {4, 9}, kNormal);
    UILayer::AddUI(fine);
    EXPECT_EQ(Depths(*fine), (std::vector<int>{4, 9}));
    EXPECT_EQ(HostLogCount("out of NormalLayer's range"), 1u);
}

TEST_F(WindowLayerTest, BoundsStartAtZeroSoTheOwnPanelCanBeTheBottom) {
    // The search for the minimum begins at 0, so the child at 3 does not undercut it and the
    // window's own panel counts as the bottom although it lies higher. AdjustLayerTo moves that
    // panel to 100, a shift of 95, and the child lands at 3 + 95 = 98, below the requested depth.
    auto w = Window("W", {5, 3}, kPopup);
    EXPECT_EQ(w->BottomPanel(), w->SelfPanel());
    EXPECT_EQ(w->TopPanel(), w->SelfPanel());
    w->AdjustLayerTo(100);
    EXPECT_EQ(Depths(*w), (std::vector<int>{100, 98}));
    auto negative = Window("N", {0, -4, 6}, kPopup);
    EXPECT_EQ(negative->MinDepth(), -4);
    EXPECT_EQ(negative->MaxDepth(), 6);
    EXPECT_EQ(negative->DepthRange(), 10);
}

TEST_F(WindowLayerTest, TopWindowQueriesAndMovesOfABand) {
    // SetUp empties the bands, so InfoLayer holds nothing. Asking for the top of such a band
    // throws, while GetBottomWnd answers null.
    EXPECT_THROW(UILayer::GetTopLayerIndex(Band::InfoLayer), std::out_of_range);
    EXPECT_THROW(UILayer::GetTopWnd(Band::InfoLayer), std::out_of_range);
    EXPECT_EQ(UILayer::GetBottomWnd(), nullptr);

    auto flat = Window("Flat", {0}, kNormal);
    // Shown first, because inactive windows are passed over as well; the null below is then due to
    // the depth of 0 alone.
    flat->Show();
    UILayer::AddUI(flat);
    EXPECT_EQ(UILayer::GetTopWnd(Band::NormalLayer), nullptr) << "only depths above 0 count";

    auto only = Window("Only", {0, 2}, kPopup);
    only->Show();
    UILayer::AddUI(only);
    // Already on top, so nothing moves. Once Below sits above it at 1006, the same call lifts it
    // to 1006 + 2 = 1008.
    UILayer::BringForward(only);
    EXPECT_EQ(Depths(*only), (std::vector<int>{1002, 1004}));
    auto below = Window("Below", {0}, kPopup);
    below->Show();
    UILayer::AddUI(below);
    EXPECT_EQ(UILayer::GetTopWnd(Band::PopupLayer), below);
    UILayer::BringForward(only);
    EXPECT_EQ(Depths(*only), (std::vector<int>{1008, 1010}));
    // The depths are read only after both calls, so this fixes their combined result and not the
    // effect of either one.
    UILayer::MoveBehind(only, below);
    UILayer::MoveFront(only);
    EXPECT_EQ(Depths(*only), (std::vector<int>{1008, 1010}));
    UILayer::RemoveUI(only);
    EXPECT_EQ(UILayer::Windows(Band::PopupLayer).size(), 1u);
}

TEST_F(WindowLayerTest, AWindowDestroyedWithoutRemoveUIIsNoLongerRead) {
    auto gone = Window("Gone", {0, 50}, kPopup);
    UILayer::AddUI(gone);
    // RemoveUI is not called first. If the band still counted this window, whose top is 1052, Next
    // would be placed at 1054 and not at 1002.
    driver.Host().DestroyImmediate(gone->Object());
    auto next = Window("Next", {0}, kPopup);
    UILayer::AddUI(next);
    EXPECT_EQ(Depths(*next), (std::vector<int>{1002}));
    EXPECT_EQ(UILayer::Windows(Band::PopupLayer).size(), 1u);
    EXPECT_EQ(UILayer::GetTopWnd(Band::PopupLayer), nullptr) << "Next is inactive";
}

TEST_F(WindowLayerTest, BadWindowsAndBandsAreRefused) {
    // Built without Window(), so ViewName is not set and the name in the error has to be the
    // object's own.
    auto bare = Instantiate(
        nlohmann::json{{"name", "Bare"}, {"components", {{{"type", "UIPanelBase"}, {"Layer", kPopup}}}}});
    bare->InitDepthInfo();
    try {
        UILayer::AddUI(bare);
        ADD_FAILURE() << "a window without a panel";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("Bare"), std::string::npos);
    }
    EXPECT_TRUE(UILayer::Windows(Band::PopupLayer).empty());
    try {
        // The band is checked while the template is instantiated, before AddUI sees the window,
        // and the error names the field.
        Instantiate(PanelWindow("Odd", {0}, 1500));
        ADD_FAILURE() << "1500 is no band";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("Layer"), std::string::npos);
    }
}

TEST_F(WindowLayerTest, AMaskSitsBelowItsWindowAndClosesItOnClick) {
    templates["Mask"] = PanelWindow("MaskRoot", {0}, kPopup);
    templates["Mask"]["children"].push_back({{"name", "Btn_Close"}});
    // Show type 1 asks for a mask on Show. The mask's own template has type 0, so opening it does
    // not ask for another.
    auto w = Window("Masked", {40}, kPopup, 1);
    w->Show();
    EXPECT_EQ(TakeLog(), (Lines{"OpenWndByName nil Mask"}));
    auto button = w->GetMaskButton();
    ASSERT_TRUE(button);
    auto maskRoot = w->GetComponent<FrameWork::UIMask>()->MaskPanel();
    // The mask lies one below the window: 40 - 1 = 39, and 70 - 1 = 69 once the window has been
    // moved and shown again.
    EXPECT_EQ(maskRoot->GetComponent<uikit::UIPanel>()->Depth(), 39);
    auto listener = button->GetComponent<uikit::UIEventListener>();
    listener->onClick.Invoke(button.get());
    EXPECT_EQ(TakeLog(), (Lines{"CloseWnd nil Masked"}));

    w->Hide();
    // A click that arrives while the window is hidden must not ask the manager to close it.
    listener->onClick.Invoke(button.get());
    EXPECT_TRUE(TakeLog().empty());
    w->AdjustLayerTo(70);
    w->Show();
    EXPECT_EQ(maskRoot->GetComponent<uikit::UIPanel>()->Depth(), 69);
    EXPECT_TRUE(TakeLog().empty()) << "the mask window opens once";
    w->Destroy();
    driver.PumpFrames(1);
    EXPECT_EQ(TakeLog(), (Lines{"CloseWnd nil Mask"}));
}

TEST_F(WindowLayerTest, AWindowWithoutAMaskWindowShowsUnmasked) {
    // Two ways to end up without a mask button: no template, so OpenWndByName returns nil, and a
    // template that has no Btn_Close. Either way the window itself is shown.
    for (bool withTemplate : {false, true}) {
        SCOPED_TRACE(withTemplate);
        templates.clear();
        if (withTemplate) templates["Mask"] = PanelWindow("MaskRoot", {0}, kPopup);  // no Btn_Close
        auto w = Window("Masked", {40}, kPopup, 1);
        const size_t before = HostLogCount("shows without a mask");
        w->Show();
        EXPECT_TRUE(w->Object()->ActiveSelf());
        EXPECT_EQ(w->GetMaskButton(), nullptr);
        EXPECT_EQ(HostLogCount("shows without a mask"), before + 1);
        w->Hide();
        w->Show();
        EXPECT_EQ(HostLogCount("shows without a mask"), before + 1);
    }
}

TEST_F(WindowLayerTest, EscapeRegistrationAndHandler) {
    auto w = Window("Esc", {0}, kPopup);
    w->BindLua("Win", luab::Value());
    TakeLog();
    // The setter does not compare with the current value: setting true twice registers the window
    // twice.
    w->SetEnableEscHandler(true);
    w->SetEnableEscHandler(true);
    w->SetEnableEscHandler(false);
    EXPECT_EQ(TakeLog(),
              (Lines{"RegisterEscWnd nil Esc", "RegisterEscWnd nil Esc", "UnregisterEscWnd nil Esc"}));
    // The same from the scripts.
    state->DoString("function SetEsc(w, on) w.EnableEscHandler = on end");
    state->CallFunction("SetEsc", {luab::Value::Object(w), luab::Value(true)});
    EXPECT_TRUE(w->EnableEscHandler());
    w->OnClickEsc();
    EXPECT_EQ(TakeLog(), (Lines{"RegisterEscWnd nil Esc", "Win.OnClickEsc"}));
    auto other = Window("Other", {0}, kPopup);
    other->BindLua("Child", luab::Value());
    // Child has no OnClickEsc. Protocol functions are skipped when missing, but this one is
    // required and its absence throws.
    EXPECT_THROW(other->OnClickEsc(), std::runtime_error);
}

TEST_F(WindowLayerTest, HiddenWindowsAreKeptOncePerInstance) {
    auto w = Window("W", {0}, kPopup);
    auto a = Window("A", {0}, kPopup);
    w->AddHidedWnd(a);
    w->AddHidedWnd(a);
    EXPECT_EQ(w->GetHidedWndsByMe().size(), 1u);
    EXPECT_EQ(w->GetHidedWndsByMe().count(a->GetInstanceID()), 1u);
    w->RemoveHidedWnd(nullptr);
    EXPECT_EQ(HostLogCount("Attempt to remove NULL wnd!!"), 1u);
    EXPECT_EQ(w->GetHidedWndsByMe().size(), 1u);
    w->RemoveHidedWnd(a);
    EXPECT_TRUE(w->GetHidedWndsByMe().empty());
    w->SetHiderWnd(a);
    EXPECT_EQ(w->GetHiderWnd(), a);
}

TEST_F(WindowLayerTest, SnapshotsRestoreWhatChangedAndForgetIt) {
    auto w = Window("Snap", {0}, kPopup);
    w->Create(1, "Snap", "", luab::Value());
    w->Show();
    // With no snapshot under that number, the manager is asked to close the window and the answer
    // is false.
    EXPECT_FALSE(w->RestoreSnapShot(7));
    EXPECT_EQ(TakeLog(), (Lines{"InternalCloseWnd nil Snap"}));

    w->SnapShot(1);
    // Nothing changed since the snapshot, so no call is made and the snapshot is kept. It goes
    // once a restore has to ask for a show or a hide.
    EXPECT_TRUE(w->RestoreSnapShot(1));
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(w->SnapShotCount(), 1);

    w->Hide();
    EXPECT_TRUE(w->RestoreSnapShot(1));
    EXPECT_EQ(TakeLog(), (Lines{"InternalShowWnd nil Snap"}));
    EXPECT_EQ(w->SnapShotCount(), 0);

    // The manager's InternalShowWnd only logs here, so the window is still hidden after the
    // restore above. Snapshot 2 therefore records a hidden window, and showing it makes the next
    // restore ask for a hide.
    w->SnapShot(2);
    w->Show();
    EXPECT_TRUE(w->RestoreSnapShot(2));
    EXPECT_EQ(TakeLog(), (Lines{"InternalHideWnd nil Snap"}));
    EXPECT_EQ(w->SnapShotCount(), 0);
}

}  // namespace
}  // namespace uitest
namespace uitest {
namespace {

// The bands and settings by name, and a window reaching the members of its
// base classes.
TEST_F(WindowLayerTest, TheScriptsReachTheBandsTheSettingsAndTheBaseMembers) {
    auto values = state->DoString(
        "return UILayer.Layer.PopupLayer, UILayer.Layer.Tutorials, GlobalConstant.UIShowType.MASK, "
        "GlobalConstant.UIStyle.HideOther, GlobalConstant.LifeCycle.DontDestryOnLoad, "
        "UILayer.GetBottomWnd()");
    ASSERT_EQ(values.size(), 6u);
    EXPECT_EQ(values[0].AsInteger(), 1000);
    EXPECT_EQ(values[1].AsInteger(), 1999);
    EXPECT_EQ(values[2].AsInteger(), 1);
    EXPECT_EQ(values[3].AsInteger(), 2);
    EXPECT_EQ(values[4].AsInteger(), 2);
    EXPECT_TRUE(values[5].IsNil());
    auto w = Window("Scripted", {0, 3}, kPopup);
    // Show comes before GetTopWnd because that query passes over inactive windows. The depths 0
    // and 3 become 1002 and 1005, the MaxDepth returned. The == holds only if both handles to the
    // same window compare equal in Lua.
    state->DoString(
        "function Open(w) w:Create(4, 'Scripted', 'Win', nil); w:InitDepthInfo(); UILayer.AddUI(w); "
        "w:Show(); "
        "return w.ViewID, w.MaxDepth, w.Layer, UILayer.GetTopWnd(UILayer.Layer.PopupLayer) == w end");
    auto opened = state->CallFunction("Open", {luab::Value::Object(w)});
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->size(), 4u);
    EXPECT_EQ(opened->at(0).AsInteger(), 4);
    EXPECT_EQ(opened->at(1).AsInteger(), 1005);
    EXPECT_EQ(opened->at(2).AsInteger(), kPopup);
    EXPECT_TRUE(opened->at(3).AsBool());
    EXPECT_EQ(TakeLog(), (Lines{"Win.new true nil false", "Win.Awake", "Win.OnShow"}));
}

}  // namespace
}  // namespace uitest
