/*
 * Implements the resend store as one flat byte vector of framed messages behind a mutex. Both
 * AddMsg forms append at the end, so bytes leave TakeAll in the order they came in. Arguments are
 * checked before the lock is taken, and a refused call leaves the stored bytes as they were.
 */
#include "net/MsgContainer.h"

#include <stdexcept>

#include "net/ByteBuffer.h"
#include "net/WireFrame.h"

namespace FrameWork {

void MsgContainer::AddMsg(const uint8_t* data, int32_t legnt) {
    if (legnt < 0) throw std::invalid_argument("Failed to keep bytes for resending: negative length.");
    if (legnt == 0) return;
    std::lock_guard<std::mutex> lock(m_lock);
    WriterMs.insert(WriterMs.end(), data, data + legnt);
}

void MsgContainer::AddMsg(uint16_t _MsgID, ByteBuffer& buffer) {
    const std::vector<uint8_t> payload = buffer.ToBytes();
    // Must come before the append: a size that cannot be framed throws here, while WriterMs still
    // ends on a whole frame.
    Net::CheckFramePayload(payload.size(), "keep the message for resending");
    std::lock_guard<std::mutex> lock(m_lock);
    Net::AppendFrame(WriterMs, _MsgID, payload.data(), payload.size());
}

void MsgContainer::Clear() {
    std::lock_guard<std::mutex> lock(m_lock);
    WriterMs.clear();
}

std::vector<uint8_t> MsgContainer::TakeAll() {
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<uint8_t> out;
    // Swapping under the lock leaves no gap between reading and clearing in which another thread's
    // append could be lost.
    out.swap(WriterMs);
    return out;
}

std::vector<uint8_t> MsgContainer::Bytes() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return WriterMs;
}

size_t MsgContainer::Position() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return WriterMs.size();
}

}  // namespace FrameWork
