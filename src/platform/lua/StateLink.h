#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

struct lua_State;

namespace luab {

class State;

// What every reference keeps of its state: the VM while it is open, and the
// generation that tells one VM from the next. Closing a state clears `L`, so
// anything still holding the link sees a closed VM instead of a freed one.
//
// The VM belongs to the thread that created it. A reference may still be
// copied and dropped anywhere (callbacks travel with download and kit work),
// so a release made on another thread only queues its registry slot here; the
// owning thread unrefs the queue each frame and when it closes the state.
struct StateLink {
    lua_State* L = nullptr;  // written by the owning thread only, under `m_pendingLock`
    State* owner = nullptr;
    uint64_t generation = 0;
    // Registry slot of the state's traceback handler, for hot calls that
    // reach it by number rather than by key.
    int traceback = -2;
    std::thread::id thread = std::this_thread::get_id();
    // Slots held, queued releases included until they are drained.
    std::atomic<int> liveRefs{0};

    bool Alive() const { return L != nullptr; }
    bool OnOwnerThread() const { return std::this_thread::get_id() == thread; }

    // Releases a registry slot: at once on the owning thread, queued from any
    // other. A slot of a closed VM is simply forgotten.
    void ReleaseSlot(int ref);
    // Owning thread: unrefs every queued slot; answers how many.
    int DrainReleases();
    // Owning thread: the VM is going; queued slots die with it.
    void Close();
    size_t PendingReleases() const;

private:
    mutable std::mutex m_pendingLock;
    std::vector<int> m_pending;
};

}  // namespace luab
