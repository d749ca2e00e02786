#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/WireFrame.h"

namespace FrameWork::Net {

// Cuts a received byte stream into frames. Keeps only the unread rest (a
// partial header or a partial frame) between calls, so a frame is delivered
// once, when its last byte arrives, however the stream was split.
class FrameCutter {
public:
    // Hands every frame completed by these bytes, in order, to
    // deliver(msgId, payload, payloadSize). The payload pointer is valid only
    // during the call.
    template <class Deliver>
    void OnReceive(const uint8_t* bytes, size_t n, Deliver&& deliver);

    // Drops any partial frame.
    void Reset() { m_ReaderMs.clear(); }
    // Bytes received and not yet cut into a frame.
    size_t Pending() const { return m_ReaderMs.size(); }

private:
    // Delivers the whole frames at the start of [data, data + size) and
    // answers how many bytes they took.
    template <class Deliver>
    static size_t Cut(const uint8_t* data, size_t size, Deliver& deliver);

    std::vector<uint8_t> m_ReaderMs;
};

template <class Deliver>
size_t FrameCutter::Cut(const uint8_t* data, size_t size, Deliver& deliver) {
    size_t offset = 0;
    while (size - offset >= FrameHeaderSize) {
        const uint16_t msgId = ReadU16(data + offset);
        const size_t payloadSize = ReadU16(data + offset + 2);
        if (size - offset - FrameHeaderSize < payloadSize) break;
        deliver(msgId, data + offset + FrameHeaderSize, payloadSize);
        offset += FrameHeaderSize + payloadSize;
    }
    return offset;
}

template <class Deliver>
void FrameCutter::OnReceive(const uint8_t* bytes, size_t n, Deliver&& deliver) {
    if (m_ReaderMs.empty()) {
        // The common case: nothing carried over, so frames are cut straight
        // from the read buffer and only the tail is kept.
        const size_t used = Cut(bytes, n, deliver);
        m_ReaderMs.assign(bytes + used, bytes + n);
        return;
    }
    m_ReaderMs.insert(m_ReaderMs.end(), bytes, bytes + n);
    const size_t used = Cut(m_ReaderMs.data(), m_ReaderMs.size(), deliver);
    m_ReaderMs.erase(m_ReaderMs.begin(), m_ReaderMs.begin() + static_cast<std::ptrdiff_t>(used));
}

}  // namespace FrameWork::Net
