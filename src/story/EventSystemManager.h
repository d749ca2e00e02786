#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/Component.h"
#include "platform/lua/Ref.h"
#include "story/ActionRegisterMap.h"
#include "story/Event.h"
#include "story/EventActionFactory.h"

namespace FrameWork {
class CommonCShaperCallFun;
}

namespace Lumara {

// Plays a story scene as a chain of events, one step of the current event
// per frame: the scripts answer which actions an event holds
// ("GetLevelEventData", "GetLevelActionData"), most actions are Lua classes
// named in the scripts' action map, and a skip fast-forwards to the next
// event the scripts mark as not skippable ("FilterSkipAction"). Reports the
// end of a chain and of a skip through two one-shot callbacks. Main thread
// only. Nothing in the system starts it: its owner calls BeginSystem.
class EventSystemManager : public host::Component {
public:
    static constexpr int32_t FirstEventId = 0;
    static constexpr int32_t MaxActionCount = 5;
    static constexpr const char* EventSystemDefinesLuaPath = "Game/EventSystem/EventSystemDefines.lua";
    static constexpr const char* EventActionMapTableName = "EventActionMap";

    struct SkipInfo {
        bool canSkip = false;
        int32_t nextStep = 0;
        int32_t targetStep = 0;
    };

    // The runner created last; cleared whenever a runner is destroyed.
    static inline EventSystemManager* Instance = nullptr;
    // The music and sound-effect actions, supplied by the sound folder; until
    // then those types make plain Lua actions of the base Lua class.
    static inline ActionRegisterMap::Maker MusicActionMaker;
    static inline ActionRegisterMap::Maker SoundEffectActionMaker;

    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

    // Reads the Lua action map (the first time only; its errors are raised
    // to the caller) and makes the first event current. The arguments are
    // not used.
    void BeginSystem(int32_t story, int32_t chapter, int32_t lv);
    void UpdateEvent(float time);
    // True while a skip is under way towards a deeper event.
    bool Skip(float skipDelta);
    void StopSkip() { SetBeginSkip(false); }
    bool BeginSkip() const { return m_beginSkip; }
    // Leaving skip mode calls OnSkipFinish once.
    void SetBeginSkip(bool value);
    void ReplayCurrentEvent();
    void ResetEventSystem();
    // The current event's next step, or -1 (logged) when there is none.
    int32_t GetNextStep();
    const std::vector<std::string>* GetNextStepActionDatas() const { return nullptr; }
    bool RegisterAction(const std::string& typeName, ActionRegisterMap::Maker maker);
    bool RemoveAction(const std::string& typeName);

    Event* CurrentEvent() const { return m_curEvent.get(); }
    RunState State() const { return m_State; }
    ActionContext Context() const { return {&LuaActionPathDict, ActionRootPath, BaseLuaClass}; }

    std::function<void()> OnEventSystemFinish;
    std::function<void()> OnSkipFinish;
    std::map<std::string, std::string> LuaActionPathDict;
    std::string ActionRootPath;
    luab::Ref BaseLuaClass;

private:
    void ReadLuaMap();
    // The event, or null when it has no actions or an action has no maker;
    // bad script data raises.
    std::unique_ptr<Event> GenEvent(int32_t n);
    // Six integers from "GetLevelEventData": the next id, then the actions.
    std::vector<int32_t> LevelEventData(int32_t eventID);
    SkipInfo CheckSkip();
    // Ends the current event (a raising action is logged) and drops it.
    void EndCurrent(bool result);
    void FinishChain();
    void ReleaseScriptState();

    std::unique_ptr<EventActionFactory> m_factory;
    std::unique_ptr<Event> m_curEvent;
    RunState m_State = RunState::UnKnow;
    luab::Ref m_mapTable;
    bool m_mapRead = false;
    bool m_beginSkip = false;
    float m_skipTimer = 0;
    float m_skipDelta = 0;
    int32_t m_targetStep = 0;
    std::shared_ptr<FrameWork::CommonCShaperCallFun> m_onLuaDispose;
};

}  // namespace Lumara
