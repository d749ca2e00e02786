/*
 * Builds frames for sending and finds the frame borders in a block of built ones.
 */
#include "net/WireFrame.h"

#include <stdexcept>

#include <fmt/format.h>

namespace FrameWork::Net {

void CheckFramePayload(size_t size, const char* operation) {
    if (size > MaxFramePayload)
        throw std::length_error(
            fmt::format("Failed to {}: a payload of {} bytes exceeds the frame limit of {} bytes.", operation,
                        size, MaxFramePayload));
}

void AppendFrame(std::vector<uint8_t>& out, uint16_t msgId, const uint8_t* payload, size_t size) {
    CheckFramePayload(size, "frame the message");
    // Low byte first: id 0x1234 with a payload of 5 bytes gives 34 12 05 00.
    const uint8_t header[FrameHeaderSize] = {
        static_cast<uint8_t>(msgId & 0xFF), static_cast<uint8_t>(msgId >> 8),
        static_cast<uint8_t>(size & 0xFF), static_cast<uint8_t>(size >> 8)};
    out.insert(out.end(), header, header + FrameHeaderSize);
    if (size) out.insert(out.end(), payload, payload + size);
}

size_t WholeFramesWithin(const uint8_t* block, size_t size, size_t transferred) {
    size_t offset = 0;
    while (size - offset >= FrameHeaderSize) {
        // With frames of 6 and 10 bytes and 12 bytes transferred, the first ends at 6 and counts,
        // the second ends at 16 and does not, so the answer is 6.
        const size_t end = offset + FrameHeaderSize + ReadU16(block + offset + 2);
        if (end > size || end > transferred) break;
        offset = end;
    }
    return offset;
}

}  // namespace FrameWork::Net
