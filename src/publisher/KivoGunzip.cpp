/*
 * Unpacks gzip data held in memory, piece by piece, with zlib. One loop feeds input, restarts the
 * decompressor when another member follows, and appends each chunk after checking the cap. The
 * only successful exit is running out of input right after a member has ended. On failure the
 * output may hold what was unpacked so far, so callers must go by the result.
 */
#include "publisher/KivoGunzip.h"

#include <algorithm>
#include <climits>

#include <zlib.h>

namespace {

// The inflate state, ended on every path out.
struct Stream {
    // Zeroed because inflateInit2 reads the allocator fields; null there selects zlib's own
    // allocator.
    z_stream z{};
    // Set only after a successful start, so the destructor does not end a stream that was never
    // set up.
    bool open = false;
    ~Stream() {
        if (open) inflateEnd(&z);
    }
};

}  // namespace

bool KivoGunzip::Inflate(std::string_view compressed, uint64_t capBytes, std::string& out,
                         std::string& error) {
    out.clear();
    Stream s;
    // 16 + MAX_WBITS: a gzip header and trailer, not a raw zlib stream.
    if (inflateInit2(&s.z, 16 + MAX_WBITS) != Z_OK) {
        error = "gunzip: cannot start the decompressor";
        return false;
    }
    s.open = true;
    // The trailer's length (mod 2^32) spares the output its regrowth; only a
    // hint, so bounded by the cap and by deflate's greatest ratio.
    if (compressed.size() >= 18) {
        const auto* tail = reinterpret_cast<const unsigned char*>(compressed.data() + compressed.size() - 4);
        const uint64_t hinted = tail[0] | (tail[1] << 8) | (tail[2] << 16) | (uint64_t{tail[3]} << 24);
        // A body of 1000 bytes that claims 4 GB reserves at most 1,032,000 bytes.
        out.reserve(static_cast<size_t>(std::min({hinted, capBytes, uint64_t{compressed.size()} * 1032})));
    }
    const auto* next = reinterpret_cast<const Bytef*>(compressed.data());
    size_t left = compressed.size();
    unsigned char chunk[ChunkBytes];
    bool ended = false;
    while (true) {
        if (s.z.avail_in == 0 && left > 0) {
            // zlib counts input in an unsigned int, so a larger body is handed over in slices.
            const size_t take = std::min<size_t>(left, UINT_MAX);
            s.z.next_in = const_cast<Bytef*>(next);
            s.z.avail_in = static_cast<uInt>(take);
            next += take;
            left -= take;
        }
        if (s.z.avail_in == 0 && left == 0) {
            // Empty input arrives here with ended still false and is reported as truncated.
            if (ended) return true;
            error = "gunzip: the stream is truncated";
            return false;
        }
        if (ended) {
            // Another member follows the one that ended.
            if (inflateReset(&s.z) != Z_OK) {
                error = "gunzip: cannot restart the decompressor";
                return false;
            }
            ended = false;
        }
        s.z.next_out = chunk;
        s.z.avail_out = ChunkBytes;
        const int code = inflate(&s.z, Z_NO_FLUSH);
        // Z_BUF_ERROR only means that no progress was possible with the current buffers, so it is
        // not treated as damage.
        if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR) {
            error = std::string("gunzip: ") + (s.z.msg ? s.z.msg : "the stream is damaged");
            return false;
        }
        const size_t produced = ChunkBytes - s.z.avail_out;
        // Checked before appending, so the output does not pass the cap; a result of exactly
        // capBytes is accepted.
        if (static_cast<uint64_t>(out.size()) + produced > capBytes) {
            error = "gunzip: the output exceeds " + std::to_string(capBytes) + " bytes";
            return false;
        }
        out.append(reinterpret_cast<const char*>(chunk), produced);
        if (code == Z_STREAM_END) {
            ended = true;
        } else if (code == Z_BUF_ERROR && produced == 0 && s.z.avail_in == 0 && left == 0) {
            error = "gunzip: the stream is truncated";
            return false;
        }
    }
}
