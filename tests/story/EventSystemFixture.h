/*
 * Stages story events whose Lua scripts trace themselves, so a test can compare one string with
 * the expected course of a run. StartVM writes the bundles and runs Main.lua, which creates the
 * data tables and the note function, so it has to come before MakeRunner, Run and Log. A test
 * fills the tables through Run, the runner turns their rows into actions, and the action scripts
 * append to the list that Log joins. TearDown takes the runner away while the VM is still up.
 */
#pragma once
// A Lua VM started from real Lua bundles holding the story event scripts:
// the action map, a base Lua action class, Lua action classes below the
// root path, and the level-data functions reading the globals `Events`,
// `Actions` and `Unskippable`, which each test fills. Every script call
// notes itself in `events` (LuaHostFixture::Events).
#include <memory>
#include <string>

#include "platform/host/SceneObject.h"
#include "script/LuaFileHelper.h"
#include "script/LuaHostFixture.h"
#include "story/EventSystemManager.h"

namespace storytest {

// OnExcute returns 1 while running and 2 once the finish flag is set, which the tests read as
// RunState::excute and RunState::Finish. OnBegin clears the flag, so it has to be set after the
// action has begun. Init leaves no note, so an action served by this class shows up at creation
// only as "base new".
inline const char* kBaseActionScript = R"(
    BaseAction = {}
    BaseAction.__index = BaseAction
    function BaseAction.new(id, typeName)
        note("base new " .. typeName .. " " .. id)
        return setmetatable({ id = id, typeName = typeName, finish = false }, BaseAction)
    end
    function BaseAction:Init(args) self.args = args end
    function BaseAction:OnBegin() self.finish = false return true end
    function BaseAction:OnExcute(time) if self.finish then return 2 end return 1 end
    function BaseAction:OnEnd(result) note("end " .. self.id .. " " .. tostring(result)) end
    function BaseAction:OverrideResult() return -1 end
    function BaseAction:SetFinishFlag(isFinish, param) self.finish = isFinish end
)";

// BaseAction is given as the table itself, so the base script has to run earlier in the same
// chunk. The other classes are named by strings and come from scripts below ActionRootPath.
inline const char* kStandardMap = R"(
    EventActionMap = { Dialog = "DialogAction", Music = "MusicAction", BaseAction = BaseAction,
                       ActionRootPath = "Game/EventSystem/Actions/" }
)";

// Starts neither VM nor runner by itself, so that a derived test can choose its own action map.
class EventSystemFixture : public scripttest::LuaHostFixture {
protected:
    // Tests may already have destroyed the object, hence the IsDestroyed check. The frame lets the
    // destruction take effect before the base class takes down the rest.
    void TearDown() override {
        if (runnerObject && !runnerObject->IsDestroyed()) Host().Destroy(runnerObject.get());
        runnerObject.reset();
        runner.reset();
        Frames(1);
        LuaHostFixture::TearDown();
    }

    // Writes the bundles (with `map` as the action map) and starts the VM.
    void StartVM(const std::string& map = kStandardMap) {
        WriteMainBundle({{"", "lua/lua64.bndl"},
                         {"game/eventsystem", "lua/lua64/game.bndl"},
                         {"game/eventsystem/actions", "lua/lua64/game.bndl"}},
                        {{"main.lua.bytes", kMain}});
        // The base script and the map are joined into one file to keep their order.
        WriteBundle(
            "lua/lua64/game.bndl",
            {{CodeEntry("game/eventsystem/eventsystemdefines.lua.bytes"),
              std::string(kBaseActionScript) + map},
             {CodeEntry("game/eventsystem/actions/dialogaction.lua.bytes"), kDialogAction},
             {CodeEntry("game/eventsystem/actions/musicaction.lua.bytes"),
              "MusicAction = setmetatable({}, { __index = BaseAction })\nMusicAction.__index = MusicAction\n"
              "function MusicAction.new(id, t) note('music new ' .. id) "
              "return setmetatable({ id = id, typeName = t }, MusicAction) end"}});
        lua->StartLuaVM();
        // Main.lua is not run without a complete VM.
        ASSERT_TRUE(lua->IsLuaVMComplete());
        lua->DoFile("Main.lua");
    }
    void MakeRunner() {
        runnerObject = Host().CreateObject("Story");
        runner = runnerObject->AddComponent<Lumara::EventSystemManager>();
    }
    void Run(const std::string& code) { State().DoString(code); }
    std::string Log() { return JoinedEvents(); }
    // note looks up the global on each call, so a new table is enough to start an empty log.
    void ClearLog() { Run("events = {}"); }

    host::ObjectPtr runnerObject;
    std::shared_ptr<Lumara::EventSystemManager> runner;

private:
    // Data travels as a flat array: event 0 with next 0 and actions 101 and 102 becomes {0, 101,
    // 102}, and type "1" with args "1" and "7" becomes {"1", "1", "7"}. An unknown event leaves
    // data untouched, while an id absent from Actions raises a Lua error, since a is nil there.
    static constexpr const char* kMain = R"(
        events = {}
        function note(what) events[#events + 1] = what end
        Events, Actions, Unskippable = {}, {}, {}
        function GetLevelEventData(data, id)
            local e = Events[id]
            if not e then return end
            data[1] = e.next
            for i, a in ipairs(e.actions) do data[i + 1] = a end
        end
        function GetLevelActionData(data, id)
            local a = Actions[id]
            data[1] = a.type
            for i, v in ipairs(a.args or {}) do data[i + 1] = v end
        end
        function FilterSkipAction(id) return Unskippable[id] end
    )";
    // args: frames to run (-1: for ever), override, "false"/"raise" for
    // OnBegin, "raise" for OnExcute, "raise" for OnEnd.
    static constexpr const char* kDialogAction = R"(
        DialogAction = setmetatable({}, { __index = BaseAction })
        DialogAction.__index = DialogAction
        function DialogAction.new(id, typeName)
            return setmetatable({ id = id, typeName = typeName, steps = 0 }, DialogAction)
        end
        function DialogAction:Init(args)
            self.args = args
            self.frames = tonumber(args[1]) or 1
            self.override = tonumber(args[2]) or -1
            note("init " .. self.id .. " " .. table.concat({ args[1], args[2], args[3], args[4], args[5] }, ","))
        end
        function DialogAction:OnBegin()
            note("begin " .. self.id)
            if self.args[3] == "raise" then error("begin failed") end
            return self.args[3] ~= "false"
        end
        function DialogAction:OnExcute(time)
            self.steps = self.steps + 1
            note("step " .. self.id)
            if self.args[4] == "raise" then error("step failed") end
            if self.frames >= 0 and self.steps >= self.frames then return 2 end
            return 1
        end
        function DialogAction:OnEnd(result)
            note("end " .. self.id .. " " .. tostring(result))
            if self.args[5] == "raise" then error("end failed") end
        end
        function DialogAction:OverrideResult() return self.override end
    )";
};

}  // namespace storytest
