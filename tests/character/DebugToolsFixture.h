#pragma once
// A Lua host started from a real Lua bundle whose main script defines the
// server-time function and a "uiManager" module that notes each window it
// is asked to open in the global list `opened`. Each VM start runs the main
// script from "LUAINIT", as the game's scripting application does.
#include <memory>
#include <string>

#include "framework/CommonCShaperCallFun.h"
#include "script/LuaHostFixture.h"

namespace chartest {

class DebugToolsFixture : public scripttest::LuaHostFixture {
protected:
    static constexpr const char* kMain = R"(
        opened = {}
        GameApp = {}
        function GameApp.GetServerTimeStampStringH(zone) return "T" .. zone end
        uiManager = {}
        function uiManager.OpenWndByName(self, name)
            opened[#opened + 1] = tostring(self) .. " " .. tostring(name)
        end
    )";

    void SetUp() override {
        LuaHostFixture::SetUp();
        WriteMainBundle({{"", "lua/lua64.bndl"}}, {{"main.lua.bytes", kMain}});
        m_runMain = std::make_shared<FrameWork::CommonCShaperCallFun>([this](const std::any&) {
            lua->DoFile("Main.lua");
            if (!afterMain.empty()) State().DoString(afterMain);
        });
        lua->RegisterMsg(FrameWork::LuaManager::MSG_LuaInit, m_runMain);
    }
    void TearDown() override {
        lua->RemoveMsg(FrameWork::LuaManager::MSG_LuaInit, m_runMain);
        LuaHostFixture::TearDown();
    }

    // The windows "uiManager.OpenWndByName" was asked for, joined by ", ".
    std::string Opened() {
        std::string out;
        const auto n = Eval("#opened").AsInteger();
        for (int64_t i = 1; i <= n; ++i)
            out += (out.empty() ? "" : ", ") + Eval("opened[" + std::to_string(i) + "]").AsString();
        return out;
    }

    // Lua run right after the main script on every later VM start.
    std::string afterMain;

private:
    std::shared_ptr<FrameWork::CommonCShaperCallFun> m_runMain;
};

}  // namespace chartest
