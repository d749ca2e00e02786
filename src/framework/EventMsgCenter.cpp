#include "framework/EventMsgCenter.h"

#include <exception>

#include "framework/LMDebuger.h"

namespace FrameWork {

void EventMsgCenter::FireMsgMainThread(MainThreadFireMsgDelete adddelegate) {
    std::lock_guard<std::recursive_mutex> guard(m_lockObject);
    _delegates.push_back(std::move(adddelegate));
}

void EventMsgCenter::Update() {
    std::lock_guard<std::recursive_mutex> guard(m_lockObject);
    while (!_delegates.empty()) {
        MainThreadFireMsgDelete call = std::move(_delegates.front());
        _delegates.pop_front();
        if (!call) continue;
        try {
            call();
        } catch (const std::exception& e) {
            LMDebuger::LogFormat(LoggeTag::FRAMEWORK, "Queued message fire failed: {0}", e.what());
        } catch (...) {
            LMDebuger::Log("Queued message fire failed", LoggeTag::FRAMEWORK);
        }
    }
}

size_t EventMsgCenter::Count() const {
    std::lock_guard<std::recursive_mutex> guard(m_lockObject);
    return _delegates.size();
}

}  // namespace FrameWork
