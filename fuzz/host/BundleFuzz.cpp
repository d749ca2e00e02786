// Feeds arbitrary bytes to the bundle reader: open the archive, list it, and
// load every entry as every asset kind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/host/AssetBundle.h"
#include "platform/host/Host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static host::Host* h = new host::Host();
    (void)h;
    auto bundle =
        host::AssetBundle::LoadFromMemory(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
    if (!bundle) return 0;
    for (const auto& name : bundle->GetAllAssetNames()) {
        for (auto kind : {host::AssetKind::Any, host::AssetKind::Text, host::AssetKind::Data,
                          host::AssetKind::Template, host::AssetKind::Texture})
            bundle->LoadAsset(name, kind);
    }
    bundle->Unload(true);
    return 0;
}
