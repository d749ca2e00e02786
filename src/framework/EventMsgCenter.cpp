#include "framework/EventMsgCenter.h"

#include <exception>

#include "framework/CommonEventSet.h"
#include "framework/LMDebuger.h"

namespace FrameWork {

namespace {
// Entries kept between drains: a burst beyond this gives its memory back.
constexpr size_t kKeptCapacity = 4096;
}  // namespace

void EventMsgCenter::FireMsgMainThread(MainThreadFireMsgDelete adddelegate) {
    std::lock_guard<std::recursive_mutex> guard(m_lockObject);
    _delegates.push_back({nullptr, std::any(std::move(adddelegate)), {}});
}

void EventMsgCenter::FireMsgMainThread(std::shared_ptr<CommonEventSet*> set, std::string name,
                                       std::any value) {
    if (!set) return;
    std::lock_guard<std::recursive_mutex> guard(m_lockObject);
    _delegates.push_back({std::move(set), std::move(value), std::move(name)});
}

void EventMsgCenter::Run(Queued& queued) {
    try {
        if (queued.set) {
            if (CommonEventSet* target = *queued.set) target->FireMsg(queued.name, queued.value);
        } else {
            auto& call = std::any_cast<MainThreadFireMsgDelete&>(queued.value);
            if (call) call();
        }
    } catch (const std::exception& e) {
        LMDebuger::LogFormat(LoggeTag::FRAMEWORK, "Queued message fire failed: {0}", e.what());
    } catch (...) {
        LMDebuger::Log("Queued message fire failed", LoggeTag::FRAMEWORK);
    }
}

void EventMsgCenter::Update() {
    std::lock_guard<std::recursive_mutex> guard(m_lockObject);
    if (m_depth > 0) {
        // A drain called from inside a queued call: it goes on with the outer
        // drain's queue, then with what was queued since, in its own storage
        // (the outer drain's entries must not move while one of them runs).
        ++m_depth;
        while (m_drainNext < m_draining.size()) Run(m_draining[m_drainNext++]);
        while (!_delegates.empty()) {
            std::vector<Queued> taken;
            taken.swap(_delegates);
            for (auto& queued : taken) Run(queued);
        }
        --m_depth;
        return;
    }
    ++m_depth;
    while (!_delegates.empty()) {
        m_draining.swap(_delegates);
        m_drainNext = 0;
        // Entries run where they are: what they queue goes to the other
        // vector, so nothing moves under a running call.
        while (m_drainNext < m_draining.size()) Run(m_draining[m_drainNext++]);
        m_draining.clear();
        m_drainNext = 0;
        if (_delegates.empty() && m_draining.capacity() <= kKeptCapacity) m_draining.swap(_delegates);
    }
    std::vector<Queued>().swap(m_draining);
    if (_delegates.capacity() > kKeptCapacity) std::vector<Queued>().swap(_delegates);
    --m_depth;
}

size_t EventMsgCenter::Count() const {
    std::lock_guard<std::recursive_mutex> guard(m_lockObject);
    return _delegates.size() + (m_draining.size() - m_drainNext);
}

}  // namespace FrameWork
