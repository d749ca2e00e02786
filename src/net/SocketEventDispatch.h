#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "net/ISocketEventDispatch.h"
#include "net/SocketEvent.h"

namespace FrameWork::Net {

// Socket events pushed by any thread, merged while pending, and dispatched
// once per frame on the main thread. The lists are guarded by one lock for
// all dispatchers; the listener registry belongs to the main thread.
//
// Listeners run with no lock held: a listener that closes its connection
// needs the connection's lock, which an I/O thread may hold while it waits
// to push an event here. The list being dispatched stays visible to pushes
// while the listeners run, so an event pushed meanwhile is still merged
// against it.
class SocketEventDispatch : public ISocketEventDispatch {
public:
    void AddSocketEventListener(int32_t SocketID, int32_t MsgType, Fun fun) override;
    void RemoveSocketEventListener(int32_t SocketID, int32_t MsgType) override;
    void ClearSocketEventLister(int32_t SocketID) override;
    void PushSocketEvent(int32_t SocketID, int32_t MsgType, std::string msg) override;
    void Dispatch() override;
    void Clear() override;

    // Events waiting for the next dispatch.
    size_t PendingCount() const;
    bool HasListener(int32_t SocketID, int32_t MsgType) const;

private:
    static bool Contains(const std::vector<SocketEvent>& events, int32_t SocketID, int32_t MsgType);

    std::map<int32_t, std::map<int32_t, Fun>> m_eventCenter;
    std::vector<SocketEvent> m_WaitForDispatchEvents;
    std::vector<SocketEvent> m_WaitNewAddDispatchEvents;
    bool m_dispatching = false;
    static inline std::mutex m_lockObject;
};

}  // namespace FrameWork::Net
