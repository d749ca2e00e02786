#pragma once
// Windows bound to real Lua classes: a VM with the host's, the toolkit's and
// the window framework's names, lent to the windows, and two classes that
// log every protocol call to the list "Log".
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/ComponentRegistry.h"
#include "platform/host/Transform.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/Module.h"
#include "platform/lua/State.h"
#include "platform/uikit/UikitBindings.h"
#include "support/HostDriver.h"
#include "ui/UIBindings.h"
#include "ui/UILayer.h"
#include "ui/UIPanelBase.h"
#include "ui/WidgetBase.h"
#include "ui/WindowLua.h"

namespace uitest {

inline constexpr const char* kClasses = R"(
Log = {}
function Rec(...)
    local parts = {}
    for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end
    Log[#Log + 1] = table.concat(parts, ' ')
end
-- Protocol functions live on a shared base, reached through the metatable.
local Base = {}
for _, name in ipairs({'Awake', 'OnShow', 'Start', 'FirstCallFixedUpdate', 'OnHide', 'Destroy', 'OnReset'}) do
    Base[name] = function(self) Rec(self.name .. '.' .. name) end
end
function Base:OnApplicationFocus(on) Rec(self.name .. '.OnApplicationFocus', on) end
function Base:OnApplicationPause(on) Rec(self.name .. '.OnApplicationPause', on) end
function Class(name)
    local c = setmetatable({}, {__index = Base})
    c.__index = c
    c.new = function(comp, param, cor)
        local shown = type(param) == 'table' and ('table:' .. tostring(param.tag)) or tostring(param)
        Rec(name .. '.new', comp ~= nil, shown, cor ~= nil)
        local full = type(param) == 'string' and (name .. '/' .. param) or name
        return setmetatable({name = full, comp = comp, cor = cor}, c)
    end
    return c
end
Win = Class('Win')
Child = Class('Child')
function Win.OnClickEsc(self) Rec(self.name .. '.OnClickEsc') end
Quiet = {new = function(comp) return {} end}
NoNew = {}
Raises = {new = function() error('no instance') end}
Loud = {new = function(comp) return setmetatable({}, {__index = {OnShow = function() error('OnShow failed') end}}) end}
Slow = {new = function(comp, param, cor) SlowWaiter = cor; return {} end}

-- The scripts' window manager as the windows reach it: every call logged.
Infos = {}
uiManager = {}
local function name(w) return w and w.ViewName or 'nil' end
for _, fn in ipairs({'RegisterEscWnd', 'UnregisterEscWnd', 'InternalCloseWnd', 'InternalHideWnd',
                     'InternalShowWnd', 'CloseWnd'}) do
    uiManager[fn] = function(self, w) Rec(fn, self, name(w)) end
end
function uiManager:GetUIInfo(id) Rec('GetUIInfo', self, id); return Infos[id] end
function uiManager:LoadUIRes(path, parent) Rec('LoadUIRes', self, path, parent ~= nil); return Spawner.Spawn(path, parent) end
function uiManager:OpenWndByName(view)
    Rec('OpenWndByName', self, view)
    local w = Spawner.Spawn(view, nil)
    if w then w:Create(0, view, '', nil); w:InitDepthInfo(); w:Show() end
    return w
end
)";

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto& registry = driver.Host().Registry();
        registry.Register<FrameWork::UIBase>("UIBase");
        registry.Register<FrameWork::UIPanelBase>("UIPanelBase");
        registry.Register<FrameWork::WidgetBase>("WidgetBase");
        state = std::make_unique<luab::State>();
        luab::RegisterHostBindings(*state);
        uikit::RegisterUikitBindings(*state);
        FrameWork::RegisterUIBindings(*state);
        FrameWork::WindowLua::UseState(state.get());
        FrameWork::UILayer::Clear();
        luab::Module(*state).StaticClass("Spawner").StaticMethod(
            "Spawn",
            [this](const std::string& path,
                   std::shared_ptr<host::Transform> parent) -> std::shared_ptr<FrameWork::UIBase> {
                auto it = templates.find(path);
                if (it == templates.end()) return nullptr;
                auto root = driver.Host().InstantiateTree(it->second, parent ? parent->Owner() : nullptr);
                root->SetActive(false);
                auto ui = root->GetComponent<FrameWork::UIBase>();
                if (ui) ui->ResPath = path;
                return ui;
            });
        state->DoString(kClasses);
    }
    void TearDown() override {
        FrameWork::UILayer::Clear();
        FrameWork::WindowLua::UseState(nullptr);
    }

    // Every line logged since the last call, then forgotten.
    std::vector<std::string> TakeLog() {
        auto lines =
            state->DoString("local l = Log; Log = {}; return table.concat(l, '\\n')").at(0).AsString();
        std::vector<std::string> out;
        size_t start = 0;
        while (!lines.empty() && start <= lines.size()) {
            size_t end = lines.find('\n', start);
            if (end == std::string::npos) end = lines.size();
            out.push_back(lines.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }
    // Host log lines containing `text`.
    size_t HostLogCount(const std::string& text) {
        size_t n = 0;
        for (const auto& line : driver.Host().LogLines())
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }
    // An inactive template instance: window "Win" on the root with panels at
    // the given depths (root first), and three children.
    template <class T = FrameWork::UIPanelBase>
    std::shared_ptr<T> Instantiate(const nlohmann::json& tree) {
        auto root = driver.Host().InstantiateTree(tree);
        root->SetActive(false);
        return root->GetComponent<T>();
    }

    std::map<std::string, nlohmann::json> templates;  // what "LoadUIRes" instantiates, by path
    testsupport::HostDriver driver{"ui-window"};
    std::unique_ptr<luab::State> state;
};

// A window with panels at `depths` (the first on the root, the others on
// children below it) in band `layer`.
inline nlohmann::json PanelWindow(const std::string& name, const std::vector<int>& depths, int layer,
                                  int showType = 0) {
    nlohmann::json children = nlohmann::json::array();
    for (size_t i = 1; i < depths.size(); ++i)
        children.push_back({{"name", name + "_p" + std::to_string(i)},
                            {"components", {{{"type", "UIPanel"}, {"depth", depths[i]}}}}});
    return {{"name", name},
            {"components",
             {{{"type", "UIPanelBase"}, {"Layer", layer}, {"UIShowType", showType}},
              {{"type", "UIPanel"}, {"depth", depths.empty() ? 0 : depths[0]}}}},
            {"children", children}};
}

}  // namespace uitest
