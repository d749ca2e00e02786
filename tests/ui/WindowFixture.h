#pragma once
// Windows bound to real Lua classes: a VM with the host's, the toolkit's and
// the window framework's names, lent to the windows, and two classes that
// log every protocol call to the list "Log".
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include <spdlog/sinks/ostream_sink.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/ComponentRegistry.h"
#include "platform/host/Transform.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/Module.h"
#include "platform/lua/State.h"
#include "platform/uikit/UikitBindings.h"
#include "framework/LMDebuger.h"
#include "framework/WaitForCompleta.h"
#include "support/HostDriver.h"
#include "ui/UIBindings.h"
#include "ui/UILayer.h"
#include "ui/UIPanelBase.h"
#include "ui/WidgetBase.h"
#include "ui/WindowLua.h"

namespace uitest {

// Rec(...) appends its arguments, as one line, to the list "Log".
inline constexpr const char* kRecorder = R"(
Log = {}
function Rec(...)
    local parts = {}
    for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end
    Log[#Log + 1] = table.concat(parts, ' ')
end
)";

inline constexpr const char* kClasses = R"(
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
        FrameWork::LMDebuger::SetSink(std::make_shared<spdlog::sinks::ostream_sink_mt>(logged));
        state = std::make_unique<luab::State>();
        state->SetErrorHook([this](const luab::ScriptError& e) { scriptErrors.push_back(e.Message()); });
        luab::RegisterHostBindings(*state);
        uikit::RegisterUikitBindings(*state);
        FrameWork::RegisterUIBindings(*state);
        FrameWork::WindowLua::UseState(state.get());
        FrameWork::UILayer::Clear();
        luab::Module(*state)
            .Class<FrameWork::WaitForCompleta>("WaitForCompleta")
            .Property("Complete", &FrameWork::WaitForCompleta::Complete);
        luab::Module(*state).StaticClass("Spawner").StaticMethod(
            "Spawn", [this](const std::string& path, std::shared_ptr<host::Transform> parent) {
                return Spawn(path, parent ? parent->Owner() : nullptr);
            });
        state->DoString(kRecorder);
        state->DoString(kClasses);
    }
    void TearDown() override {
        FrameWork::UILayer::Clear();
        FrameWork::WindowLua::UseState(nullptr);
        FrameWork::LMDebuger::SetSink(nullptr);
    }

    // An inactive instance of the template at `path` with its ResPath set,
    // as the scripts see it (a window, a widget or a plain component); nil
    // for an unknown path.
    luab::Value Spawn(const std::string& path, host::SceneObject* parent) {
        auto it = templates.find(path);
        if (it == templates.end()) return {};
        auto ui = Instantiate<FrameWork::UIBase>(it->second, parent);
        if (!ui) return {};
        ui->ResPath = path;
        if (auto window = std::dynamic_pointer_cast<FrameWork::UIPanelBase>(ui))
            return luab::Value::Object(window);
        if (auto widget = std::dynamic_pointer_cast<FrameWork::WidgetBase>(ui))
            return luab::Value::Object(widget);
        return luab::Value::Object(ui);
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
    // Lines of the framework's log and the host's log containing `text`.
    size_t HostLogCount(const std::string& text) {
        size_t n = 0;
        for (const auto& line : driver.Host().LogLines())
            if (line.find(text) != std::string::npos) ++n;
        const std::string all = logged.str();
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size())) ++n;
        return n;
    }
    size_t LogSize() { return driver.Host().LogLines().size() + logged.str().size() + scriptErrors.size(); }
    // An inactive template instance: window "Win" on the root with panels at
    // the given depths (root first), and three children.
    // Loaders make template instances inactive, so the creation notice
    // waits for the first Show.
    template <class T = FrameWork::UIPanelBase>
    std::shared_ptr<T> Instantiate(nlohmann::json tree, host::SceneObject* parent = nullptr) {
        tree["active"] = false;
        auto root = driver.Host().InstantiateTree(tree, parent);
        return root->GetComponent<T>();
    }

    std::map<std::string, nlohmann::json> templates;  // what "LoadUIRes" instantiates, by path
    testsupport::HostDriver driver{"ui-window"};
    std::ostringstream logged;
    std::vector<std::string> scriptErrors;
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
