// The host's reachability as the scripts read it.
#include "platform/host/Host.h"
#include "update/AssetBundleVersionControlHelper.h"

namespace FrameWork {

int32_t AssetBundleVersionControlHelper::NetworkState() {
    auto* current = host::Host::CurrentOrNull();
    return current ? static_cast<int32_t>(current->App().reachability) : 0;
}

}  // namespace FrameWork
