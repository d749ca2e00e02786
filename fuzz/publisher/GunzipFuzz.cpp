// A downloaded gzip body from arbitrary bytes: whole output within the cap,
// or a failure with its reason. Never a crash, never more than the cap.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "publisher/KivoGunzip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr uint64_t kCap = 1 << 20;
    std::string out, error;
    const bool ok =
        KivoGunzip::Inflate(std::string_view(reinterpret_cast<const char*>(data), size), kCap, out, error);
    if (out.size() > kCap || (!ok && error.empty())) __builtin_trap();
    return 0;
}
