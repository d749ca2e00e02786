// A window opened and closed by the scripts' own window manager: a Lua
// "uiManager" module and two window classes packed with the window
// templates into real bundles by the content packer, run by the Lua host
// over the resource facade, frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../app/GameContent.h"
#include "../script/LuaHostFixture.h"
#include "WindowFixture.h"
#include "content/ResManager.h"
#include "framework/WaitForCompleta.h"
#include "platform/host/Asset.h"
#include "platform/host/Transform.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/Module.h"
#include "platform/uikit/UIDump.h"
#include "platform/uikit/UikitBindings.h"
#include "script/LuaBinder.h"
#include "ui/UIBase.h"
#include "ui/UIBindings.h"
#include "ui/UILayer.h"

namespace {

// The script-side window manager in the order the window framework expects:
// open = load inactive, Create, InitDepthInfo, UILayer.AddUI, Show; close =
// Hide, UILayer.RemoveUI, Destroy. Every protocol call lands in "Log".
constexpr const char* kUIManager = R"(
local infos = {
    Shop = {ID = 7, ViewName = 'Shop', ClassName = 'ShopView', ResPath = 'ui/shop/shopview.prefab'},
    Mask = {ID = 8, ViewName = 'Mask', ClassName = 'ShopView', ResPath = 'ui/mask/mask.prefab'},
}
uiManager = {updates = 0, opened = {}}
-- Who called: the scripts themselves (uiManager:F) or the native side (nil first).
local function caller(self) return self == uiManager and 'script' or tostring(self) end
function uiManager.Update() uiManager.updates = uiManager.updates + 1 end
function uiManager.CloseAll() end
function uiManager:GetUIInfo(id)
    for _, info in pairs(infos) do if info.ID == id then return info end end
end
function uiManager:LoadUIRes(path, parent) return UITest.Instantiate(path, parent) end
function uiManager:OpenWndByName(name)
    local info = infos[name]
    if not info then return nil end
    Rec('OpenWndByName', caller(self), name)
    local wnd = uiManager:LoadUIRes(info.ResPath, nil)
    wnd:Create(info.ID, info.ViewName, info.ClassName, nil)
    wnd:InitDepthInfo()
    UILayer.AddUI(wnd)
    wnd:Show()
    uiManager.opened[name] = wnd
    return wnd
end
function uiManager:CloseWnd(wnd)
    local view = wnd.ViewName
    Rec('CloseWnd', caller(self), view)
    wnd:Hide()
    UILayer.RemoveUI(wnd)
    wnd:Destroy()
    uiManager.opened[view] = nil
end
require('Game/UI/ShopView')
require('Game/UI/ItemView')
)";

// A window class whose protocol functions live on a shared base.
constexpr const char* kShopView = R"(
ViewBase = {}
for _, name in ipairs({'Awake', 'OnShow', 'Start', 'FirstCallFixedUpdate', 'OnHide', 'Destroy'}) do
    ViewBase[name] = function(self) Rec(self.name .. '.' .. name) end
end
function ViewClass(name)
    local c = setmetatable({}, {__index = ViewBase})
    c.__index = c
    c.new = function(comp, param)
        Rec(name .. '.new', comp.ViewName ~= nil, tostring(param))
        local full = type(param) == 'string' and (name .. '/' .. param) or (name .. ':' .. comp.ViewName)
        return setmetatable({name = full}, c)
    end
    return c
end
ShopView = ViewClass('ShopView')
)";
constexpr const char* kItemView = "ItemView = ViewClass('ItemView')\n";

// Three panels (the root's at 0, the content's at 3, one more at 1 on an
// inactive page) and five pre-created children, one of them inactive and
// one without a class; the window is masked and sits in the popup band.
nlohmann::json ShopTemplate() {
    auto child = [](const std::string& name, const std::string& type, const std::string& cls,
                    const std::string& param, bool active = true) {
        nlohmann::json c = {{"type", type}};
        if (!cls.empty()) c["BindLuaClassName"] = cls;
        if (!param.empty()) c["LuaParam"] = param;
        return nlohmann::json{{"name", name}, {"active", active}, {"components", {c}}};
    };
    return {{"name", "ShopView"},
            {"active", false},
            {"components",
             {{{"type", "UIPanelBase"}, {"Layer", 1000}, {"UIShowType", 1}}, {{"type", "UIPanel"}}}},
            {"children",
             {{{"name", "Content"},
               {"components", {{{"type", "UIPanel"}, {"depth", 3}}}},
               {"children",
                {child("Item1", "UIBase", "ItemView", "first"),
                 child("Item2", "WidgetBase", "ItemView", "second", false), child("Plain", "UIBase", "", ""),
                 child("Item3", "UIBase", "ItemView", "third")}}},
              {{"name", "Page"},
               {"active", false},
               {"components", {{{"type", "UIPanel"}, {"depth", 1}}}},
               {"children", {child("Item4", "WidgetBase", "ItemView", "fourth")}}}}}};
}

nlohmann::json MaskTemplate() {
    return {{"name", "Mask"},
            {"active", false},
            {"components", {{{"type", "UIPanelBase"}, {"Layer", 1000}}, {{"type", "UIPanel"}}}},
            {"children", {{{"name", "Btn_Close"}}}}};
}

// The types the windows and their scripts use, as the application's binder
// registers them, and the scripts' LoadUIRes: the template through the
// resource facade, instantiated as it was authored (inactive), with its path
// noted.
class WindowBinder : public FrameWork::LuaBinder {
public:
    void Bind(luab::State& state) override {
        luab::RegisterHostBindings(state);
        uikit::RegisterUikitBindings(state);
        FrameWork::RegisterUIBindings(state);
        luab::Module(state).StaticClass("UITest").StaticMethod(
            "Instantiate", [](const std::string& path, std::shared_ptr<host::Transform> parent) {
                auto tmpl = FrameWork::ResManager::Instance()->Load<host::TemplateAsset>(path);
                if (!tmpl) return luab::Value();
                auto object = host::Host::Current().Instantiate(*tmpl, parent ? parent->Owner() : nullptr);
                auto ui = object ? object->GetComponent<FrameWork::UIBase>() : nullptr;
                if (!ui) return luab::Value();
                ui->ResPath = path;
                return ui->ScriptValue();
            });
    }
};

class WindowEndToEndTest : public scripttest::LuaHostFixture {
protected:
    void SetUp() override {
        LuaHostFixture::SetUp();
        auto& registry = Host().Registry();
        registry.Register<FrameWork::UIBase>("UIBase");
        registry.Register<FrameWork::UIPanelBase>("UIPanelBase");
        registry.Register<FrameWork::WidgetBase>("WidgetBase");
        FrameWork::UILayer::Clear();
        lua->RegisterBinder(std::make_shared<WindowBinder>());
        lua->StartLuaVM();
        ASSERT_TRUE(lua->IsLuaVMComplete());
        lua->Require("Game/UI/UIManager");
    }
    void TearDown() override {
        FrameWork::UILayer::Clear();
        LuaHostFixture::TearDown();
    }
    // The packer writes the catalogue and the bundles into the packaged root.
    void PrepareContent() override {
        apptest::GameContent content;
        content.Script("game/ui/uimanager.lua.bytes", std::string(uitest::kRecorder) + kUIManager)
            .Script("game/ui/shopview.lua.bytes", kShopView)
            .Script("game/ui/itemview.lua.bytes", kItemView)
            .File("ui/shop/shopview.prefab", ShopTemplate().dump())
            .File("ui/mask/mask.prefab", MaskTemplate().dump());
        content.Pack(testsupport::MakeTempDir("ui-content"), FrameWork::PathTool::AssetBundleBuildPath);
        FrameWork::AssetBundleVersionControl::Instance().Reset();
    }
    void Run(const std::string& code) { State().DoString(code); }
    std::vector<std::string> TakeLog() {
        const std::string all =
            Eval("(function() local l = Log; Log = {}; return table.concat(l, '\\n') end)()").AsString();
        std::vector<std::string> out;
        for (size_t start = 0; start < all.size();) {
            size_t end = all.find('\n', start);
            if (end == std::string::npos) end = all.size();
            out.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }
    // The window the scripts keep open under `view`.
    std::shared_ptr<FrameWork::UIPanelBase> Opened(const std::string& view) {
        return Eval("uiManager.opened." + view).As<FrameWork::UIPanelBase>();
    }
    // Depth of the panel on `window`'s object, or on its child `child`, as
    // the UI dump shows it.
    static int DumpedDepth(const FrameWork::UIPanelBase& window, const std::string& child = "") {
        const auto dump = uikit::Dump(*window.Object());
        const std::string root = dump.value("path", std::string());
        return PanelDepth(dump, child.empty() ? root : root + "/" + child);
    }
    static int PanelDepth(const nlohmann::ordered_json& entry, const std::string& path) {
        if (entry.value("path", std::string()) == path) {
            for (const auto& component : entry["components"])
                if (component.value("type", std::string()) == "UIPanel") return component["depth"].get<int>();
            return -1;
        }
        for (const auto& child : entry["children"])
            if (int depth = PanelDepth(child, path); depth != -1) return depth;
        return -1;
    }
    size_t Records(const std::string& kind, const std::string& fragment) {
        size_t n = 0;
        for (const auto& r : Host().Records().OfKind(kind))
            n += (r.what + " " + r.detail).find(fragment) != std::string::npos;
        return n;
    }
};

TEST_F(WindowEndToEndTest, TheScriptsOpenAMaskedPopupWindowAndCloseItFrameByFrame) {
    using Lines = std::vector<std::string>;
    Run("uiManager:OpenWndByName('Shop')");
    // The window's class, then its pre-created children in hierarchy order
    // (the inactive ones too, the one without a class never), then the first
    // activation; the mask window opens inside the first Show.
    EXPECT_EQ(TakeLog(), (Lines{"OpenWndByName script Shop", "ShopView.new true nil",
                                "ItemView.new true first", "ItemView.new true second",
                                "ItemView.new true third", "ItemView.new true fourth", "ShopView:Shop.Awake",
                                "ShopView:Shop.OnShow", "ItemView/first.Awake", "ItemView/first.OnShow",
                                "ItemView/third.Awake", "ItemView/third.OnShow", "OpenWndByName nil Mask",
                                "ShopView.new true nil", "ShopView:Mask.Awake", "ShopView:Mask.OnShow"}));
    Frames(1);
    EXPECT_EQ(TakeLog(), (Lines{"ShopView:Shop.Start", "ItemView/first.Start", "ItemView/third.Start",
                                "ShopView:Mask.Start"}));
    Frames(2);
    EXPECT_EQ(TakeLog(),
              (Lines{"ShopView:Shop.FirstCallFixedUpdate", "ItemView/first.FirstCallFixedUpdate",
                     "ItemView/third.FirstCallFixedUpdate", "ShopView:Mask.FirstCallFixedUpdate"}));
    Frames(2);
    EXPECT_EQ(TakeLog(), Lines{}) << "FirstCallFixedUpdate comes once";

    // The depths: the window at the popup band's base + 2 with its content 3
    // above, the mask window right below the window's root panel.
    auto shop = Opened("Shop");
    auto mask = Opened("Mask");
    ASSERT_TRUE(shop && mask);
    EXPECT_EQ(DumpedDepth(*shop), 1002);
    EXPECT_EQ(DumpedDepth(*shop, "Content"), 1005);
    EXPECT_EQ(DumpedDepth(*shop, "Page"), 1003);
    EXPECT_EQ(DumpedDepth(*mask), 1001);
    EXPECT_EQ(Records("asset.load", "shopview.prefab"), 1u);
    EXPECT_EQ(Records("bundle.unload", "shop"), 0u);

    Run("uiManager:CloseWnd(uiManager.opened.Shop)");
    Frames(2);
    // Hiding reaches the active children too; then the window's "Destroy",
    // its pre-created children's from last to first, and the mask window
    // closed by the mask as the window's object goes.
    EXPECT_EQ(TakeLog(), (Lines{"CloseWnd script Shop", "ShopView:Shop.OnHide", "ItemView/first.OnHide",
                                "ItemView/third.OnHide", "ShopView:Shop.Destroy", "ItemView/fourth.Destroy",
                                "ItemView/third.Destroy", "ItemView/second.Destroy", "ItemView/first.Destroy",
                                "CloseWnd nil Mask", "ShopView:Mask.OnHide", "ShopView:Mask.Destroy"}));
    EXPECT_TRUE(shop->IsDestroyed());
    EXPECT_TRUE(mask->IsDestroyed());
    EXPECT_TRUE(FrameWork::UILayer::Windows(FrameWork::UILayer::Layer::PopupLayer).empty());
    // One reference of each template was taken and given back: its bundle goes.
    EXPECT_EQ(Records("asset.load", "shopview.prefab"), 1u);
    EXPECT_EQ(Records("bundle.unload", "shop"), 1u);
    EXPECT_EQ(Records("bundle.unload", "mask"), 1u);
}

}  // namespace
