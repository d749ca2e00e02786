#include "platform/lua/StateLink.h"

#include <lua.hpp>

namespace luab {

void StateLink::ReleaseSlot(int ref) {
    if (ref == LUA_NOREF || ref == LUA_REFNIL) return;
    if (OnOwnerThread()) {
        if (!Alive()) return;
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
        --liveRefs;
        return;
    }
    // Checked under the lock Close takes, so a slot is never queued for a VM
    // that is already gone.
    std::lock_guard lock(m_pendingLock);
    if (L) m_pending.push_back(ref);
}

int StateLink::DrainReleases() {
    std::vector<int> queued;
    {
        std::lock_guard lock(m_pendingLock);
        if (!L) return 0;
        queued.swap(m_pending);
    }
    for (int ref : queued) luaL_unref(L, LUA_REGISTRYINDEX, ref);
    liveRefs -= static_cast<int>(queued.size());
    return static_cast<int>(queued.size());
}

void StateLink::Close() {
    std::lock_guard lock(m_pendingLock);
    L = nullptr;
    owner = nullptr;
    m_pending.clear();
    liveRefs = 0;
}

size_t StateLink::PendingReleases() const {
    std::lock_guard lock(m_pendingLock);
    return m_pending.size();
}

}  // namespace luab
