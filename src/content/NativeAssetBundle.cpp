/*
 * Forwards both kinds of unload to the host bundle, doing nothing for a null handle, and warns
 * when the count of uses drops below zero.
 */
#include "content/NativeAssetBundle.h"

#include <fmt/format.h>

#include "framework/LMDebuger.h"
#include "platform/host/AssetBundle.h"

namespace FrameWork {

NativeAssetBundle::NativeAssetBundle(std::shared_ptr<host::AssetBundle> handle, std::string bundleName)
    : asset(std::move(handle)), name(std::move(bundleName)) {}

void NativeAssetBundle::UnLoadAssetBundle() {
    if (asset) asset->Unload(true);
}

void NativeAssetBundle::UnloadAssetBundleFalse() {
    if (asset) asset->Unload(false);
}

void NativeAssetBundle::ReduceRefrence() {
    --Refrences;
    // The count is not clamped: from 0 it goes to -1, and one later increase brings it back only
    // to 0.
    if (Refrences < 0)
        LMDebuger::LogWarning(
            fmt::format("Bundle '{}' was given back more often than it was taken: its count is {}.", name,
                        Refrences),
            LoggeTag::FRAMEWORK);
}

}  // namespace FrameWork
