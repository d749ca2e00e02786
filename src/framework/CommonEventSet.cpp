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

void CommonEventSet::RegisterMsg(const std::string& name, CallFun cb) {
    auto& list = _MsgMap[name];
    if (!list) list = std::make_shared<CallList>();
    list->push_back(std::move(cb));
}

void CommonEventSet::RemoveMsg(const std::string& name, const CallFun& cb) {
    auto it = _MsgMap.find(name);
    if (it == _MsgMap.end()) return;
    auto& list = *it->second;
    auto pos = std::find(list.begin(), list.end(), cb);
    if (pos != list.end()) list.erase(pos);
}

void CommonEventSet::FireMsg(const std::string& name, const std::any& value) {
    auto it = _MsgMap.find(name);
    if (it == _MsgMap.end()) return;
    std::shared_ptr<CallList> list = it->second;
    if (list->empty()) return;
    // Positions are visited from the end and the count is read afresh at each
    // one, so callbacks may add or remove registrations while the fire runs.
    for (auto i = static_cast<std::ptrdiff_t>(list->size()) - 1; i >= 0; --i) {
        if (i >= static_cast<std::ptrdiff_t>(list->size())) continue;
        CallFun cb = (*list)[static_cast<size_t>(i)];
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
    EventMsgCenter::Instance().FireMsgMainThread([alive = m_alive, name, value = std::move(value)] {
        if (CommonEventSet* set = *alive) set->FireMsg(name, value);
    });
}

bool CommonEventSet::HasMsg(const std::string& name, const CallFun& cb) const {
    auto it = _MsgMap.find(name);
    if (it == _MsgMap.end()) return false;
    const auto& list = *it->second;
    return std::find(list.begin(), list.end(), cb) != list.end();
}

void CommonEventSet::RemoveAll() {
    _MsgMap.clear();
}

}  // namespace FrameWork
