/*
 * Carries the id of a socket, the kind of event and its text as one value; the constructor fills
 * it and the getters read it back.
 */
#pragma once
#include <cstdint>
#include <string>

#include "net/Protocal.h"

namespace FrameWork::Net {

// One queued socket event.
class SocketEvent {
public:
    SocketEvent(int32_t socketID, Protocal msgType, std::string msg)
        : m_socketID(socketID), m_msgType(msgType), m_msg(std::move(msg)) {}

    int32_t SockectID() const { return m_socketID; }
    Protocal MsgType() const { return m_msgType; }
    const std::string& Msg() const { return m_msg; }

private:
    int32_t m_socketID;
    Protocal m_msgType;
    std::string m_msg;
};

}  // namespace FrameWork::Net
