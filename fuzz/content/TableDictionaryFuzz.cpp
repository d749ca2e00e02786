// Dictionary tables (the localisation texts) from downloaded bundles. The
// reader raises on damaged data; anything else escaping it is a fault.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "content/LocalDataManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto dic = FrameWork::LocalDataManager::LoadDicFromeMemory(std::span<const uint8_t>(data, size));
        // Every pair takes two bytes at least.
        if (dic.size() * 2 > size) __builtin_trap();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
