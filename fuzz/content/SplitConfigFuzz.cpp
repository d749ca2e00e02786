// Feeds arbitrary bytes to the split-package configuration reader. It must
// never raise, and every package path it keeps must be a package path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "content/AssetPackageConfig.h"
#include "content/ContentNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    FrameWork::AssetPackageConfig config;
    bool ok = config.Deserialize(bytes);
    if (ok != config.IsUsable()) std::abort();
    if (config.AssetPackagePaths) {
        for (const auto& slot : *config.AssetPackagePaths)
            if (!FrameWork::ContentNames::IsSafePackagePath(slot.key)) std::abort();
        (void)config.FindPathPackage("dlc1/story/a.txt");
    }
    if (config.AssetPackageItems)
        for (const auto& slot : *config.AssetPackageItems)
            for (const auto& path : slot.value->PackageItems)
                if (!FrameWork::ContentNames::IsSafePackagePath(path)) std::abort();
    return 0;
}
