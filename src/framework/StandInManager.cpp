/*
 * Writes lifecycle calls to the host's records, each with the current frame count, before passing
 * them on to BaseManager.
 */
#include "framework/StandInManager.h"

#include "platform/host/Host.h"

namespace FrameWork {

void StandInManager::Record(const std::string& call) const {
    if (auto* hostPtr = host::Host::CurrentOrNull())
        hostPtr->Records().Add("manager", m_name + "." + call, std::to_string(hostPtr->Time().frameCount));
}

host::Routine StandInManager::Init() {
    Record("Init");
    co_await BaseManager::Init();
    // Added once the awaited base Init has finished, so the two entries bracket its frames.
    Record("Init.end");
}

void StandInManager::InUpdate(float time) {
    // Only the first update is recorded; later ones just raise the counter.
    if (m_inUpdates++ == 0) Record("InUpdate");
    BaseManager::InUpdate(time);
}

void StandInManager::Exit() {
    Record("Exit");
    BaseManager::Exit();
}

void StandInManager::Reset() {
    Record("Reset");
    BaseManager::Reset();
}

}  // namespace FrameWork
