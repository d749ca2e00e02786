/*
 * Keeps callbacks by message name and runs them when the name is fired. Registration, removal and
 * firing meet in one shared list per name, whose firing count tells a removal whether a callback
 * may still be running. Fires from other threads do not touch the lists; they go to the
 * EventMsgCenter queue, whose drain calls FireMsg later.
 */
#include "framework/CommonEventSet.h"

#include <algorithm>
#include <exception>

#include "framework/EventMsgCenter.h"
#include "framework/LMDebuger.h"

namespace FrameWork {

CommonEventSet::CommonEventSet() : m_alive(std::make_shared<CommonEventSet*>(this)) {}

CommonEventSet::~CommonEventSet() {
    *m_alive = nullptr;
}

std::shared_ptr<CommonEventSet::CallList>* CommonEventSet::Lookup(const std::string& name) {
    if (m_lastName && *m_lastName == name) return m_lastList;
    auto it = _MsgMap.find(name);
    if (it == _MsgMap.end()) return nullptr;
    // Points at the map's own key, not at the argument, which may be gone by the next call.
    m_lastName = &it->first;
    m_lastList = &it->second;
    return m_lastList;
}

void CommonEventSet::RegisterMsg(const std::string& name, CallFun cb) {
    auto& list = _MsgMap[name];
    // operator[] leaves a null pointer under a new name; the other methods rely on each entry
    // having a list.
    if (!list) list = std::make_shared<CallList>();
    list->calls.push_back(std::move(cb));
}

void CommonEventSet::RemoveMsg(const std::string& name, const CallFun& cb) {
    auto* found = Lookup(name);
    if (!found) return;
    CallList& list = **found;
    auto pos = std::find(list.calls.begin(), list.calls.end(), cb);
    if (pos == list.calls.end()) return;
    // A running fire may be inside this very callback.
    if (list.firing > 0) list.retired.push_back(std::move(*pos));
    list.calls.erase(pos);
}

void CommonEventSet::FireMsg(const std::string& name, const std::any& value) {
    auto* found = Lookup(name);
    if (!found || (*found)->calls.empty()) return;
    // This copy keeps the list alive if a callback clears the map entry that found points to.
    std::shared_ptr<CallList> held = *found;
    CallList& list = *held;
    struct Firing {
        CallList& list;
        explicit Firing(CallList& l) : list(l) { ++list.firing; }
        ~Firing() {
            if (--list.firing == 0) list.retired.clear();
        }
    } firing(list);
    // Positions are visited from the end and the count is read afresh at each
    // one, so callbacks may add or remove registrations while the fire runs.
    for (auto i = static_cast<std::ptrdiff_t>(list.calls.size()) - 1; i >= 0; --i) {
        // Removals can leave i past the end: if the callback at 4 of five removes three, positions
        // 3 and 2 are skipped and 1 is next.
        if (i >= static_cast<std::ptrdiff_t>(list.calls.size())) continue;
        // A raw pointer is enough, since RemoveMsg moves a callback removed during a fire into
        // retired.
        BaseCommonCallFun* cb = list.calls[static_cast<size_t>(i)].get();
        if (!cb) continue;
        try {
            cb->Invoke(value);
        } catch (const std::exception& e) {
            LMDebuger::LogFormat(LoggeTag::FRAMEWORK, "Message '{0}' callback failed: {1}", name, e.what());
        } catch (...) {
            LMDebuger::LogFormat(LoggeTag::FRAMEWORK, "Message '{0}' callback failed", name);
        }
    }
}

void CommonEventSet::FireMsgThread(const std::string& name, std::any value) {
    EventMsgCenter::Instance().FireMsgMainThread(m_alive, name, std::move(value));
}

bool CommonEventSet::HasMsg(const std::string& name, const CallFun& cb) const {
    auto it = _MsgMap.find(name);
    if (it == _MsgMap.end()) return false;
    const auto& list = it->second->calls;
    return std::find(list.begin(), list.end(), cb) != list.end();
}

void CommonEventSet::RemoveAll() {
    // A list being fired stays with its fire, its callbacks included.
    m_lastName = nullptr;
    m_lastList = nullptr;
    _MsgMap.clear();
}

}  // namespace FrameWork
