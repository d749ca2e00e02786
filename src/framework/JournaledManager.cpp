/*
 * Adds a host record, when there is a host, before passing each life-cycle call on to BaseManager.
 */
#include "framework/JournaledManager.h"

#include "platform/host/Host.h"

namespace FrameWork {

void JournaledManager::Record(const std::string& call) const {
    if (auto* hostPtr = host::Host::CurrentOrNull())
        hostPtr->Records().Add("manager", m_name + "." + call, std::to_string(hostPtr->Time().frameCount));
}

host::Routine JournaledManager::Init() {
    Record("Init");
    co_await BaseManager::Init();
    Record("Init.end");
}

void JournaledManager::InUpdate(float time) {
    // The post-increment lets only the call that finds 0 write a record; later ones just raise the
    // count.
    if (m_inUpdates++ == 0) Record("InUpdate");
    BaseManager::InUpdate(time);
}

void JournaledManager::Exit() {
    Record("Exit");
    BaseManager::Exit();
}

void JournaledManager::Reset() {
    Record("Reset");
    BaseManager::Reset();
}

}  // namespace FrameWork
