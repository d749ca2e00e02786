/*
 * Subscribes to the host's low-memory notice in Init, reacts to it in MemoryWarning and
 * unsubscribes in OnDestroy. The handler id doubles as the "subscribed" flag, with 0 meaning none.
 */
#include "framework/MemoryCollection.h"

#include <memory>

#include "platform/host/Host.h"

namespace FrameWork {

host::Routine MemoryCollection::Init() {
    if (!m_lowMemoryHandler) {
        m_host = &host::Host::Current();
        // The notice may outlive this component; a gone one is not called.
        std::weak_ptr<host::Component> self = weak_from_this();
        m_lowMemoryHandler = m_host->AddLowMemoryHandler([self] {
            auto alive = std::static_pointer_cast<MemoryCollection>(self.lock());
            if (alive && !alive->IsDestroyed()) alive->MemoryWarning();
        });
    }
    co_await JournaledManager::Init();
}

void MemoryCollection::MemoryWarning() {
    host::Host::Current().App().masterTextureLimit = 1;
    if (m_clearMemory)
        m_clearMemory();
    else
        host::Host::Current().UnloadUnusedAssets();
}

void MemoryCollection::OnDestroy() {
    // m_host is compared with the current host before it is used, since the host that took the
    // handler may be gone by now.
    if (m_host && m_lowMemoryHandler && m_host == host::Host::CurrentOrNull())
        m_host->RemoveLowMemoryHandler(m_lowMemoryHandler);
    m_lowMemoryHandler = 0;
}

}  // namespace FrameWork
