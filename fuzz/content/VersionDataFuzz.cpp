// Feeds arbitrary bytes to both version data readers. They must never
// raise, and a read that succeeds must hold only names that stay inside
// their folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "content/AssetBundleVersionInfo.h"
#include "content/ContentNames.h"

namespace {

void Check(const FrameWork::AssetBundleVersionInfo& info) {
    for (const auto& record : info.InfoList()) {
        if (!FrameWork::ContentNames::IsSafeRelativeName(record->assetBundleName)) std::abort();
        for (const auto& dep : record->DependsAssetBundles)
            if (!FrameWork::ContentNames::IsSafeRelativeName(dep)) std::abort();
    }
    (void)info.TotalFileSize();
    (void)info.ToString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    FrameWork::AssetBundleVersionInfo info("/");
    if (info.DeserializeNew(bytes))
        Check(info);
    else if (size > 0 && (info.DeserializeVersionCode() != -1 || !info.InfoList().empty()))
        std::abort();  // a failed read leaves the failure reset
    FrameWork::AssetBundleVersionInfo old("/");
    if (old.Deserialize(bytes)) Check(old);
    return 0;
}
