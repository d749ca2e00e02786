/*
 * Drives a chain of story events from data that Lua functions supply. BeginSystem reads the action
 * map and builds event 0; each update then begins the current event if needed, steps it, and once
 * it stops running reads its next id, ends it and builds the follower. A skip uses the same path
 * but cuts off events that run longer than a given time, until the target comes next. OnCreate has
 * to come before BeginSystem, because building an event needs the factory made there. When the Lua
 * VM goes away, the event, the map and the references are dropped together.
 */
#include "story/EventSystemManager.h"

#include <charconv>
#include <exception>
#include <set>
#include <stdexcept>

#include "framework/CommonCShaperCallFun.h"
#include "framework/LMDebuger.h"
#include "platform/host/Host.h"
#include "platform/lua/TableAccess.h"
#include "platform/lua/Value.h"
#include "platform/lua/ValueArray.h"
#include "script/LuaManager.h"
#include "story/EventActionType.h"
#include "story/LuaAction.h"

namespace Lumara {

namespace {

FrameWork::LuaManager& Lua() {
    auto* lua = FrameWork::LuaManager::Instance();
    if (!lua) throw std::runtime_error("The story events need the Lua VM, which is not running.");
    return *lua;
}

long long FrameNumber() {
    return host::Host::Current().Time().frameCount;
}

// A native-made action type: the sound folder's maker when it gave one,
// else a Lua action of the base Lua class.
ActionRegisterMap::Maker SoundMaker(const ActionRegisterMap::Maker* supplied) {
    // The pointer is followed each time an action is made, so a maker assigned after registration
    // is still picked up. What it points to must outlive the registered function, as the static
    // members do.
    return [supplied](const ActionContext& context, int32_t id,
                      const std::string& type) -> std::shared_ptr<IAction> {
        if (*supplied) return (*supplied)(context, id, type);
        return std::make_shared<LuaAction>(context, id, type);
    };
}

// A one-shot callback: cleared before it runs, so it may set a new one.
void CallOnce(std::function<void()>& callback) {
    auto call = std::move(callback);
    // A moved-from std::function has an unspecified value, so the move alone would not guarantee
    // an empty callback.
    callback = nullptr;
    if (call) call();
}

int32_t ParseType(const luab::Value& value, int32_t actionID) {
    const std::string text = value.AsString();
    int32_t type = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), type);
    // The whole text has to be consumed: "14" gives 14, while "14a", " 14" and a number too large
    // for 32 bits are refused.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw std::runtime_error("The story action " + std::to_string(actionID) + " has the type '" + text +
                                 "', which is not a decimal integer.");
    return type;
}

}  // namespace

void EventSystemManager::OnCreate() {
    Instance = this;
    m_factory = std::make_unique<EventActionFactory>();
    try {
        RegisterAction(EventActionTypeName(static_cast<int32_t>(EventActionType::Music)),
                       SoundMaker(&MusicActionMaker));
        RegisterAction(EventActionTypeName(static_cast<int32_t>(EventActionType::SoundEffect)),
                       SoundMaker(&SoundEffectActionMaker));
    } catch (const std::exception& e) {
        // A second runner while the first lives: its makers are there already.
        FrameWork::LMDebuger::LogException(e);
    }
    if (auto* lua = FrameWork::LuaManager::Instance()) {
        // The callback captures this, so OnDestroy has to take it off the message list before the
        // object goes.
        m_onLuaDispose = std::make_shared<FrameWork::CommonCShaperCallFun>(
            [this](const std::any&) { ReleaseScriptState(); });
        lua->RegisterMsg(FrameWork::LuaManager::MSG_LuaDispos, m_onLuaDispose);
    }
}

void EventSystemManager::OnDestroy() {
    if (m_onLuaDispose)
        if (auto* lua = FrameWork::LuaManager::Instance())
            lua->RemoveMsg(FrameWork::LuaManager::MSG_LuaDispos, m_onLuaDispose);
    m_onLuaDispose.reset();
    if (m_factory) m_factory->Clear();
    m_factory.reset();
    // Dropped without being ended; its actions' references go with it.
    m_curEvent.reset();
    m_mapTable.Release();
    LuaActionPathDict.clear();
    BaseLuaClass.Release();
    Instance = nullptr;
}

void EventSystemManager::ReleaseScriptState() {
    m_curEvent.reset();
    m_mapTable.Release();
    LuaActionPathDict.clear();
    ActionRootPath.clear();
    BaseLuaClass.Release();
    // A new VM brings its own map.
    m_mapRead = false;
    // Set directly and not through SetBeginSkip, so OnSkipFinish is not called when the VM goes
    // away.
    m_beginSkip = false;
    m_State = RunState::UnKnow;
}

void EventSystemManager::OnUpdate() {
    UpdateEvent(static_cast<float>(host::Host::Current().Time().deltaTime));
}

void EventSystemManager::ReadLuaMap() {
    // Read once, also when reading fails.
    m_mapRead = true;
    auto& lua = Lua();
    lua.DoFile(EventSystemDefinesLuaPath);
    m_mapTable = lua.GetTable(EventActionMapTableName);
    if (!m_mapTable.IsTable())
        throw std::runtime_error(std::string("'") + EventSystemDefinesLuaPath + "' defines no table '" +
                                 EventActionMapTableName + "'.");
    // Filled locally and handed to the members after the last check, so a map that raises halfway
    // leaves the paths, the root and the base class as they were.
    std::map<std::string, std::string> dict;
    luab::Ref base;
    for (const auto& [key, value] : luab::TablePairs(m_mapTable)) {
        if (key == "BaseAction") {
            base = value.AsRef();
            if (!base.IsTable())
                throw std::runtime_error(std::string(EventActionMapTableName) +
                                         ".BaseAction is not a table.");
            // The dictionary holds text, so this entry is a mere marker; the table itself is kept
            // in BaseLuaClass.
            dict[key] = "table";
            continue;
        }
        dict[key] = value.AsString();
    }
    auto root = dict.find("ActionRootPath");
    if (root == dict.end())
        throw std::runtime_error(std::string(EventActionMapTableName) + " has no entry 'ActionRootPath'.");
    ActionRootPath = root->second;
    LuaActionPathDict = std::move(dict);
    BaseLuaClass = base;
}

void EventSystemManager::BeginSystem(int32_t, int32_t, int32_t) {
    // The map has to be read before the event is built, since Context hands its paths and base
    // class to each new action.
    if (!m_mapRead) ReadLuaMap();
    m_curEvent = GenEvent(FirstEventId);
}

std::vector<int32_t> EventSystemManager::LevelEventData(int32_t eventID) {
    // The script writes its answer into this shared array. A slot it leaves alone stays 0, which
    // means no action or, in the first slot, no next event.
    auto data = std::make_shared<luab::ValueArray>(std::vector<luab::Value>(6, luab::Value(0)));
    Lua().CallFunction("GetLevelEventData", {luab::Value(data), luab::Value(eventID)});
    std::vector<int32_t> out;
    for (size_t i = 0; i < data->Size(); ++i) {
        const luab::Value& v = (*data)[i];
        if (!v.IsNumber())
            throw std::runtime_error("GetLevelEventData(" + std::to_string(eventID) +
                                     ") wrote no number at " + std::to_string(i + 1) + ".");
        out.push_back(static_cast<int32_t>(v.AsInteger()));
    }
    return out;
}

std::unique_ptr<Event> EventSystemManager::GenEvent(int32_t n) {
    if (n < 0) return nullptr;
    const std::vector<int32_t> data = LevelEventData(n);
    std::vector<int32_t> ids;
    // Empty slots are passed over and the order is kept: {7, 101, 0, 102, 0, 0} gives the actions
    // 101 and 102, with 7 as the next event.
    for (int i = 1; i <= MaxActionCount; ++i)
        if (data[static_cast<size_t>(i)] != 0) ids.push_back(data[static_cast<size_t>(i)]);
    if (ids.empty()) return nullptr;
    auto event = std::make_unique<Event>();
    for (int32_t id : ids) {
        auto row =
            std::make_shared<luab::ValueArray>(std::vector<luab::Value>(7, luab::Value(std::string())));
        Lua().CallFunction("GetLevelActionData", {luab::Value(row), luab::Value(id)});
        const int32_t number = ParseType((*row)[0], id);
        ActionArgs args;
        for (size_t i = 0; i < args.size(); ++i) {
            // Slot 0 of the row holds the type number, so argument i is found at i + 1. Nil is
            // accepted here as well as text and numbers.
            const luab::Value& v = (*row)[i + 1];
            if (!v.IsNil() && !v.IsString() && !v.IsNumber())
                throw std::runtime_error("GetLevelActionData(" + std::to_string(id) + ") wrote no text at " +
                                         std::to_string(i + 2) + ".");
            args[i] = v.AsString();
        }
        auto action = m_factory->GetEventAction(Context(), id, EventActionTypeName(number), args);
        // The actions made so far go with the event: their references are
        // released here, not left behind.
        if (!action) return nullptr;
        event->CurrentActions.push_back(std::move(action));
    }
    event->nEventID = n;
    event->nConnectEventID = data[0];
    event->ActionCount = static_cast<int32_t>(event->CurrentActions.size());
    // Building does not begin the event; the next UpdateEvent sees the false flag and calls
    // BeginEvent.
    event->InitOk = false;
    return event;
}

void EventSystemManager::EndCurrent(bool result) {
    // Moved out first, so an action that asks for the current event during its OnEnd finds none.
    auto event = std::move(m_curEvent);
    if (!event) return;
    try {
        event->EndEvent(result);
    } catch (const std::exception& e) {
        // The rest of its actions stay unended; the event is dropped all the
        // same and their references with it.
        FrameWork::LMDebuger::LogException(e);
    }
}

void EventSystemManager::FinishChain() {
    CallOnce(OnEventSystemFinish);
}

void EventSystemManager::UpdateEvent(float time) {
    if (!m_curEvent) return;
    try {
        // The answer is not needed: if a begin clears InitOk, RunEvent answers UnKnow and the
        // chain moves on in this same call.
        if (!m_curEvent->InitOk) m_curEvent->BeginEvent();
        m_State = m_curEvent->RunEvent(time);
        if (m_State == RunState::excute) {
            if (!m_beginSkip) return;
            // While skipping, a running event is cut off once its time reaches m_skipDelta. With a
            // delta of 0.1 and frames of 0.04 the timer goes 0.04, 0.08, 0.12, so the third frame
            // moves on, and EndCurrent gets false.
            m_skipTimer += time;
            if (m_skipTimer < m_skipDelta) return;
        }
        // Has to be read before EndCurrent: ending empties the action list and drops the event,
        // and with them the next id and any override.
        const int32_t next = m_curEvent->GetNextStep();
        if (m_beginSkip) {
            m_skipTimer = 0;
            // Skip mode ends one event early, so the target itself runs at its normal pace.
            if (next == m_targetStep) SetBeginSkip(false);
        }
        EndCurrent(m_State == RunState::Finish);
        // Both 0, an unset link, and -1 end the chain. Event 0 can therefore start a chain but not
        // be reached by a link.
        if (next <= 0) {
            FinishChain();
            return;
        }
        m_curEvent = GenEvent(next);
    } catch (const std::exception& e) {
        // Bad script data while making the next event: the chain stops.
        FrameWork::LMDebuger::LogException(e);
        m_curEvent.reset();
    }
}

EventSystemManager::SkipInfo EventSystemManager::CheckSkip() {
    SkipInfo info;
    if (!m_curEvent) return info;
    // This first id honours an override by the current event's last action. The ids after it
    // follow the links in the data alone, as no actions are made for them here.
    int32_t id = m_curEvent->GetNextStep();
    info.nextStep = id;
    // A chain that loops without a filtered action would be searched for
    // ever: an id seen before ends the search.
    std::set<int32_t> seen;
    while (id > 0 && seen.insert(id).second) {
        const std::vector<int32_t> data = LevelEventData(id);
        for (int i = 1; i <= MaxActionCount; ++i) {
            const int32_t action = data[static_cast<size_t>(i)];
            if (action == 0) continue;
            auto answer = Lua().CallFunction("FilterSkipAction", {luab::Value(action)});
            if (answer && !answer->empty() && answer->front().IsBool() && answer->front().AsBool()) {
                // If the current event leads to 3, 3 to 5 and 5 to 8, and the filter answers true
                // for an action of 8, then nextStep is 3 and targetStep is 8.
                info.canSkip = true;
                info.targetStep = id;
                return info;
            }
        }
        id = data[0];
    }
    return info;
}

bool EventSystemManager::Skip(float skipDelta) {
    m_skipDelta = skipDelta;
    const SkipInfo info = CheckSkip();
    if (!info.canSkip) return false;
    // The event being left is ended as finished, whatever its real state.
    EndCurrent(true);
    try {
        m_curEvent = GenEvent(info.nextStep);
    } catch (const std::exception& e) {
        FrameWork::LMDebuger::LogException(e);
        m_curEvent.reset();
    }
    // No event to skip from: the chain has stopped as it does in a frame,
    // and no skip is under way that could ever finish.
    if (!m_curEvent) return false;
    m_beginSkip = true;
    m_skipTimer = 0;
    m_targetStep = info.targetStep;
    // The target is already the current event, so there is nothing to fast-forward: the answer is
    // false, yet OnSkipFinish still runs.
    if (m_targetStep == info.nextStep) {
        SetBeginSkip(false);
        return false;
    }
    return true;
}

void EventSystemManager::SetBeginSkip(bool value) {
    // The flag is lowered before the callback runs, so a callback that starts another skip is not
    // undone here.
    m_beginSkip = value;
    if (value) return;
    CallOnce(OnSkipFinish);
}

void EventSystemManager::ReplayCurrentEvent() {
    if (m_curEvent) m_curEvent->BeginEvent();
}

void EventSystemManager::ResetEventSystem() {
    // Stops the chain without calling OnEventSystemFinish. The action map stays read, so a later
    // BeginSystem does not run the script again.
    if (m_curEvent) EndCurrent(m_State == RunState::Finish);
    m_State = RunState::UnKnow;
}

int32_t EventSystemManager::GetNextStep() {
    if (!m_curEvent) {
        FrameWork::LMDebuger::Log("m_curevent is null! frame:" + std::to_string(FrameNumber()));
        return -1;
    }
    const int32_t step = m_curEvent->GetNextStep();
    // 0 is passed on without a log line, although UpdateEvent ends the chain on it.
    if (step >= 0) return step;
    FrameWork::LMDebuger::Log("nextstep < 0!!!" + std::to_string(m_curEvent->nEventID) +
                              " frame:" + std::to_string(FrameNumber()));
    return -1;
}

bool EventSystemManager::RegisterAction(const std::string& typeName, ActionRegisterMap::Maker maker) {
    // The maker goes into the shared map and not into this object, so it is not tied to one
    // runner.
    return ActionRegisterMap::Instance().RegisterGen(typeName, std::move(maker));
}

bool EventSystemManager::RemoveAction(const std::string& typeName) {
    return ActionRegisterMap::Instance().RemoveGen(typeName);
}

}  // namespace Lumara
