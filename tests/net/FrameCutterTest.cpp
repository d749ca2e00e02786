/*
 * Tests the wire format in both directions: AppendFrame builds frames, WholeFramesWithin finds how
 * much of a sent block ends on a frame boundary, and FrameCutter turns received chunks back into
 * frames. A frame is a two-byte id and a two-byte payload length, low byte first, followed by the
 * payload. The cutter keeps an unfinished frame between OnReceive calls, and Pending tells how
 * many bytes it holds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "net/FrameCutter.h"
#include "net/WireFrame.h"

using namespace FrameWork::Net;

namespace {

using Bytes = std::vector<uint8_t>;

// The defaulted comparison covers id and payload, which lets whole vectors of frames be compared
// at once.
struct Frame {
    uint16_t id;
    Bytes payload;
    bool operator==(const Frame&) const = default;
};

// Joins the frames without separators; only the length in each header tells a receiver where the
// next one starts.
Bytes Stream(const std::vector<Frame>& frames) {
    Bytes out;
    for (const auto& f : frames) AppendFrame(out, f.id, f.payload.data(), f.payload.size());
    return out;
}

// Copies each payload inside the callback, so the later comparison does not depend on how long the
// cutter's pointer stays valid.
struct Collector {
    std::vector<Frame> frames;
    void Feed(FrameCutter& cutter, const uint8_t* data, size_t n) {
        cutter.OnReceive(data, n, [this](uint16_t id, const uint8_t* p, size_t size) {
            frames.push_back({id, Bytes(p, p + size)});
        });
    }
};

TEST(WireFrameTest, FrameIsIdLengthPayloadLittleEndian) {
    const Bytes payload{1, 2, 3};
    Bytes out;
    AppendFrame(out, 0x1234, payload.data(), payload.size());
    EXPECT_EQ(out, (Bytes{0x34, 0x12, 0x03, 0x00, 0x01, 0x02, 0x03}));
}

TEST(WireFrameTest, PayloadBeyondTheLengthFieldIsRefusedBeforeAppending) {
    Bytes big(MaxFramePayload + 1, 7);
    // The existing 9 shows that a refused append leaves the output untouched, with no stray header
    // behind.
    Bytes out{9};
    EXPECT_THROW(AppendFrame(out, 1, big.data(), big.size()), std::length_error);
    EXPECT_EQ(out, Bytes{9});
    // One byte less is exactly the maximum. The frame starts after the 9, so its id is at indexes
    // 1 and 2 and its length at 3 and 4, both FF for 65535.
    big.pop_back();
    AppendFrame(out, 1, big.data(), big.size());
    EXPECT_EQ(out.size(), 1 + FrameHeaderSize + MaxFramePayload);
    EXPECT_EQ(out[3], 0xFF);
    EXPECT_EQ(out[4], 0xFF);
}

TEST(WireFrameTest, WholeFramesWithinStopsAtTheFirstFrameNotFullyTransferred) {
    // Frames of 4+2, 4+0 and 4+3 bytes: boundaries at 6, 10 and 17.
    const Bytes block = Stream({{1, {1, 2}}, {2, {}}, {3, {1, 2, 3}}});
    ASSERT_EQ(block.size(), 17u);
    // Pairs of bytes transferred and the expected result, which rounds down to the last boundary
    // reached: 9 gives 6, and 16 gives 10.
    const std::vector<std::pair<size_t, size_t>> cases = {{0, 0},   {5, 0},   {6, 6},  {9, 6},
                                                          {10, 10}, {16, 10}, {17, 17}};
    for (const auto& [transferred, whole] : cases)
        EXPECT_EQ(WholeFramesWithin(block.data(), block.size(), transferred), whole) << transferred;
    // A truncated trailing frame never counts as whole.
    EXPECT_EQ(WholeFramesWithin(block.data(), 15, 15), 10u);
}

class FrameCutterTest : public ::testing::Test {
protected:
    // Covers an ordinary payload, an empty one and the largest the length field can express, with
    // a small frame last to show that cutting continues correctly after the large one.
    const std::vector<Frame> frames{{0x1234, {1, 2, 3}}, {7, {}}, {0xFFFF, Bytes(65535, 0x5A)}, {1, {9}}};
    // Built from the member above, so it must stay declared after it: members are initialised in
    // declaration order.
    const Bytes stream = Stream(frames);
};

TEST_F(FrameCutterTest, SameFramesWhateverTheSplitPoint) {
    {
        FrameCutter cutter;
        Collector whole;
        whole.Feed(cutter, stream.data(), stream.size());
        EXPECT_EQ(whole.frames, frames);
        EXPECT_EQ(cutter.Pending(), 0u);
    }
    // Every split point, the headers included; frames are compared in place
    // because the large frame makes copies of each run too slow.
    for (size_t split = 0; split <= stream.size(); ++split) {
        FrameCutter cutter;
        size_t next = 0;
        bool same = true;
        auto check = [&](uint16_t id, const uint8_t* p, size_t size) {
            // The bound on next is tested first, so a surplus frame makes the check fail instead
            // of indexing past the end.
            same = same && next < frames.size() && frames[next].id == id &&
                   frames[next].payload.size() == size &&
                   std::equal(p, p + size, frames[next].payload.begin());
            ++next;
        };
        cutter.OnReceive(stream.data(), split, check);
        cutter.OnReceive(stream.data() + split, stream.size() - split, check);
        ASSERT_TRUE(same && next == frames.size()) << "split at " << split;
        ASSERT_EQ(cutter.Pending(), 0u);
    }
}

TEST_F(FrameCutterTest, ByteByByteDeliversEachFrameWhenItsLastByteArrives) {
    FrameCutter cutter;
    Collector c;
    size_t delivered = 0;
    // Offset just past the current frame: 4 + 3 = 7 for the first, then 7 + 4 = 11 for the empty
    // one, which is therefore due on the last byte of its header.
    size_t nextEnd = FrameHeaderSize + frames[0].payload.size();
    for (size_t i = 0; i < stream.size(); ++i) {
        c.Feed(cutter, stream.data() + i, 1);
        if (i + 1 == nextEnd) {
            ++delivered;
            ASSERT_EQ(c.frames.size(), delivered) << "at byte " << i;
            if (delivered < frames.size()) nextEnd += FrameHeaderSize + frames[delivered].payload.size();
        } else {
            ASSERT_EQ(c.frames.size(), delivered) << "early at byte " << i;
        }
    }
    EXPECT_EQ(c.frames, frames);
}

TEST_F(FrameCutterTest, ResetDropsThePartialFrame) {
    FrameCutter cutter;
    Collector c;
    c.Feed(cutter, stream.data(), 5);  // the first header and one payload byte
    EXPECT_EQ(cutter.Pending(), 5u);
    // Without the reset the cutter would still expect two more bytes of the first frame, and would
    // take the 02 00 that opens the next stream as its payload.
    cutter.Reset();
    EXPECT_EQ(cutter.Pending(), 0u);
    const Bytes next = Stream({{2, {4}}});
    c.Feed(cutter, next.data(), next.size());
    ASSERT_EQ(c.frames.size(), 1u);
    EXPECT_EQ(c.frames[0], (Frame{2, {4}}));
}

}  // namespace
