#include "content/AssetBundleRouting.h"

#include <stdexcept>

#include "framework/GameConfigFacade.h"

namespace FrameWork {

host::Routine AssetBundleRouting::AsyInit(std::function<void(float)> onProcess) {
    OverrideInstall = false;
    co_await host::WaitNextFrame{};
    if (!GameConfigFacade::CheckUseAssetRouting()) co_return;
    co_await host::WaitNextFrame{};  // main-version comparison
    co_await host::WaitNextFrame{};  // registry emptied
    if (!standInSplitConfigReadable) throw std::runtime_error("LoadSplitConfig Exception");
    if (onProcess) onProcess(0.1f);
    co_await host::WaitNextFrame{};
    if (standInPackageCount <= 0) co_return;
    for (int i = 0; i < standInPackageCount; ++i) {
        if (onProcess) onProcess(0.02f);
        co_await host::WaitNextFrame{};
    }
    co_await host::WaitNextFrame{};
}

void AssetBundleRouting::Reset() {
    OverrideInstall = false;
    FirstInstall = false;
}

}  // namespace FrameWork
