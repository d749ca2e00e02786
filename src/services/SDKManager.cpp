#include "services/SDKManager.h"

#include "platform/host/Host.h"

namespace FrameWork {

void SDKManager::Init() {
    if (m_Inited) return;
    m_Inited = true;
    if (auto* hostPtr = host::Host::CurrentOrNull()) hostPtr->Records().Add("sdk", "SDKManager.Init");
}

}  // namespace FrameWork
