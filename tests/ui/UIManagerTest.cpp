// The native window manager over real content: the window table
// "uiconfig/uiconfig.csv" and the window templates packed into bundles by
// the content packer, loaded through the resource facade, bound to real Lua
// classes by the Lua host and driven frame by frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../app/GameContent.h"
#include "../script/LuaHostFixture.h"
#include "LogLines.h"
#include "WindowFixture.h"
#include "content/LocalDataManager.h"
#include "content/Table.h"
#include "framework/WaitForCompleta.h"
#include "platform/lua/HostBindings.h"
#include "platform/uikit/UIRoot.h"
#include "platform/uikit/UikitBindings.h"
#include "script/LuaBinder.h"
#include "ui/UIBindings.h"
#include "ui/UILabelParamLibrary.h"
#include "ui/UILayer.h"
#include "ui/UIManager.h"
#include "ui/UIPanelBase.h"

namespace {

using FrameWork::UIManager;
using FrameWork::UIPanelBase;
using Lines = std::vector<std::string>;
using WindowPtr = std::shared_ptr<UIPanelBase>;

// Rows in table order; the second "Shop" row must never be the one opened
// by name. "Plain" holds no window, "Missing" has no template.
constexpr const char* kTable =
    "INT,STRING,STRING,STRING\n"
    "ID,ViewName,LuaClassName,ResPath\n"
    "1,Main,Win,ui/main.prefab\n"
    "2,Popup,Win,ui/popup.prefab\n"
    "3,Shop,Win,ui/shop.prefab\n"
    "4,Guide,Win,ui/guide.prefab\n"
    "5,Msg,Win,ui/msg.prefab\n"
    "6,Keep,Win,ui/keep.prefab\n"
    "7,Plain,Win,ui/plain.prefab\n"
    "8,Missing,Win,ui/none.prefab\n"
    "9,Shop,Win,ui/popup.prefab\n"
    "10,EscA,Win,ui/esca.prefab\n"
    "11,EscB,Win,ui/escb.prefab\n";

// A window authored active (the manager must load it inactive) with one
// panel at `depth`.
nlohmann::json Window(const std::string& name, int layer, int lifeCycle = 1, int style = 1, int depth = 0) {
    // Builds the template as JSON. The defaults describe an ordinary window; the tests vary one
    // value at a time, such as style 2 for Shop, which hides others, or life cycle 2 for Keep,
    // which outlives scenes.
    return {{"name", name},
            {"components",
             {{{"type", "UIPanelBase"}, {"Layer", layer}, {"LifeCycle", lifeCycle}, {"UIStyle", style}},
              {{"type", "UIPanel"}, {"depth", depth}}}}};
}

class WindowBinder : public FrameWork::LuaBinder {
public:
    // Complete is bound as a property because the asynchronous test sets it from a script to let a
    // waiting creation go on.
    void Bind(luab::State& state) override {
        luab::RegisterHostBindings(state);
        uikit::RegisterUikitBindings(state);
        FrameWork::RegisterUIBindings(state);
        luab::Module(state)
            .Class<FrameWork::WaitForCompleta>("WaitForCompleta")
            .Property("Complete", &FrameWork::WaitForCompleta::Complete);
    }
};

// The collector step made visible in the scripts' log, in order with the
// windows' protocol calls.
class ObservedUIManager : public UIManager {
protected:
    // Runs the real step first and then records it. The checks skip the record when there is no
    // Lua manager or no state to write to.
    void LuaGCStep() override {
        UIManager::LuaGCStep();
        if (auto* lua = FrameWork::LuaManager::Instance(); lua && lua->GetState())
            lua->GetState()->DoString("Rec('GC')");
    }
};

class UIManagerTest : public scripttest::LuaHostFixture {
protected:
    // The window table as CSV text.
    void Configure(FrameWork::FrameWorkConfig& c) override {
        // The base settings come first so that the choice of text tables stands.
        LuaHostFixture::Configure(c);
        c.useBinary = false;
    }
    // The order matters. Component types are registered before a template can name them, the
    // binder is added before the VM starts, and the window classes are required once the VM is up.
    // The data manager must be published before Reset, which raises an error without the window
    // table.
    void SetUp() override {
        LuaHostFixture::SetUp();
        auto& registry = Host().Registry();
        registry.Register<FrameWork::UIBase>("UIBase");
        registry.Register<UIPanelBase>("UIPanelBase");
        // The layer stacks are static, so windows left by an earlier test would otherwise appear
        // in the stacks checked here.
        FrameWork::UILayer::Clear();
        lua->RegisterBinder(std::make_shared<WindowBinder>());
        lua->StartLuaVM();
        ASSERT_TRUE(lua->IsLuaVMComplete());
        lua->Require("Game/UI/Classes");
        data = app->AddComponent<FrameWork::LocalDataManager>();
        FrameWork::LocalDataManager::SetInstance(data.get());
        // Opened windows are attached under this object, so it has to exist before the first one
        // is opened.
        auto root = Host().CreateObject("UI Root")->AddComponent<uikit::UIRoot>();
        root->manualWidth = 1080;
        root->manualHeight = 1920;
        manager = app->AddComponent<ObservedUIManager>();
        manager->Reset();
        // Drops what start-up recorded, so that a test's first log holds just its own calls.
        TakeLog();
    }
    // The manager goes before the data manager it reads from, and the statics are emptied before
    // the base fixture takes down the host.
    void TearDown() override {
        manager.reset();
        FrameWork::LocalDataManager::SetInstance(nullptr);
        data.reset();
        FrameWork::UILabelParamLibrary::DropInstance();
        FrameWork::UILayer::Clear();
        LuaHostFixture::TearDown();
    }
    // Packs the script, the table and the templates into a fresh temporary directory. The table's
    // row 8 names ui/none.prefab, which is left out here, and Plain carries a UIBase in place of a
    // UIPanelBase, so the two rows fail for different reasons.
    void PrepareContent() override {
        apptest::GameContent content;
        content.Script("game/ui/classes.lua.bytes", std::string(uitest::kRecorder) + uitest::kClasses)
            .File("uiconfig/uiconfig.csv", kTable)
            .File("ui/main.prefab", Window("Main", 0).dump())
            .File("ui/popup.prefab", Window("Popup", 1000).dump())
            .File("ui/shop.prefab", Window("Shop", 1000, 1, 2).dump())
            .File("ui/guide.prefab", Window("Guide", 1999).dump())
            .File("ui/msg.prefab", Window("Msg", 3000).dump())
            .File("ui/keep.prefab", Window("Keep", 1000, 2).dump())
            .File("ui/plain.prefab",
                  nlohmann::json{{"name", "Plain"}, {"components", {{{"type", "UIBase"}}}}}.dump())
            .File("ui/esca.prefab", Window("EscA", 0, 1, 1, 1010).dump())
            .File("ui/escb.prefab", Window("EscB", 0, 1, 1, 1020).dump());
        content.Pack(testsupport::MakeTempDir("uimanager-content"),
                     FrameWork::PathTool::AssetBundleBuildPath);
        // The version control is a singleton that outlives a test, so it is reset once the new
        // bundles are written.
        FrameWork::AssetBundleVersionControl::Instance().Reset();
    }
    // Returns the recorded lines and empties the record, so consecutive calls see separate
    // stretches of the run. Tests also call it just to discard lines.
    Lines TakeLog() { return uitest::SplitLines(Eval(uitest::kTakeLog).AsString()); }
    void Run(const std::string& code) { State().DoString(code); }
    // Lines of the framework's log holding both fragments.
    size_t LogCount(const std::string& one, const std::string& two) const {
        size_t n = 0;
        for (const auto& line : logs.Lines())
            n += line.text.find(one) != std::string::npos && line.text.find(two) != std::string::npos;
        return n;
    }
    // The parameter doubles as the window's label in the log: opening with "p1" gives lines such
    // as "Win/p1.Destroy", which tells two windows of the same row apart.
    WindowPtr Open(int id, const std::string& param) { return manager->OpenWnd(id, luab::Value(param)); }
    static std::vector<std::string> Views(const std::vector<WindowPtr>& windows) {
        std::vector<std::string> out;
        for (const auto& w : windows) out.push_back(w->ViewName);
        return out;
    }

    std::shared_ptr<FrameWork::LocalDataManager> data;
    std::shared_ptr<ObservedUIManager> manager;
};

TEST_F(UIManagerTest, ResetReadsTheWindowTableAndReloadsTheLabelParameters) {
    ASSERT_NE(manager->GetUIInfo(3), nullptr);
    const auto& shop = *manager->GetUIInfo(3);
    EXPECT_EQ(shop.ID, 3);
    EXPECT_EQ(shop.ViewName, "Shop");
    EXPECT_EQ(shop.ClassName, "Win");
    EXPECT_EQ(shop.ResPath, "ui/shop.prefab");
    // The map is keyed by ID, so both Shop rows count: eleven rows give eleven entries.
    EXPECT_EQ(manager->mUIInfoMap.size(), 11u);
    EXPECT_EQ(manager->GetUIInfo(12), nullptr);
    // The library is loaded again: what it held goes.
    auto& library = FrameWork::UILabelParamLibrary::Instance();
    // A planted entry under an unused key. It vanishes only if Reset really reloads the library.
    library.mLocalizeParamMap[77] = nullptr;
    manager->Reset();
    EXPECT_EQ(library.mLocalizeParamMap.count(77), 0u);
    EXPECT_EQ(manager->mUIInfoMap.size(), 11u);
}

// SetUp has already loaded eleven rows, so the empty map shows that a failing Reset drops the old
// ones too. Opening a window afterwards returns null and does not throw.
TEST_F(UIManagerTest, ResetWithoutAWindowTableRaisesAndKeepsNoRows) {
    FrameWork::LocalDataManager::SetInstance(nullptr);
    try {
        manager->Reset();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "UImanage uiConfig nil");
    }
    EXPECT_TRUE(manager->mUIInfoMap.empty());
    EXPECT_EQ(manager->OpenWnd(3, {}), nullptr);
}

TEST_F(UIManagerTest, ABadWindowTableFailsNamingTheColumn) {
    struct Case {
        const char* text;
        const char* column;
    };
    // The first two cases spoil the ID column, once with text and once with a fraction. The other
    // three each leave out one column. The quotes around the expected name keep it from matching
    // inside another word.
    for (const auto& c :
         {Case{"STRING,STRING,STRING,STRING\nID,ViewName,LuaClassName,ResPath\nx,A,Win,ui/a\n", "'ID'"},
          Case{"FLOAT,STRING,STRING,STRING\nID,ViewName,LuaClassName,ResPath\n1.5,A,Win,ui/a\n", "'ID'"},
          Case{"INT,STRING,STRING\nID,LuaClassName,ResPath\n1,Win,ui/a\n", "'ViewName'"},
          Case{"INT,STRING,STRING\nID,ViewName,LuaClassName\n1,A,Win\n", "'ResPath'"},
          Case{"INT,STRING,STRING\nID,ViewName,ResPath\n1,A,ui/a\n", "'LuaClassName'"}}) {
        FrameWork::Table table;
        // The table itself loads in each case, so the error must come from reading the rows as
        // windows.
        ASSERT_TRUE(table.LoadTable(std::string(c.text), "uiconfig.csv")) << c.text;
        try {
            UIManager::ReadUIInfos(table);
            // Records a failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.column), std::string::npos) << e.what();
        }
    }
    // An empty table with every column reads as no rows.
    FrameWork::Table empty;
    ASSERT_TRUE(empty.LoadTable(std::string("INT,STRING,STRING,STRING\nID,ViewName,LuaClassName,ResPath\n"),
                                "u.csv"));
    EXPECT_TRUE(UIManager::ReadUIInfos(empty).empty());
}

TEST_F(UIManagerTest, OpenWndCollectsLoadsInactiveHidesOthersCreatesStacksAndShows) {
    auto main = Open(1, "main");
    auto popup = Open(2, "popup");
    ASSERT_TRUE(main && popup);
    // Each opening starts with the collector step, ahead of creation. The last field of the
    // "Win.new" line tells whether a waiter was passed; a synchronous opening passes none and logs
    // false.
    EXPECT_EQ(TakeLog(), (Lines{"GC", "Win.new true main false", "Win/main.Awake", "Win/main.OnShow", "GC",
                                "Win.new true popup false", "Win/popup.Awake", "Win/popup.OnShow"}));
    // A hide-other window hides the shown ones last to first before it is
    // created; it is stacked in its band and shown under the UI root.
    auto shop = Open(3, "shop");
    ASSERT_TRUE(shop);
    EXPECT_EQ(TakeLog(), (Lines{"GC", "Win/popup.OnHide", "Win/main.OnHide", "Win.new true shop false",
                                "Win/shop.Awake", "Win/shop.OnShow"}));
    EXPECT_EQ(shop->ViewID, 3);
    EXPECT_EQ(shop->ViewName, "Shop");
    EXPECT_EQ(shop->ResPath, "ui/shop.prefab");
    EXPECT_EQ(shop->Object()->transform().Parent()->Name(), "UI Root");
    // Popup and Shop share layer value 1000 and so one stack, in opening order. Popup keeps its
    // place there although it is hidden.
    EXPECT_EQ(FrameWork::UILayer::Windows(FrameWork::UILayer::Layer::PopupLayer),
              (std::vector<WindowPtr>{popup, shop}));
    EXPECT_EQ(Views(manager->mWndList), (Lines{"Main", "Popup", "Shop"}));
    // Hidden windows stay open: Main and Popup remain in the window list and leave just the active
    // one.
    EXPECT_EQ(Views(manager->GetActiveWnds()), Lines{"Shop"});
    EXPECT_TRUE(manager->IsWndOpen(1));
    EXPECT_TRUE(manager->ExistWnd(2));
    EXPECT_FALSE(manager->IsWndActive(1));
    EXPECT_TRUE(manager->IsWndActive(shop));
    // Start waits for a frame. Main and Popup were hidden before their first frame and so log none
    // here.
    Frames(1);
    EXPECT_EQ(TakeLog(), Lines{"Win/shop.Start"});
}

TEST_F(UIManagerTest, TheHideOtherRuleSparesTheExemptWindowsButEmptiesTheShownList) {
    // Guide and Msg differ from Main in their layer alone, so the layer exempts them. Keep sits on
    // the same layer as Popup, which does get hidden, so its exemption comes from life cycle 2.
    for (int id : {4, 5, 6, 1}) Open(id, "w" + std::to_string(id));
    TakeLog();
    Open(3, "shop");
    EXPECT_EQ(TakeLog(),
              (Lines{"GC", "Win/w1.OnHide", "Win.new true shop false", "Win/shop.Awake", "Win/shop.OnShow"}));
    EXPECT_EQ(Views(manager->GetActiveWnds()), Lines{"Shop"}) << "exempt windows leave the list, shown";
    for (const char* view : {"Guide", "Msg", "Keep"}) {
        for (const auto& w : manager->mWndList) {
            if (w->ViewName == view) {
                EXPECT_TRUE(w->IsWndActive()) << view;
            }
        }
    }
}

TEST_F(UIManagerTest, OpeningByNameTakesTheFirstRowAndUnknownRowsAndTemplatesGiveNone) {
    // The second Shop row points to popup.prefab, so the ID and the path both show which row was
    // used.
    auto shop = manager->OpenWnd("Shop", luab::Value("byname"));
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->ViewID, 3);
    EXPECT_EQ(shop->ResPath, "ui/shop.prefab");
    EXPECT_EQ(manager->OpenWnd("Nowhere", {}), nullptr);
    TakeLog();
    // None, with a log line naming the id or path; nothing is left open.
    struct Case {
        int id;
        const char* named;
    };
    // Three ways to fail: 99 has no row, the template of row 7 loads but holds no window, and row
    // 8 names a template that does not exist.
    for (const auto& c : {Case{99, "99"}, Case{7, "ui/plain.prefab"}, Case{8, "ui/none.prefab"}}) {
        EXPECT_EQ(manager->OpenWnd(c.id, {}), nullptr) << c.id;
        EXPECT_EQ(LogCount("Failed to load the window " + std::to_string(c.id), c.named), 1u) << c.id;
    }
    // The collector step runs before the failure is known, so each of the three attempts logs one,
    // and no window call follows.
    EXPECT_EQ(TakeLog(), (Lines{"GC", "GC", "GC"}));
    EXPECT_EQ(Views(manager->mWndList), Lines{"Shop"});
    // The rejected instance is gone after the next frame, so one is pumped before looking for it.
    Frames(1);
    EXPECT_EQ(Host().Find("Plain"), nullptr) << "the instance without a window goes";
}

// The wrapper calls the original Win.new, so creation is still recorded, and completes the waiter
// when there is one. Answer counts its arguments with select, which also counts nil, and so tells
// a call with a target from one without. The target is a table with a tag; a window is not a table
// and is named by its ViewName.
TEST_F(UIManagerTest, OpenWndAsyCallsBackWithTheShownWindowAndTheTargetFirstWhenGiven) {
    // The asynchronous creation waits until the class completes its waiter.
    Run(R"(
        local plainNew = Win.new
        Win.new = function(comp, param, cor)
            local instance = plainNew(comp, param, cor)
            if cor then cor.Complete = true end
            return instance
        end
        Target = {tag = 'target'}
        function Answer(...)
            local a, b = ...
            Rec('answer', select('#', ...), type(a) == 'table' and a.tag or a.ViewName, b and b.ViewName or 'nil')
        end
    )");
    manager->OpenWndAsy(2, luab::Value("async"), Eval("Answer").AsRef(), Eval("Target").AsRef());
    manager->OpenWndAsy(1, luab::Value("alone"), Eval("Answer").AsRef(), {});
    // The two openings overlap. Ten frames give both time to finish, and the checks search the
    // whole log because the order between them is not fixed here.
    Frames(10);
    const Lines log = TakeLog();
    const auto has = [&log](const std::string& line) {
        return std::find(log.begin(), log.end(), line) != log.end();
    };
    EXPECT_TRUE(has("answer 2 target Popup"));
    EXPECT_TRUE(has("answer 1 Main nil"));
    EXPECT_TRUE(has("Win.new true async true")) << "created with a waiter";
    EXPECT_EQ(Views(manager->GetActiveWnds()).size(), 2u);
    for (const auto& w : manager->mWndList) EXPECT_TRUE(w->IsWndActive()) << w->ViewName;
}

// Row 2 is opened twice, which gives two separate windows, and closing by ID takes both. Main was
// opened after them and is left alone.
TEST_F(UIManagerTest, ClosingRunsCollectHideUnstackDestroyAndMatchesCloseLastToFirst) {
    auto first = Open(2, "p1");
    auto second = Open(2, "p2");
    auto main = Open(1, "main");
    TakeLog();
    manager->CloseWnd(2);
    // Every window gets its own full sequence: p2 is collected for, hidden and destroyed before p1
    // is touched.
    EXPECT_EQ(TakeLog(),
              (Lines{"GC", "Win/p2.OnHide", "Win/p2.Destroy", "GC", "Win/p1.OnHide", "Win/p1.Destroy"}));
    EXPECT_TRUE(first->IsDestroyed() && second->IsDestroyed());
    EXPECT_TRUE(FrameWork::UILayer::Windows(FrameWork::UILayer::Layer::PopupLayer).empty());
    EXPECT_EQ(Views(manager->mWndList), Lines{"Main"});
    EXPECT_EQ(Views(manager->GetActiveWnds()), Lines{"Main"});
    manager->CloseWnd("Main");
    EXPECT_EQ(TakeLog(), (Lines{"GC", "Win/main.OnHide", "Win/main.Destroy"}));
    // A null window is ignored before even the collector step, so the log stays empty.
    manager->CloseWnd(WindowPtr{});
    EXPECT_EQ(TakeLog(), Lines{});
    for (const char* p : {"a", "b"}) Open(1, p);
    TakeLog();
    // Exit closes whatever is open by the same sequence, the newest window first.
    manager->Exit();
    EXPECT_EQ(TakeLog(),
              (Lines{"GC", "Win/b.OnHide", "Win/b.Destroy", "GC", "Win/a.OnHide", "Win/a.Destroy"}));
    EXPECT_TRUE(manager->mWndList.empty());
}

TEST_F(UIManagerTest, BulkOperationsSpareTheWindowsThatOutliveScenes) {
    Open(6, "keep");
    Open(4, "guide");
    Open(1, "main");
    manager->HideAllWnd();
    // Main alone is hidden: Keep is spared through its life cycle and Guide through its layer.
    EXPECT_EQ(Views(manager->GetActiveWnds()), (Lines{"Keep", "Guide"}));
    TakeLog();
    manager->CloseAllWndImmediately();
    // Main was hidden already, so it is destroyed without a second OnHide, while Guide still gets
    // one. Guide escaped the hiding but not the closing; Keep survives both.
    EXPECT_EQ(TakeLog(), (Lines{"GC", "Win/main.Destroy", "GC", "Win/guide.OnHide", "Win/guide.Destroy"}));
    EXPECT_EQ(Views(manager->mWndList), Lines{"Keep"});

    // Windows with a snapshot stay, hidden; the others go.
    auto main = Open(1, "main");
    auto popup = Open(2, "popup");
    manager->SnapShot(1);
    EXPECT_EQ(main->SnapShotCount(), 1);
    EXPECT_EQ(manager->mWndList.front()->SnapShotCount(), 0) << "the exempt window takes none";
    // Opened after the snapshot and so without one, which marks it for closing although it shares
    // its row with a window that stays.
    auto fresh = Open(1, "fresh");
    TakeLog();
    manager->CloseAllWndExceptSnapshot();
    // Here the closed window logs its Destroy alone, with no collector step or OnHide before it.
    // The loop runs from the last window to the first, so fresh comes ahead of popup and main.
    EXPECT_EQ(TakeLog(), (Lines{"Win/fresh.Destroy", "Win/popup.OnHide", "Win/main.OnHide"}));
    EXPECT_EQ(Views(manager->mWndList), (Lines{"Keep", "Main", "Popup"}));
    EXPECT_EQ(Views(manager->GetActiveWnds()), Lines{"Keep"});
}

TEST_F(UIManagerTest, SnapshotsSkipTheExemptWindowsAndRestoreLastToFirst) {
    auto keep = Open(6, "keep");
    auto main = Open(1, "main");
    auto popup = Open(2, "popup");
    manager->SnapShot(5);
    EXPECT_EQ(keep->SnapShotCount(), 0);
    EXPECT_EQ(main->SnapShotCount(), 1);
    // Hidden first, so that restoring has something to bring back.
    manager->HideWnd(main);
    manager->HideWnd(popup);
    TakeLog();
    // Both windows hold snapshot 5, so both are shown again, the newest first.
    manager->RestoreSnapShot(5);
    EXPECT_EQ(TakeLog(), (Lines{"InternalShowWnd nil Popup", "InternalShowWnd nil Main"}));
    // No window holds snapshot 6, so restoring it closes Main and Popup. Keep appears in neither
    // log, as the exempt window is passed over.
    manager->RestoreSnapShot(6);
    EXPECT_EQ(TakeLog(), (Lines{"InternalCloseWnd nil Popup", "InternalCloseWnd nil Main"}));
}

TEST_F(UIManagerTest, EscapeReachesTheDeepestShownRegisteredWindowOnly) {
    auto a = Open(10, "a");
    auto b = Open(11, "b");
    // The test rests on b lying deeper than a, so these depths are checked before anything else.
    ASSERT_EQ(a->MaxDepth(), 1010);
    ASSERT_EQ(b->MaxDepth(), 1020);
    manager->RegisterEscWnd(a);
    manager->RegisterEscWnd(b);
    // Start and other first-frame calls would otherwise mix with the lines the key press produces.
    Frames(3);  // past the windows' first-frame calls
    TakeLog();
    driver->Key("escape");
    EXPECT_EQ(TakeLog(), Lines{"Win/b.OnClickEsc"});
    // Hiding the deepest window hands the key to the next one down; b stays registered.
    manager->HideWnd(b);
    TakeLog();
    driver->Key("escape");
    EXPECT_EQ(TakeLog(), Lines{"Win/a.OnClickEsc"});
    // The first registered window is hidden too: nobody answers.
    manager->HideWnd(a);
    TakeLog();
    driver->Key("escape");
    EXPECT_EQ(TakeLog(), Lines{});
    // Both are shown again, so the silence that follows comes from the switch and not from hidden
    // windows.
    manager->ShowWnd(a);
    manager->ShowWnd(b);
    manager->EnableEsc(false);
    TakeLog();
    driver->Key("escape");
    EXPECT_EQ(TakeLog(), Lines{});
    // A press made while escape was off is not kept and delivered once it is on again.
    manager->EnableEsc(true);
    Frames(1);
    EXPECT_EQ(TakeLog(), Lines{}) << "no key, no call";
}

TEST_F(UIManagerTest, AClosedWindowLeavesTheEscapeListSoEscapeNeverReachesIt) {
    auto a = Open(10, "a");
    auto b = Open(11, "b");
    manager->RegisterEscWnd(a);
    manager->RegisterEscWnd(b);
    // Registered twice on purpose: one close must leave no entry of b behind, as the list check
    // below confirms.
    manager->RegisterEscWnd(b);
    manager->CloseWnd(b);
    Frames(3);  // past the window's first-frame calls
    EXPECT_EQ(manager->mGoBackHandlerWnds, std::vector<WindowPtr>{a});
    TakeLog();
    driver->Key("escape");
    EXPECT_EQ(TakeLog(), Lines{"Win/a.OnClickEsc"});
    // Window a is still open and shown, so it goes silent purely because it left the list.
    manager->UnregisterEscWnd(a);
    TakeLog();
    driver->Key("escape");
    EXPECT_EQ(TakeLog(), Lines{});
}

}  // namespace
