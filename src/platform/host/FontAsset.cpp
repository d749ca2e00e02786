/*
 * Checks a font's bytes completely before they become an asset, so that the rasteriser can later
 * read them without bounds tests of its own. Checker first finds the tables, then reads the glyph
 * counts, the glyph offsets and the character map, and finally walks each glyph; each stage relies
 * on limits set by the ones before it. The first failure stops the run and leaves its text in a
 * shared reason string, which Read turns into an exception. Faces for other styles are attached to
 * a finished asset afterwards.
 */
#include "platform/host/FontAsset.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace host {

namespace {

// Reads big-endian fields of a byte range, answering false instead of reading
// past its end; every check below goes through it.
class Span {
public:
    // Keeps a reference to the bytes, so the string must outlive the span. The caller must pass
    // begin <= end <= bytes.size(), since reads are checked against the span's size alone.
    Span(const std::string& bytes, size_t begin, size_t end) : m_bytes(bytes), m_begin(begin), m_end(end) {}
    size_t Size() const { return m_end - m_begin; }
    bool U8(size_t at, uint32_t& out) const {
        if (at >= Size()) return false;
        out = static_cast<uint8_t>(m_bytes[m_begin + at]);
        return true;
    }
    bool U16(size_t at, uint32_t& out) const {
        // The second test catches an offset so large that adding 2 wraps round to a small number
        // and would pass the first.
        if (at + 2 > Size() || at + 2 < at) return false;
        out = (Byte(at) << 8) | Byte(at + 1);
        return true;
    }
    bool S16(size_t at, int& out) const {
        uint32_t v = 0;
        if (!U16(at, v)) return false;
        // The narrowing restores the sign: bytes FF FE read as 65534 and become -2.
        out = static_cast<int16_t>(v);
        return true;
    }
    bool U32(size_t at, uint32_t& out) const {
        if (at + 4 > Size() || at + 4 < at) return false;
        out = (Byte(at) << 24) | (Byte(at + 1) << 16) | (Byte(at + 2) << 8) | Byte(at + 3);
        return true;
    }

private:
    uint32_t Byte(size_t at) const { return static_cast<uint8_t>(m_bytes[m_begin + at]); }
    const std::string& m_bytes;
    size_t m_begin, m_end;
};

// The offset counts from the start of the file, not from another table.
struct Table {
    uint32_t offset = 0, length = 0;
    bool found = false;
};

// Holds the state of one validation run. The reason and tables members refer to the caller's
// objects. Loca must succeed before Glyph is called, because it sizes the per-glyph vectors that
// Glyph indexes without a check.
struct Checker {
    const std::string& bytes;
    std::string& reason;
    FontTables& tables;
    Table cmap, loca, head, glyf, hhea, hmtx, maxp, cff;
    int locaFormat = 0;
    std::vector<uint32_t> glyphStart, glyphEnd;
    std::vector<uint8_t> glyphState;  // 0 unchecked, 1 being checked, 2 sound
    // The range every coordinate of a sound glyph's outline lies in, control
    // points and the origin included: a composite places its parts through a
    // transform, and the rasteriser stores the results as 16-bit numbers.
    struct Box {
        double minX = 0, maxX = 0, minY = 0, maxY = 0;
    };
    std::vector<Box> glyphBox;
    // How many outline vertices the rasteriser builds for a glyph, composite
    // parts included; bounded so nested composites cannot multiply it without
    // end.
    std::vector<uint64_t> glyphVertices;
    // Comes to 131072 vertices for one glyph, with the parts of a composite added in.
    static constexpr uint64_t kMaxVertices = 1u << 17;

    bool Fail(std::string text) {
        reason = std::move(text);
        return false;
    }
    Span Of(const Table& t) const { return Span(bytes, t.offset, t.offset + t.length); }

    bool Directory() {
        Span file(bytes, 0, bytes.size());
        uint32_t version = 0, count = 0;
        if (!file.U32(0, version) || !file.U16(4, count)) return Fail("it is too short for a font");
        if (version != 0x00010000 && version != 0x74727565 && version != 0x4F54544F)
            return Fail("it is not a TrueType or OpenType font");
        // Twelve bytes of header and 16 for each entry: 10 tables need 172 bytes. Passing this is
        // what lets the loop below ignore the results of its reads.
        if (12 + 16ull * count > bytes.size())
            return Fail("its table directory runs past the end of the file");
        for (uint32_t i = 0; i < count; ++i) {
            size_t rec = 12 + 16ull * i;
            uint32_t tag = 0, offset = 0, length = 0;
            file.U32(rec, tag);
            file.U32(rec + 8, offset);
            file.U32(rec + 12, length);
            // Added in 64 bits, since two large 32-bit values could wrap to a small sum and appear
            // to fit.
            if (static_cast<uint64_t>(offset) + length > bytes.size())
                return Fail("its table directory points outside the file");
            Table* slot = nullptr;
            switch (tag) {
                case 0x636D6170:
                    slot = &cmap;
                    break;
                case 0x6C6F6361:
                    slot = &loca;
                    break;
                case 0x68656164:
                    slot = &head;
                    break;
                case 0x676C7966:
                    slot = &glyf;
                    break;
                case 0x68686561:
                    slot = &hhea;
                    break;
                case 0x686D7478:
                    slot = &hmtx;
                    break;
                case 0x6D617870:
                    slot = &maxp;
                    break;
                case 0x43464620:
                    slot = &cff;
                    break;
                default:
                    break;
            }
            // The rasteriser takes the first entry of a tag.
            if (slot && !slot->found) *slot = {offset, length, true};
        }
        return true;
    }

    bool Header() {
        if (!cmap.found || !head.found || !hhea.found || !hmtx.found || !maxp.found)
            return Fail("it lacks one of the tables cmap, head, hhea, hmtx and maxp");
        // Reached by fonts without TrueType outlines; the cff entry is recorded only to give them
        // a more exact message.
        if (!glyf.found || !loca.found) {
            if (cff.found) return Fail("its outlines are CFF, which this host does not draw");
            return Fail("it has no glyf and loca tables");
        }
        uint32_t v = 0;
        // The format is limited to 0 or 1 here, so Loca can treat anything other than 0 as the
        // 32-bit form.
        if (!Of(head).U16(50, v) || v > 1)
            return Fail("its head table is short or names an unknown loca format");
        locaFormat = static_cast<int>(v);
        if (!Of(maxp).U16(4, v) || v == 0) return Fail("its maxp table is short or counts no glyphs");
        tables.numGlyphs = static_cast<int>(v);
        int ascent = 0, descent = 0;
        uint32_t metrics = 0;
        if (!Of(hhea).S16(4, ascent) || !Of(hhea).S16(6, descent) || !Of(hhea).U16(34, metrics))
            return Fail("its hhea table is short");
        // The height is ascent minus descent, so equal values would leave a font that cannot be
        // scaled to a size.
        if (ascent == descent) return Fail("its hhea table gives it no height");
        if (metrics == 0) return Fail("its hhea table counts no metrics");
        // A full metric takes 4 bytes, and each glyph beyond the metric count takes 2 more. With
        // 10 glyphs and 4 metrics that is 16 + 12 = 28 bytes.
        uint64_t need = 4ull * metrics;
        if (metrics < static_cast<uint32_t>(tables.numGlyphs)) need += 2ull * (tables.numGlyphs - metrics);
        if (need > hmtx.length) return Fail("its hmtx table is shorter than its glyph count needs");
        return true;
    }

    // Reads one offset more than there are glyphs: glyph i lies between entries i and i + 1, so
    // the last entry closes the last glyph.
    bool Loca() {
        Span l = Of(loca);
        int n = tables.numGlyphs;
        glyphStart.resize(n);
        glyphEnd.resize(n);
        glyphState.assign(n, 0);
        glyphBox.assign(n, Box{});
        glyphVertices.assign(n, 0);
        uint32_t prev = 0;
        for (int i = 0; i <= n; ++i) {
            uint32_t at = 0;
            bool ok = locaFormat == 0 ? l.U16(2ull * i, at) : l.U32(4ull * i, at);
            if (!ok) return Fail("its loca table is shorter than its glyph count needs");
            // The 16-bit form stores half the byte offset, so an entry of 50 means byte 100.
            if (locaFormat == 0) at *= 2;
            // An offset equal to the table length is allowed, as it marks the end of the last
            // glyph.
            if (at > glyf.length) return Fail("its loca table points outside the glyf table");
            if (i > 0) {
                // Equal neighbours pass: they describe a glyph without an outline, such as a
                // space.
                if (at < prev) return Fail("its loca table runs backwards");
                glyphStart[i - 1] = prev;
                glyphEnd[i - 1] = at;
            }
            prev = at;
        }
        return true;
    }

    // Walks a glyph exactly as the rasteriser does, so a glyph that passes
    // cannot lead it outside its own bytes.
    bool Glyph(int index, int depth) {
        // Each sound glyph is walked once and its range and vertex count are then reused, so a
        // part shared by many composites costs no repeated work. Meeting a glyph still in state 1
        // means it contains itself.
        if (glyphState[index] == 2) return true;
        if (glyphState[index] == 1 || depth > 16)
            return Fail("its composite glyphs refer to each other in a loop");
        uint32_t begin = glyphStart[index], end = glyphEnd[index];
        // An empty glyph keeps the zero range and zero vertices that Loca gave it.
        if (begin == end) {
            glyphState[index] = 2;
            return true;
        }
        glyphState[index] = 1;
        Span g(bytes, glyf.offset + begin, glyf.offset + end);
        int contours = 0;
        if (g.Size() < 10 || !g.S16(0, contours)) return BadGlyph(index);
        if (contours > 0) {
            uint32_t ins = 0, last = 0;
            // The contour end points follow the 10-byte header, two bytes each, and then comes the
            // instruction length. With 2 contours, at is 14: the last end point is read at 12 and
            // the length at 14.
            size_t at = 10 + 2ull * contours;
            if (!g.U16(at - 2, last) || !g.U16(at, ins)) return BadGlyph(index);
            at += 2 + ins;
            // The last end point is an index, so the count is one higher. It comes from a 16-bit
            // field, which caps the vector at 65536 entries.
            size_t points = last + 1;
            std::vector<uint8_t> flags(points);
            uint32_t flag = 0, repeat = 0;
            for (size_t i = 0; i < points; ++i) {
                if (repeat == 0) {
                    if (!g.U8(at++, flag)) return BadGlyph(index);
                    // Bit 8 says that a repeat count follows: a count of 3 gives this flag to four
                    // points in all. Repeats left over after the last point are ignored.
                    if (flag & 8)
                        if (!g.U8(at++, repeat)) return BadGlyph(index);
                } else {
                    --repeat;
                }
                flags[i] = static_cast<uint8_t>(flag);
            }
            if (!Outline(g, index, contours, flags)) return false;
            Box& box = glyphBox[index];
            // All x steps are stored before all y steps, so the read position carries over from
            // the first pass to the second.
            for (int axis = 0; axis < 2; ++axis) {
                uint8_t shortBit = axis == 0 ? 2 : 4, sameBit = axis == 0 ? 16 : 32;
                double& lo = axis == 0 ? box.minX : box.minY;
                double& hi = axis == 0 ? box.maxX : box.maxY;
                int32_t value = 0;
                for (uint8_t f : flags) {
                    uint32_t step = 0;
                    // A short step is one unsigned byte whose sign is the sameBit: a byte of 5
                    // moves by +5 with the bit set and by -5 without. For a long step the same bit
                    // means no movement and no bytes, so nothing is read.
                    if (f & shortBit) {
                        if (!g.U8(at++, step)) return BadGlyph(index);
                        value += (f & sameBit) ? static_cast<int32_t>(step) : -static_cast<int32_t>(step);
                    } else if (!(f & sameBit)) {
                        if (!g.U16(at, step)) return BadGlyph(index);
                        at += 2;
                        value += static_cast<int16_t>(step);
                    }
                    // Kept as 16 bits after every step, as the rasteriser keeps it.
                    value = static_cast<int16_t>(value);
                    lo = std::min(lo, static_cast<double>(value));
                    hi = std::max(hi, static_cast<double>(value));
                }
            }
        } else if (contours < 0) {
            // Parts follow the header directly, and the loop ends at the first one whose flag
            // lacks bit 32. Every round reads at least 4 bytes, so a list that never ends runs out
            // of bytes and fails.
            size_t at = 10;
            for (;;) {
                uint32_t flag = 0;
                int component = 0;
                if (!g.U16(at, flag) || !g.S16(at + 2, component)) return BadGlyph(index);
                at += 4;
                // The placement as the rasteriser reads it: offsets only for
                // x/y arguments, then one of the three scale forms.
                float mtx[6] = {1, 0, 0, 1, 0, 0};
                auto word = [&](float& out) {
                    int v16 = 0;
                    if (!g.S16(at, v16)) return false;
                    at += 2;
                    out = static_cast<float>(v16);
                    return true;
                };
                auto scale = [&](float& out) {
                    if (!word(out)) return false;
                    // Scales are fixed-point numbers with 14 fraction bits: a raw 8192 becomes
                    // 0.5.
                    out /= 16384.0f;
                    return true;
                };
                if (flag & 2) {
                    if (flag & 1) {
                        if (!word(mtx[4]) || !word(mtx[5])) return BadGlyph(index);
                    } else {
                        uint32_t dx = 0, dy = 0;
                        if (!g.U8(at, dx) || !g.U8(at + 1, dy)) return BadGlyph(index);
                        at += 2;
                        // Byte offsets are signed: F6 reads as 246 and places the part at -10.
                        mtx[4] = static_cast<int8_t>(dx);
                        mtx[5] = static_cast<int8_t>(dy);
                    }
                }
                bool ok = true;
                // The scale forms exclude one another and are tried in this order: one factor for
                // both axes, one for each axis, or a full 2x2 matrix. With none of them the
                // identity stays.
                if (flag & 8) {
                    ok = scale(mtx[0]);
                    mtx[3] = mtx[0];
                } else if (flag & 64) {
                    ok = scale(mtx[0]) && scale(mtx[3]);
                } else if (flag & 128) {
                    ok = scale(mtx[0]) && scale(mtx[1]) && scale(mtx[2]) && scale(mtx[3]);
                }
                if (!ok || at > g.Size()) return BadGlyph(index);
                // Must come before the recursion, which uses the number as an index straight away.
                if (component < 0 || component >= tables.numGlyphs)
                    return Fail("glyph " + std::to_string(index) +
                                " refers to a glyph the font does not have");
                // The part has to be sound before its range and vertex count are used below, as
                // both are filled in by this call.
                if (!Glyph(component, depth + 1)) return false;
                if (!Place(index, glyphBox[component], mtx)) return false;
                glyphVertices[index] += glyphVertices[component];
                // Tested after each part, so the sum stays small: neither side of the addition can
                // exceed the limit before it. Composites that double their content at each level
                // are stopped here long before the depth limit.
                if (glyphVertices[index] > kMaxVertices) return TooLarge(index);
                if (!(flag & 32)) break;
            }
        }
        glyphState[index] = 2;
        return true;
    }
    // Replays how the rasteriser turns a simple glyph's points into outline
    // vertices: it sizes its buffer from the point and contour counts and
    // looks one point ahead where a contour starts off the curve, so end
    // points that run backwards, or a contour that starts off the curve on the
    // last point, must not pass.
    bool Outline(const Span& g, int index, int contours, const std::vector<uint8_t>& flags) {
        const size_t n = flags.size();
        // One vertex for each point and two more for each contour: a contour of 4 points has room
        // for 6. If all 4 lie on the curve the count is 5, one to start, three lines and one to
        // close.
        const uint64_t room = n + 2ull * static_cast<uint64_t>(contours);
        uint64_t count = 0;
        size_t nextMove = 0, j = 0;
        bool wasOff = false, startOff = false;
        // Closing takes a second vertex when the contour both starts and ends off the curve,
        // because a curve to the implied point between them is needed first.
        auto close = [&] { count += (startOff && wasOff) ? 2 : 1; };
        for (size_t i = 0; i < n; ++i) {
            if (nextMove == i) {
                if (i != 0) close();
                startOff = !(flags[i] & 1);
                if (startOff) {
                    if (i + 1 >= n)
                        return Fail("glyph " + std::to_string(index) +
                                    " ends on a contour of one off-curve point");
                    // The on-curve point after an off-curve start serves as the starting position,
                    // so it is consumed here and not counted again.
                    if (flags[i + 1] & 1) ++i;
                }
                ++count;
                wasOff = false;
                uint32_t end = 0;
                if (!g.U16(10 + 2 * j, end)) return BadGlyph(index);
                // An end point that lies behind i gives a nextMove the loop has already passed, so
                // no further contour starts and the remaining points are counted as part of this
                // one.
                nextMove = 1 + static_cast<size_t>(end);
                ++j;
            } else if (!(flags[i] & 1)) {
                // Two off-curve points in a row imply an on-curve point midway between them, which
                // ends one curve and so adds a vertex.
                if (wasOff) ++count;
                wasOff = true;
            } else {
                ++count;
                wasOff = false;
            }
            // Stops early, since the count only grows and the test after the loop will refuse the
            // glyph.
            if (count > room) break;
        }
        close();
        if (count > room)
            return Fail("glyph " + std::to_string(index) + "'s contour ends do not match its points");
        glyphVertices[index] = count;
        if (count > kMaxVertices) return TooLarge(index);
        return true;
    }
    bool TooLarge(int index) {
        return Fail("glyph " + std::to_string(index) + " has more than " + std::to_string(kMaxVertices) +
                    " outline points");
    }

    // Where a part lands once placed: the transform is linear, so the corners
    // of the part's range bound it. A part that would land outside 16 bits is
    // refused, as the rasteriser could not store it.
    bool Place(int index, const Box& part, const float mtx[6]) {
        // These lengths multiply the offset as well as the scaled point. With a scale of 0.5 and
        // an offset of 10, x = 100 lands at 0.5 * (50 + 10) = 30.
        float m = std::sqrt(mtx[0] * mtx[0] + mtx[1] * mtx[1]);
        float n = std::sqrt(mtx[2] * mtx[2] + mtx[3] * mtx[3]);
        double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
        for (double x : {part.minX, part.maxX}) {
            for (double y : {part.minY, part.maxY}) {
                double px = static_cast<double>(m) * (double(mtx[0]) * x + double(mtx[2]) * y + mtx[4]);
                double py = static_cast<double>(n) * (double(mtx[1]) * x + double(mtx[3]) * y + mtx[5]);
                minX = std::min(minX, px);
                maxX = std::max(maxX, px);
                minY = std::min(minY, py);
                maxY = std::max(maxY, py);
            }
        }
        if (minX < -32768 || maxX > 32767 || minY < -32768 || maxY > 32767)
            return Fail("glyph " + std::to_string(index) + " places a part outside the coordinate range");
        // A glyph's range starts at the origin, so the union stays conservative.
        Box& box = glyphBox[index];
        // Rounds outwards, so a fraction lost here cannot make the range too small for a composite
        // that uses this glyph in turn: 10.4 becomes 11 at the top and 10 at the bottom.
        box.minX = std::min(box.minX, std::floor(minX));
        box.maxX = std::max(box.maxX, std::ceil(maxX));
        box.minY = std::min(box.minY, std::floor(minY));
        box.maxY = std::max(box.maxY, std::ceil(maxY));
        return true;
    }
    bool BadGlyph(int index) { return Fail("glyph " + std::to_string(index) + " runs past its bytes"); }

    bool CharacterMap() {
        Span c = Of(cmap);
        uint32_t count = 0;
        // A 4-byte header precedes records of 8 bytes, whose second half is the subtable offset.
        // This check covers the unchecked read in the loop.
        if (!c.U16(2, count) || 4 + 8ull * count > c.Size()) return Fail("its cmap table is short");
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t offset = 0;
            c.U32(4 + 8ull * i + 4, offset);
            // Every subtable has to pass, whichever one is used for lookups later.
            if (!Subtable(offset)) return false;
        }
        return true;
    }

    bool Subtable(uint32_t offset) {
        Span c = Of(cmap);
        uint32_t format = 0, length = 0;
        if (!c.U16(offset, format)) return Fail("its cmap table points outside itself");
        auto bad = [&] {
            return Fail("its cmap subtable of format " + std::to_string(format) + " is malformed");
        };
        // These formats keep a 16-bit length at byte 2, while 12 and 13 keep a 32-bit one at byte
        // 4. Either must end inside the cmap table.
        if (format == 0 || format == 4 || format == 6) {
            if (!c.U16(offset + 2ull, length) || offset + static_cast<uint64_t>(length) > c.Size())
                return bad();
        } else if (format == 12 || format == 13) {
            if (!c.U32(offset + 4ull, length) || offset + static_cast<uint64_t>(length) > c.Size())
                return bad();
        } else {
            return true;  // the rasteriser maps nothing through other formats
        }
        // Limited to the declared length, so the counts below are held to this subtable and cannot
        // reach into its neighbour.
        Span s(bytes, cmap.offset + offset, cmap.offset + offset + length);
        if (format == 0) return length >= 6 ? true : bad();
        if (format == 6) {
            uint32_t entries = 0;
            if (!s.U16(8, entries) || 10 + 2ull * entries > s.Size()) return bad();
            return true;
        }
        if (format == 12 || format == 13) {
            uint32_t groups = 0;
            // The groups take 12 bytes each after a 16-byte header; the 64-bit product keeps a
            // huge group count from wrapping.
            if (!s.U32(12, groups) || 16 + 12ull * groups > s.Size()) return bad();
            return true;
        }
        uint32_t segX2 = 0, range = 0, shift = 0;
        if (!s.U16(6, segX2) || !s.U16(8, range) || !s.U16(12, shift)) return bad();
        // The field stores twice the number of segments, so 6 means 3.
        uint32_t segments = segX2 >> 1;
        // The two search fields are halved the same way. Their sum must stay within the segments,
        // or a search that starts from them could step past the end array.
        if (segments == 0 || (range >> 1) + (shift >> 1) > segments) return bad();
        // Four arrays of 2-byte entries follow, with 2 spare bytes after the first. For 3 segments
        // the ends start at 14, the starts at 22 and the range offsets at 34.
        size_t ends = 14, starts = 16 + 2ull * segments, ranges = 16 + 6ull * segments;
        if (ranges + 2ull * segments > s.Size()) return bad();
        for (uint32_t i = 0; i < segments; ++i) {
            uint32_t first = 0, last = 0, rangeOffset = 0;
            s.U16(starts + 2ull * i, first);
            s.U16(ends + 2ull * i, last);
            s.U16(ranges + 2ull * i, rangeOffset);
            // A zero offset means the glyph is computed without a lookup in the glyph array, and a
            // segment with first above last covers no character.
            if (rangeOffset == 0 || first > last) continue;
            // The offset counts from its own position in the array. With ranges at 34, segment 0,
            // an offset of 6 and characters 65 to 67, the last entry is at 34 + 6 + 4 = 44, so 46
            // bytes are needed.
            uint64_t lastAt = ranges + 2ull * i + rangeOffset + 2ull * (last - first);
            if (lastAt + 2 > s.Size()) return bad();
        }
        return true;
    }
};

}  // namespace

FontAsset::FontAsset(std::string name, std::string path, std::string bytes, FontTables tables)
    : Asset(std::move(name), std::move(path)), m_bytes(std::move(bytes)), m_tables(tables) {}

bool FontAsset::Validate(const std::string& bytes, FontTables& tables, std::string& reason) {
    tables = {};
    // Filled by position, so the list has to follow the order in which Checker declares its
    // members.
    Checker check{bytes, reason, tables, {}, {}, {}, {}, {}, {}, {}, {}, 0, {}, {}, {}};
    if (!check.Directory() || !check.Header() || !check.Loca() || !check.CharacterMap()) return false;
    for (int i = 0; i < tables.numGlyphs; ++i)
        if (!check.Glyph(i, 0)) return false;
    // Table offsets are handed out only after every glyph has passed; after a failure the caller
    // should use nothing but the reason.
    tables.cmap = check.cmap.offset;
    tables.loca = check.loca.offset;
    tables.head = check.head.offset;
    tables.glyf = check.glyf.offset;
    tables.hhea = check.hhea.offset;
    tables.hmtx = check.hmtx.offset;
    tables.maxp = check.maxp.offset;
    return true;
}

// Throws std::runtime_error with the entry path and the reason when a check fails, so an asset
// made here has passed validation.
std::shared_ptr<FontAsset> FontAsset::Read(const std::string& entryPath, const std::string& bytes) {
    FontTables tables;
    std::string reason;
    if (!Validate(bytes, tables, reason))
        throw std::runtime_error("Failed to read font '" + entryPath + "': " + reason + ".");
    return std::make_shared<FontAsset>(AssetStem(entryPath), entryPath, bytes, tables);
}

std::shared_ptr<const FontAsset> FontAsset::Face(FontStyle style) const {
    // The mask keeps the index between 0 and 3 whatever value is cast to the style. An unset face
    // falls back to this asset, which must therefore be owned by a shared_ptr, as the one from
    // Read is.
    const auto& face = m_faces[static_cast<int>(style) & 3];
    return face ? face : shared_from_this();
}

// Passing null clears the slot, and Face then answers with this asset again.
void FontAsset::SetFace(FontStyle style, std::shared_ptr<const FontAsset> face) {
    m_faces[static_cast<int>(style) & 3] = std::move(face);
}

}  // namespace host
