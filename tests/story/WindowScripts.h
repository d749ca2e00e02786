#pragma once
// The Lua side of the story windows' end-to-end tests: classes whose ".new"
// parses its parameter text with loadstring, as the game's scripts do, and
// records it in `Bound`; BoundTexts() lists "<class> <text>" a line. And the
// script names and window framework state such a test opens and closes.
#include <initializer_list>
#include <string>

#include "platform/lua/HostBindings.h"
#include "platform/lua/State.h"
#include "platform/uikit/UikitBindings.h"
#include "ui/UIBindings.h"
#include "ui/UILayer.h"
#include "ui/WindowLua.h"

namespace storytest {

inline std::string RecordingClasses(std::initializer_list<const char*> classes, const std::string& rest) {
    std::string script = R"(
Bound = {}
local function Class(name)
    local c = {}
    c.__index = c
    function c.new(comp, param)
        local args = param and loadstring("return " .. param)() or nil
        Bound[#Bound + 1] = { class = name, param = param, args = args }
        return setmetatable({ comp = comp, args = args }, c)
    end
    return c
end
function BoundTexts()
    local out = {}
    for i, b in ipairs(Bound) do out[i] = b.class .. " " .. tostring(b.param) end
    return table.concat(out, "\n")
end
)";
    for (const char* name : classes) script += std::string(name) + " = Class(\"" + name + "\")\n";
    return script + rest;
}

inline void OpenWindowScripts(luab::State& lua) {
    luab::RegisterHostBindings(lua);
    uikit::RegisterUikitBindings(lua);
    FrameWork::RegisterUIBindings(lua);
    FrameWork::WindowLua::UseState(&lua);
    FrameWork::UILayer::Clear();
}

inline void CloseWindowScripts() {
    FrameWork::UILayer::Clear();
    FrameWork::WindowLua::UseState(nullptr);
}

}  // namespace storytest
