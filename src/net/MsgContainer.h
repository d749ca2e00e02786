#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

namespace FrameWork {

class ByteBuffer;

// The resend buffer: whole frames kept while no connector was set, and the
// unsent bytes of connections that broke, until the scripts send them on
// the next connection. I/O threads append to it while the main thread sends
// from it, so every access takes its lock.
class MsgContainer {
public:
    // Appends the first `legnt` bytes of `data` (already framed).
    void AddMsg(const uint8_t* data, int32_t legnt);
    // Appends one frame; a payload over the frame limit is refused
    // (std::length_error) and nothing is appended.
    void AddMsg(uint16_t _MsgID, ByteBuffer& buffer);
    void Clear();
    // Hands out every byte kept and empties the buffer in one step, so a
    // byte is sent on at most once.
    std::vector<uint8_t> TakeAll();
    // A copy of the bytes kept.
    std::vector<uint8_t> Bytes() const;
    size_t Position() const;

private:
    mutable std::mutex m_lock;
    std::vector<uint8_t> WriterMs;
};

}  // namespace FrameWork
