#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "framework/ManagerInstance.h"
#include "framework/JournaledManager.h"
#include "net/ByteBuffer.h"
#include "net/INetConnecter.h"
#include "net/ISocketEventDispatch.h"
#include "net/MsgContainer.h"
#include "net/SocketClient.h"

namespace FrameWork {

// The scripts' way to the game server: makes connectors, keeps the current
// one, sends through it (or keeps frames for later), hands the frames the
// I/O thread received to one script receive function once per frame,
// flushes the connection's output and dispatches the socket events.
//
// Scripts are only ever called with no lock held: a script that disconnects
// from inside a callback needs the connection's lock, which the I/O thread
// holds while it queues frames and events. (Its manager calls are journalled on the host, as every manager's
// are.)
class NetManager : public JournaledManager, public ManagerInstance<NetManager> {
public:
    // The receive function: (message id 0-65535, read-mode payload).
    using RevFun = std::function<void(int msgId, const std::shared_ptr<ByteBuffer>& payload)>;

    NetManager();
    ~NetManager() override;

    // A new connector on this manager's dispatcher; it does not become current.
    std::shared_ptr<Net::SocketClient> GenerateNetConnecter();
    void SetCurretnConnect(std::shared_ptr<Net::INetConnecter> connecter);
    // The current connector when it is a SocketClient.
    std::shared_ptr<Net::SocketClient> GetCurrentConnecter() const;
    const std::shared_ptr<Net::INetConnecter>& CurrentConnecter() const { return m_connecter; }
    // Closes and disposes the current connector and forgets it.
    void DisConnect();
    // Sends one frame through the current connector, or keeps it in the
    // resend buffer when there is none. The buffer is closed afterwards,
    // also when the frame was refused, so a buffer is sent at most once.
    void SendMessage(uint16_t msgId, ByteBuffer& buffer);
    // Hands the resend buffer to the current connector (it leaves with the
    // next flush). Throws without a current connector.
    void FlushErrorSendMsg();
    void ClearSocketEventLister();
    // Replaces the receive function; the one it replaces is released.
    void SetLuaRevEventFun(RevFun RevFun);
    bool HasLuaRevEventFun() const { return static_cast<bool>(LuaOnRevFun); }

    // I/O thread: queues one received frame for the scripts.
    static void RevSockectEven(int event, std::shared_ptr<ByteBuffer> data);
    // Frames queued and not yet handed to the scripts.
    static size_t QueuedFrameCount();
    // Any thread: keeps bytes (whole frames) for resending on the live
    // manager's resend buffer; dropped when there is no manager.
    static void KeepUnsent(const uint8_t* data, size_t length);

    void RevErrorSendMsg(const uint8_t* data, int32_t lenght);
    void RevErrorSendMsg(uint16_t msg, ByteBuffer& buffer);

    host::Routine Init() override;
    // Leaving the connection as it is when the app goes away or comes back.
    void Exit() override { JournaledManager::Exit(); }
    void OnFront() override {}
    void OnBack() override {}

    // The per-frame hand-over: frames to the receive function, the flush,
    // then the socket events. When the receive function throws, the frames
    // not yet handed over stay queued for the next frame and the rest of
    // this update is skipped; the error goes to the host.
    void OnUpdate() override;
    void OnDestroy() override;

    const std::shared_ptr<Net::ISocketEventDispatch>& EventDispatch() const { return m_eventDispatch; }
    MsgContainer& TempMsgContainer() { return *_TempMsgContainer; }

private:
    using Frame = std::pair<int, std::shared_ptr<ByteBuffer>>;

    void ReleaseLuaRevEventFun();

    static inline std::mutex m_lockObject;
    static inline std::deque<Frame> mEvents;
    // The resend buffer the I/O thread reaches, published by the newest manager.
    static inline std::mutex s_resendLock;
    static inline std::weak_ptr<MsgContainer> s_resend;

    std::shared_ptr<Net::INetConnecter> m_connecter;
    // Shared so that a call in progress keeps its function alive when the
    // function replaces itself.
    std::shared_ptr<RevFun> LuaOnRevFun;
    std::shared_ptr<Net::ISocketEventDispatch> m_eventDispatch;
    std::shared_ptr<MsgContainer> _TempMsgContainer;
    std::shared_ptr<BaseCommonCallFun> m_luaDisposeCall;
};

}  // namespace FrameWork
