// The scripts' event filter and pass handlers, set as properties of the
// event camera: the filter drops a message for the object and the generic
// handler alike, the handlers frame every pass, and a function that can no
// longer be called never silences the UI.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/lua/State.h"
#include "platform/uikit/UIEventScriptHooks.h"
#include "uikit/EventFixture.h"
#include "uikit/ScriptFixture.h"

namespace uikittest {
namespace {

class UIEventScriptHooksTest : public EventFixture {
protected:
    void SetUp() override {
        EventFixture::SetUp();
        StartToolkitScripts(state, d.Host());
        EventCamera("UICamera", 10, 1 << kSivrel);
        Widget("Button", {540, 960});
        Widget("Other", {200, 300});
        Make("Generic");
        Frame();
        Run(R"(
            E = uikit.UIEventCamera
            log = {}
            local function listen(name)
                local l = uikit.UIEventListener.Get(test.Get(name))
                l:AddClick(function(go) log[#log + 1] = "click " .. name end)
                l:AddPress(function(go, down) if down then log[#log + 1] = "press " .. name end end)
            end
            listen("Button")
            listen("Other")
            listen("Generic")
            E.genericEventHandler = test.Get("Generic")
        )");
    }
    void TearDown() override { uikit::UIEventScriptHooks::Clear(); }
    std::string Log() { return Run("local s = table.concat(log, ','); log = {}; return s")[0].AsString(); }
    std::vector<luab::Value> Run(const std::string& code) { return state.DoString(code); }
    luab::State state;
};

TEST_F(UIEventScriptHooksTest, TheFilterDropsOneEventForTheObjectAndTheGenericHandler) {
    Run(R"(
        E.canNotifyEvent = function(go, name) return not (go.name == "Button" and name == "OnClick") end
    )");
    d.Tap({540, 960});
    EXPECT_EQ(Log(), "press Button,press Generic");
    d.Tap({200, 300});
    EXPECT_EQ(Log(), "press Other,press Generic,click Other,click Generic");
    EXPECT_TRUE(Run("return E.canNotifyEvent ~= nil")[0].AsBool());
    Run("E.canNotifyEvent = nil");
    d.Tap({540, 960});
    EXPECT_EQ(Log(), "press Button,press Generic,click Button,click Generic");
}

TEST_F(UIEventScriptHooksTest, ThePassHandlersRunFirstAndLastInEveryPass) {
    Run(R"(
        E.preEventProcessed = function() log[#log + 1] = "pre" end
        E.postEventProcessed = function() log[#log + 1] = "post" end
    )");
    d.Tap({540, 960});
    const std::string log = Log();
    // Every pass: pre, what it delivered, post; nothing outside a pass.
    int open = 0, passes = 0;
    size_t start = 0;
    while (start <= log.size()) {
        const size_t comma = log.find(',', start);
        const std::string entry =
            log.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (entry == "pre") {
            EXPECT_EQ(open, 0) << log;
            open = 1;
        } else if (entry == "post") {
            EXPECT_EQ(open, 1) << log;
            open = 0;
            ++passes;
        } else {
            EXPECT_EQ(open, 1) << entry << " outside a pass: " << log;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    EXPECT_EQ(open, 0);
    EXPECT_GE(passes, 2);
    EXPECT_NE(log.find("click Button"), std::string::npos);

    // Replacing a handler replaces only the script's slot.
    Run(R"(E.preEventProcessed = function() log[#log + 1] = "pre2" end; E.postEventProcessed = nil)");
    Frame();
    EXPECT_EQ(Log(), "pre2");
}

TEST_F(UIEventScriptHooksTest, AFilterThatCannotBeCalledLetsEveryMessagePass) {
    Run(R"(E.canNotifyEvent = function(go, name) error("broken filter") end)");
    d.Tap({540, 960});
    EXPECT_EQ(Log(), "press Button,press Generic,click Button,click Generic");

    {
        // A filter of a VM that has closed since.
        luab::State other;
        StartToolkitScripts(other, d.Host());
        other.DoString(
            R"(uikit.UIEventCamera.canNotifyEvent = function(go, name) return name ~= "OnClick" end)");
        d.Tap({540, 960});
        EXPECT_EQ(Log(), "press Button,press Generic");
    }
    d.Tap({540, 960});
    EXPECT_EQ(Log(), "press Button,press Generic,click Button,click Generic");

    // What the framework does when the VM closes: the slots empty.
    Run(R"(E.canNotifyEvent = function() return false end; E.preEventProcessed = function() end)");
    uikit::UIEventScriptHooks::Clear();
    EXPECT_TRUE(Run("return E.canNotifyEvent == nil and E.preEventProcessed == nil")[0].AsBool());
    d.Tap({540, 960});
    EXPECT_EQ(Log(), "press Button,press Generic,click Button,click Generic");
}

}  // namespace
}  // namespace uikittest
