#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Decompression of a downloaded gzip body. The bytes come from a server, so
// every failure (a damaged or truncated stream, trailing bytes that are no
// gzip member, an output above the cap) is an answer, never a crash.
class KivoGunzip {
public:
    // Output is produced in pieces of this size until the stream ends.
    static constexpr size_t ChunkBytes = 4096;

    // Every gzip member of `compressed`, in order, into `out`; false with
    // `error` set when the stream is not whole or would exceed `capBytes`.
    static bool Inflate(std::string_view compressed, uint64_t capBytes, std::string& out, std::string& error);
};
