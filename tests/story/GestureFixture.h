/*
 * Lets a test feed gestures in from C++ and read back what Lua handlers made of them. SetUp
 * registers the component types, starts the VM with its scripts and then adds the listener, so
 * handlers exist before a test connects anything. Raise hands a gesture to the recognizer, the
 * handlers in the Gestures table write a note, and Log returns the notes and empties the list.
 */
#pragma once
// A Lua VM started from a real Lua bundle with the application's bindings
// and delegate types, a touch-gesture recognizer on "TouchGesture" and a
// GestureListener on its own object. Scripts note what they hear in the
// global list `events` (LuaHostFixture::Events).
#include <memory>
#include <string>

#include "app/LuaGameAppBinder.h"
#include "platform/gesture/TouchGesture.h"
#include "platform/host/ComponentRegistry.h"
#include "script/LuaHostFixture.h"
#include "story/GestureListener.h"
#include "story/GestureScaler.h"
#include "story/TriggerEventLua2D.h"

namespace storytest {

class GestureFixture : public scripttest::LuaHostFixture {
protected:
    void SetUp() override {
        LuaHostFixture::SetUp();
        auto& registry = Host().Registry();
        registry.Register<gesture::TouchGesture>("TouchGesture");
        registry.Register<Lumara::GestureListener>("GestureListener");
        registry.Register<Lumara::GestureScaler>("GestureScaler");
        registry.Register<Lumara::TriggerEventLua2D>("TriggerEventLua2D");
        StartVM();
        recognizer = gesture::TouchGesture::Instance();
        listenerObject = Host().CreateObject("Gestures");
        listener = listenerObject->AddComponent<Lumara::GestureListener>();
        // Gives the new listener one frame before the test body starts.
        Frames(1);
    }
    // The test's own handles go first, while the VM and host still exist; the base class takes
    // those down last. The recognizer is a plain pointer that this class does not own, so it is
    // only cleared.
    void TearDown() override {
        listener.reset();
        listenerObject.reset();
        recognizer = nullptr;
        LuaHostFixture::TearDown();
    }

    void StartVM() {
        // Has to precede the loading of the gesture script, which requires "TriggerEventLua2D" at
        // its top level; neither bundle written here holds a script of that name.
        lua->RegisterBinder(std::make_shared<Lumara::LuaGameAppBinder>());
        FrameWork::LuaManager::InstallDelegateFactory(
            std::make_shared<luab::DelegateFactory>(Lumara::LuaGameAppBinder::MakeDelegateFactory()));
        WriteMainBundle({{"", "lua/lua64.bndl"}, {"game", "lua/lua64/game.bndl"}},
                        {{"main.lua.bytes", kMain}});
        WriteBundle("lua/lua64/game.bndl", {{CodeEntry("game/gestures.lua.bytes"), kGestures}});
        lua->StartLuaVM();
        ASSERT_TRUE(lua->IsLuaVMComplete());
        lua->DoFile("Main.lua");
        // Fills the global Gestures table. With Gestures.owner passed as the first argument a note
        // begins "tap owner"; with nil it begins "tap nil".
        lua->Require("Game/Gestures");
    }
    void Run(const std::string& code) { State().DoString(code); }
    // The error a chunk raises, or "" when it runs.
    std::string ErrorOf(const std::string& code) {
        // pcall returns true alone when the chunk runs, so select(2, ...) yields nothing and the
        // "or" turns that into "". The code is pasted in front of "end" on the same line, so it
        // must not finish with a Lua line comment, and a value it returns would be taken for an
        // error.
        return Eval("select(2, pcall(function() " + code + " end)) or ''").AsString();
    }
    // What the scripts noted since the last call.
    std::string Log() {
        // Joined before the list is replaced, so a second call in a row returns "".
        std::string out = JoinedEvents();
        Run("events = {}");
        return out;
    }
    // Goes straight to the recognizer with a ready-made gesture of one touch, so no touch input
    // has to be played.
    void Raise(gesture::GestureEvent type, glm::vec2 position = {1, 2}) {
        gesture::Gesture g;
        g.type = type;
        g.position = position;
        g.touchCount = 1;
        recognizer->Raise(g);
    }

    gesture::TouchGesture* recognizer = nullptr;
    host::ObjectPtr listenerObject;
    std::shared_ptr<Lumara::GestureListener> listener;

private:
    // The handlers look up note only when they are called, but Main.lua must have run by then.
    static constexpr const char* kMain = R"(
        events = {}
        function note(what) events[#events + 1] = what end
    )";
    // Handlers that name themselves, what they were given and the record.
    static constexpr const char* kGestures = R"(
        Gestures = {}
        local function handler(name)
            return function(t, g)
                local owner = t and t.name or "nil"
                note(name .. " " .. owner .. " " .. g.type .. " " .. g.position.x .. "," .. g.position.y)
            end
        end
        Gestures.tap = handler("tap")
        Gestures.other = handler("other")
        Gestures.start = handler("start")
        Gestures.move = handler("move")
        Gestures.finish = handler("finish")
        Gestures.owner = { name = "owner" }
        TriggerEventLua2D = require("TriggerEventLua2D")
        function Gestures.contact(t, kind, index, flag)
            note(t.name .. " " .. kind .. " " .. index .. " " .. flag)
        end
        return Gestures
    )";
};

}  // namespace storytest
