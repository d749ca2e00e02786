// The received-stream reader: the frame cutter over a stream split at the
// points the input chooses, and a payload reader driven by the input.
// Input: byte 0 = split seed, byte 1 = read-script length k, the next k bytes
// the read script, the rest the stream. Every split must give the same
// frames as the whole stream, and no read may step outside its payload.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <vector>

#include "net/ByteBuffer.h"
#include "net/FrameCutter.h"

namespace {

struct Frame {
    uint16_t id;
    std::vector<uint8_t> payload;
    bool operator==(const Frame&) const = default;
};

void Check(bool ok) {
    if (!ok) std::abort();
}

void ReadPayload(const Frame& frame, const uint8_t* script, size_t scriptSize) {
    FrameWork::ByteBuffer buffer(frame.payload);
    Check(buffer.length() == static_cast<int32_t>(frame.payload.size()));
    for (size_t i = 0; i < scriptSize; ++i) {
        const size_t before = buffer.Remaining();
        try {
            switch (script[i] % 8) {
                case 0:
                    buffer.ReadByte();
                    break;
                case 1:
                    buffer.ReadShort();
                    break;
                case 2:
                    buffer.ReadInt();
                    break;
                case 3:
                    buffer.ReadLong();
                    break;
                case 4:
                    buffer.ReadFloat();
                    break;
                case 5:
                    buffer.ReadDouble();
                    break;
                case 6:
                    Check(buffer.ReadString().size() == before);
                    break;
                default:
                    Check(buffer.ReadBytes().size() == before);
                    break;
            }
        } catch (const std::out_of_range&) {
            Check(buffer.Remaining() == before);  // a short read takes nothing
        }
        Check(buffer.Remaining() <= before);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    uint32_t seed = data[0] * 2654435761u + 1;
    const size_t scriptSize = std::min<size_t>(data[1], size - 2);
    const uint8_t* script = data + 2;
    const uint8_t* stream = script + scriptSize;
    const size_t streamSize = size - 2 - scriptSize;

    std::vector<Frame> whole, split;
    FrameWork::Net::FrameCutter one;
    one.OnReceive(stream, streamSize, [&](uint16_t id, const uint8_t* p, size_t n) {
        whole.push_back({id, {p, p + n}});
    });

    FrameWork::Net::FrameCutter parts;
    size_t offset = 0;
    while (offset < streamSize) {
        seed = seed * 1103515245u + 12345u;
        const size_t chunk = std::min<size_t>(streamSize - offset, 1 + (seed >> 16) % 64);
        parts.OnReceive(stream + offset, chunk, [&](uint16_t id, const uint8_t* p, size_t n) {
            split.push_back({id, {p, p + n}});
        });
        offset += chunk;
    }
    Check(whole == split);
    Check(one.Pending() == parts.Pending());
    Check(one.Pending() < streamSize + 1);

    for (const auto& frame : whole) ReadPayload(frame, script, scriptSize);
    return 0;
}
