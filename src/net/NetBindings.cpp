/*
 * Publishes the network classes to Lua by building one method table per class. Scripts obtain a
 * SocketClient from NetManager's GenerateNetConnecter, make it current with SetCurretnConnect,
 * fill a ByteBuffer and pass it to SendMessage. The quoted names are what scripts call, so their
 * spelling has to stay as it is even where it looks odd. Lambdas stand in where an argument needs
 * narrowing, a check or a pointer conversion before the C++ method can take it.
 */
#include "net/NetBindings.h"

#include <cstdint>
#include <memory>
#include <string>

#include "net/ByteBuffer.h"
#include "net/NetManager.h"
#include "net/SocketClient.h"
#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"

namespace FrameWork {

namespace {

using Net::SocketClient;
using Buffer = std::shared_ptr<ByteBuffer>;

// Script numbers reach the integer writers as exact 64-bit integers (the
// bridge truncates toward zero and refuses NaN, the infinities and values
// outside that range); each writer keeps the low bits of its width.
void RegisterByteBuffer(luab::State& state) {
    // The casts in the write lambdas do the narrowing: WriteByte with 300 stores 44 (300 - 256),
    // and with -1 stores 255. WriteInt goes through uint32_t first, so 4294967295 comes out as -1.
    // WriteLong needs no cast, as it takes the full 64-bit value. ReadByte and ReadShort are cast
    // to int before they go back to the script.
    luab::Module(state, "FrameWork")
        .Class<ByteBuffer>("ByteBuffer")
        .Constructor([] { return std::make_shared<ByteBuffer>(); })
        .Constructor([](luab::Bytes data) { return std::make_shared<ByteBuffer>(std::move(data)); })
        .Method("WriteByte", [](ByteBuffer& b, int64_t v) { b.WriteByte(static_cast<uint8_t>(v)); })
        .Method("WriteShort", [](ByteBuffer& b, int64_t v) { b.WriteShort(static_cast<uint16_t>(v)); })
        .Method("WriteInt",
                [](ByteBuffer& b, int64_t v) { b.WriteInt(static_cast<int32_t>(static_cast<uint32_t>(v))); })
        .Method("WriteLong", &ByteBuffer::WriteLong)
        .Method("WriteFloat", [](ByteBuffer& b, double v) { b.WriteFloat(static_cast<float>(v)); })
        .Method("WriteDouble", &ByteBuffer::WriteDouble)
        .Method("WriteString", &ByteBuffer::WriteString)
        .Method("WriteBytes", [](ByteBuffer& b, const luab::Bytes& v) { b.WriteBytes(v); })
        .Method("WriteBuffer", &ByteBuffer::WriteBuffer)
        .Method("ReadByte", [](ByteBuffer& b) { return static_cast<int>(b.ReadByte()); })
        .Method("ReadShort", [](ByteBuffer& b) { return static_cast<int>(b.ReadShort()); })
        .Method("ReadInt", &ByteBuffer::ReadInt)
        .Method("ReadLong", &ByteBuffer::ReadLong)
        .Method("ReadFloat", &ByteBuffer::ReadFloat)
        .Method("ReadDouble", &ByteBuffer::ReadDouble)
        .Method("ReadString", &ByteBuffer::ReadString)
        .Method("ReadBytes", &ByteBuffer::ReadBytes)
        .Method("ReadBuffer", &ByteBuffer::ReadBuffer)
        .Method("ReadBufferEx", &ByteBuffer::ReadBufferEx)
        .Method("ToBytes", &ByteBuffer::ToBytes)
        .Method("Flush", &ByteBuffer::Flush)
        .Method("length", &ByteBuffer::length)
        .Method("Close", &ByteBuffer::Close);
}

void RegisterSocketClient(luab::State& state) {
    // No constructor is registered, because a connector needs a socket id and a dispatcher, which
    // the factory and NetManager supply. SendMsg and Flush are left out too, so script traffic
    // goes through NetManager, which keeps messages when there is no connector and flushes once
    // per update.
    luab::Module(state)
        .Class<SocketClient>("SocketClient")
        .Method("GUIID", &SocketClient::GUIID)
        .Method("ConnectServer", &SocketClient::ConnectServer)
        .Method("Reset", &SocketClient::Reset)
        .Method("Close", &SocketClient::Close)
        .Method("IsConnect", &SocketClient::IsConnect)
        .Method("Dispose", &SocketClient::Dispose)
        .Method("AddSocketEventListener", &SocketClient::AddSocketEventListener)
        .Method("RemoveSocketEventListener", &SocketClient::RemoveSocketEventListener)
        .Method("ClearSocketEventListner", &SocketClient::ClearSocketEventListner);
}

void RegisterNetManager(luab::State& state) {
    luab::Module(state, "FrameWork")
        .Class<NetManager, BaseManager>("NetManager")
        .StaticProperty("Instance", &NetManager::Instance, &NetManager::SetInstance)
        .Method("GenerateNetConnecter", &NetManager::GenerateNetConnecter)
        .Method("SetCurretnConnect",
                [](NetManager& m, std::shared_ptr<SocketClient> connecter) {
                    // The pointer converts to the INetConnecter base here. An empty one leaves the
                    // manager without a current connector, and later messages then go to the
                    // resend buffer.
                    m.SetCurretnConnect(std::move(connecter));
                })
        .Method("GetCurrentConnecter", &NetManager::GetCurrentConnecter)
        .Method("DisConnect", &NetManager::DisConnect)
        .Method("SendMessage",
                [](NetManager& m, uint16_t msgId, const Buffer& buffer) {
                    // The manager takes a reference, so an empty pointer has to be turned into an
                    // error before it is dereferenced.
                    if (!buffer) throw std::invalid_argument("Failed to send message: no ByteBuffer given.");
                    m.SendMessage(msgId, *buffer);
                })
        .Method("FlushErrorSendMsg", &NetManager::FlushErrorSendMsg)
        .Method("ClearSocketEventLister", &NetManager::ClearSocketEventLister)
        .Method("SetLuaRevEventFun", &NetManager::SetLuaRevEventFun);
}

}  // namespace

void RegisterNetBindings(luab::State& state) {
    RegisterByteBuffer(state);
    RegisterSocketClient(state);
    RegisterNetManager(state);
}

}  // namespace FrameWork
