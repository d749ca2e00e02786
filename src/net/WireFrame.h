#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace FrameWork::Net {

// One frame on the game-server connection, the same in both directions:
//   u16 message id, u16 payload length n (both little-endian), n payload bytes.
// Frames follow one another with nothing between them.
inline constexpr size_t FrameHeaderSize = 4;
// The largest payload the length field can state.
inline constexpr size_t MaxFramePayload = 65535;

inline uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Appends one frame. A payload the length field cannot state is refused
// (std::length_error) before anything is appended: framing it with the low
// 16 bits of its size would desynchronise the peer for the rest of the
// connection.
void AppendFrame(std::vector<uint8_t>& out, uint16_t msgId, const uint8_t* payload, size_t size);

// Throws std::length_error when `size` cannot be framed; `operation` names
// the caller in the message.
void CheckFramePayload(size_t size, const char* operation);

// `block` holds whole frames back to back. Answers the size of the longest
// prefix of whole frames that lies within the first `transferred` bytes, so
// that a write which stopped part-way can hand on every frame the peer did
// not receive completely. Bytes that do not parse as frames count as one
// frame that ends the block.
size_t WholeFramesWithin(const uint8_t* block, size_t size, size_t transferred);

}  // namespace FrameWork::Net
