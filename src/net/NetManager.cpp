/*
 * Joins the script side, the current connector and the I/O thread. Outgoing messages go to the
 * connector, or into the resend container when there is none. Incoming frames land in a static
 * queue under a mutex, and OnUpdate drains it on the main thread before flushing output and
 * dispatching socket events. The resend container is also published through a static weak pointer,
 * so I/O code can return unsent bytes without holding a manager.
 */
#include "net/NetManager.h"

#include <stdexcept>

#include "framework/CommonCShaperCallFun.h"
#include "framework/LMDebuger.h"
#include "net/NetConnecterFactory.h"
#include "net/SocketEventDispatch.h"
#include "script/LuaManager.h"

namespace FrameWork {

NetManager::NetManager()
    : JournaledManager("NetManager"),
      m_eventDispatch(std::make_shared<Net::SocketEventDispatch>()),
      _TempMsgContainer(std::make_shared<MsgContainer>()) {
    std::lock_guard<std::mutex> lock(s_resendLock);
    s_resend = _TempMsgContainer;
}

NetManager::~NetManager() {
    std::lock_guard<std::mutex> lock(s_resendLock);
    // A newer manager may have published its own container already; withdrawing that one would
    // make KeepUnsent drop bytes.
    if (s_resend.lock() == _TempMsgContainer) s_resend.reset();
}

std::shared_ptr<Net::SocketClient> NetManager::GenerateNetConnecter() {
    return std::dynamic_pointer_cast<Net::SocketClient>(
        Net::NetConnecterFactory::GenerateNetConnecter(Net::NetConnecterType::Tcp, m_eventDispatch));
}

void NetManager::SetCurretnConnect(std::shared_ptr<Net::INetConnecter> connecter) {
    m_connecter = std::move(connecter);
}

std::shared_ptr<Net::SocketClient> NetManager::GetCurrentConnecter() const {
    return std::dynamic_pointer_cast<Net::SocketClient>(m_connecter);
}

void NetManager::DisConnect() {
    if (!m_connecter) return;
    // Forgotten first: a listener run by the close must not find it current.
    auto connecter = std::move(m_connecter);
    m_connecter.reset();
    connecter->Close();
    connecter->Dispose();
}

void NetManager::SendMessage(uint16_t msgId, ByteBuffer& buffer) {
    // The destructor closes the buffer on every way out, including an exception from SendMsg or
    // AddMsg.
    struct CloseAfter {
        ByteBuffer& buffer;
        ~CloseAfter() { buffer.Close(); }
    } closeAfter{buffer};
    if (m_connecter)
        m_connecter->SendMsg(msgId, buffer);
    else
        _TempMsgContainer->AddMsg(msgId, buffer);
}

void NetManager::FlushErrorSendMsg() {
    if (!m_connecter) throw std::runtime_error("Net:FlushErrorSendMsg,But Socket Client Is nil,Bug~~~");
    // TakeAll has released the container's lock by the time SendMsg runs. That matters, because
    // SendMsg may flush, find the connection lost and append to this same container through
    // KeepUnsent.
    std::vector<uint8_t> kept = _TempMsgContainer->TakeAll();
    if (!kept.empty()) m_connecter->SendMsg(kept.data(), static_cast<int32_t>(kept.size()));
}

void NetManager::ClearSocketEventLister() {
    if (m_eventDispatch) m_eventDispatch->Clear();
}

void NetManager::SetLuaRevEventFun(RevFun RevFun) {
    // An empty function is stored as a null pointer, so the null tests in HasLuaRevEventFun and
    // OnUpdate are enough.
    LuaOnRevFun = RevFun ? std::make_shared<NetManager::RevFun>(std::move(RevFun)) : nullptr;
}

void NetManager::ReleaseLuaRevEventFun() {
    LuaOnRevFun.reset();
}

void NetManager::RevSockectEven(int event, std::shared_ptr<ByteBuffer> data) {
    std::lock_guard<std::mutex> lock(m_lockObject);
    mEvents.emplace_back(event, std::move(data));
}

size_t NetManager::QueuedFrameCount() {
    std::lock_guard<std::mutex> lock(m_lockObject);
    return mEvents.size();
}

void NetManager::KeepUnsent(const uint8_t* data, size_t length) {
    std::shared_ptr<MsgContainer> target;
    {
        std::lock_guard<std::mutex> lock(s_resendLock);
        // The strong reference keeps the container alive through the append even if the manager is
        // destroyed meanwhile.
        target = s_resend.lock();
    }
    if (!target) {
        LMDebuger::LogWarningFormat(LoggeTag::NET,
                                    "Failed to keep {0} unsent bytes: there is no network manager.", length);
        return;
    }
    target->AddMsg(data, static_cast<int32_t>(length));
}

void NetManager::RevErrorSendMsg(const uint8_t* data, int32_t lenght) {
    _TempMsgContainer->AddMsg(data, lenght);
}

void NetManager::RevErrorSendMsg(uint16_t msg, ByteBuffer& buffer) {
    _TempMsgContainer->AddMsg(msg, buffer);
}

host::Routine NetManager::Init() {
    if (LuaManager* lua = LuaManager::Instance()) {
        // The callback holds a weak pointer, so its registration with the Lua manager does not
        // keep this manager alive. shared_from_this requires the manager to be owned by a
        // shared_ptr already.
        std::weak_ptr<NetManager> weak = std::static_pointer_cast<NetManager>(shared_from_this());
        m_luaDisposeCall = std::make_shared<CommonCShaperCallFun>([weak](const std::any&) {
            if (auto self = weak.lock()) self->ReleaseLuaRevEventFun();
        });
        lua->RegisterMsg(LuaManager::MSG_LuaDispos, m_luaDisposeCall);
    }
    co_await JournaledManager::Init();  // yields once
}

void NetManager::OnDestroy() {
    if (m_luaDisposeCall)
        if (LuaManager* lua = LuaManager::Instance())
            lua->RemoveMsg(LuaManager::MSG_LuaDispos, m_luaDisposeCall);
    m_luaDisposeCall.reset();
}

void NetManager::OnUpdate() {
    std::deque<Frame> frames;
    {
        std::lock_guard<std::mutex> lock(m_lockObject);
        // Taking the whole queue at once keeps the lock short; frames arriving during the
        // callbacks wait for the next update.
        frames.swap(mEvents);
    }
    // The callback in use stays held while it runs (a script may replace or
    // release it from inside); it is taken afresh only when it changed.
    std::shared_ptr<RevFun> fun;
    while (!frames.empty()) {
        Frame frame = std::move(frames.front());
        frames.pop_front();
        if (fun != LuaOnRevFun) fun = LuaOnRevFun;
        // Without a receive function the frame is dropped, not kept for a later one.
        if (!fun) continue;
        try {
            (*fun)(frame.first, frame.second);
        } catch (...) {
            std::lock_guard<std::mutex> lock(m_lockObject);
            // The remainder goes in front of newer arrivals to keep the order. If frame 2 of 1, 2,
            // 3 throws while 4 arrives, the queue becomes 3, 4; frame 2 is not retried.
            mEvents.insert(mEvents.begin(), std::make_move_iterator(frames.begin()),
                           std::make_move_iterator(frames.end()));
            throw;
        }
    }
    // Runs after the callbacks, so replies written by them leave in this same update. The
    // IsConnect test matters: flushing a connector that is not connected would move its bytes to
    // the resend buffer and raise a disconnect event.
    if (m_connecter && m_connecter->IsConnect()) m_connecter->Flush();
    if (m_eventDispatch) m_eventDispatch->Dispatch();
}

}  // namespace FrameWork
