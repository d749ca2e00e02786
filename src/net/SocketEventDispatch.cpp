/*
 * Collects socket events from any thread and hands each to the listener registered for its socket
 * and kind. PushSocketEvent adds to a waiting list under the lock; Dispatch moves that list into
 * the one being worked through and invokes the listeners event by event. The registry maps socket
 * id, then kind, to one listener. It is read and changed without the lock, so registering has to
 * happen on the thread that dispatches.
 */
#include "net/SocketEventDispatch.h"

#include <exception>
#include <optional>

#include "framework/LMDebuger.h"

namespace FrameWork::Net {

// One listener per socket and kind: adding a second replaces the first.
void SocketEventDispatch::AddSocketEventListener(int32_t SocketID, int32_t MsgType, Fun fun) {
    m_eventCenter[SocketID][MsgType] = std::move(fun);
}

void SocketEventDispatch::RemoveSocketEventListener(int32_t SocketID, int32_t MsgType) {
    // Uses find because operator[] would leave an empty entry behind for an unknown socket.
    auto socket = m_eventCenter.find(SocketID);
    if (socket != m_eventCenter.end()) socket->second.erase(MsgType);
}

void SocketEventDispatch::ClearSocketEventLister(int32_t SocketID) {
    m_eventCenter.erase(SocketID);
}

void SocketEventDispatch::Clear() {
    m_eventCenter.clear();
}

bool SocketEventDispatch::HasListener(int32_t SocketID, int32_t MsgType) const {
    auto socket = m_eventCenter.find(SocketID);
    return socket != m_eventCenter.end() && socket->second.count(MsgType) > 0;
}

bool SocketEventDispatch::Contains(const std::vector<SocketEvent>& events, int32_t SocketID,
                                   int32_t MsgType) {
    for (const auto& e : events)
        if (e.SockectID() == SocketID && static_cast<int32_t>(e.MsgType()) == MsgType) return true;
    return false;
}

void SocketEventDispatch::PushSocketEvent(int32_t SocketID, int32_t MsgType, std::string msg) {
    std::lock_guard<std::mutex> lock(m_lockObject);
    // The first text wins: a connection that breaks raises its loss once.
    if (Contains(m_WaitNewAddDispatchEvents, SocketID, MsgType) ||
        Contains(m_WaitForDispatchEvents, SocketID, MsgType))
        return;
    m_WaitNewAddDispatchEvents.emplace_back(SocketID, static_cast<Protocal>(MsgType), std::move(msg));
}

size_t SocketEventDispatch::PendingCount() const {
    std::lock_guard<std::mutex> lock(m_lockObject);
    // Counts the waiting list alone; events being dispatched have already left it.
    return m_WaitNewAddDispatchEvents.size();
}

void SocketEventDispatch::Dispatch() {
    if (m_dispatching) return;  // a listener cannot start a dispatch inside the one running
    m_dispatching = true;
    {
        std::lock_guard<std::mutex> lock(m_lockObject);
        // Keeps the order of the pushes. Whatever is pushed after this block waits for the next
        // call.
        for (auto& e : m_WaitNewAddDispatchEvents) m_WaitForDispatchEvents.push_back(std::move(e));
        m_WaitNewAddDispatchEvents.clear();
    }
    for (size_t i = 0;; ++i) {
        std::optional<SocketEvent> event;
        {
            std::lock_guard<std::mutex> lock(m_lockObject);
            if (i >= m_WaitForDispatchEvents.size()) break;
            // Copied under the lock and used after its release, so the listener can push events
            // itself without blocking on a lock its own thread holds.
            event = m_WaitForDispatchEvents[i];
        }
        const int32_t kind = static_cast<int32_t>(event->MsgType());
        // Looked up per event: an earlier listener may have removed this one.
        Fun fun;
        if (auto socket = m_eventCenter.find(event->SockectID()); socket != m_eventCenter.end())
            if (auto entry = socket->second.find(kind); entry != socket->second.end()) fun = entry->second;
        // An event without a listener is dropped with the rest of the list, not kept for a
        // listener added later.
        if (!fun) continue;
        try {
            fun->Invoke(std::any(event->Msg()));
            LMDebuger::LogFormat(
                LoggeTag::NET,
                "<color=#00857A> Complete Socket Event Dispatch Sockect ID:{0} MsgType:{1} </color>",
                event->SockectID(), ProtocalName(kind));
        } catch (const std::exception& e) {
            // One failing listener must not cost the others their events.
            LMDebuger::LogWarningFormat(LoggeTag::NET,
                                        "Failed to dispatch socket event '{0}' of socket {1}: {2}",
                                        ProtocalName(kind), event->SockectID(), e.what());
        } catch (...) {
            LMDebuger::LogWarningFormat(LoggeTag::NET,
                                        "Failed to dispatch socket event '{0}' of socket {1}: unknown error.",
                                        ProtocalName(kind), event->SockectID());
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_lockObject);
        m_WaitForDispatchEvents.clear();
    }
    m_dispatching = false;
}

}  // namespace FrameWork::Net
