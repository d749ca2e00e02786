// Feeds arbitrary bytes to the asset file map reader, then resolves a few
// paths against whatever it registered. Read errors are exceptions by
// contract; anything else that escapes, or a crash, is a fault.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "content/QuikAssetFileMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FrameWork::QuikAssetFileMap* map = new FrameWork::QuikAssetFileMap(nullptr);
    map->Reset();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        map->LoadAssetMapping("/", bytes);
    } catch (const std::exception&) {
        if (map->MapCount() != 0) __builtin_trap();  // a failed read leaves no map
        return 0;
    }
    for (const char* path : {"UI/Icons/Hero.png", "readme.txt", "a.b/c", "Dir/f.png", "x/y/z.bytes"}) {
        try {
            (void)map->GetAssetInfo(path);
        } catch (const std::out_of_range&) {
        } catch (const std::invalid_argument&) {
        }
    }
    return 0;
}
