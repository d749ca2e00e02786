// The Lua route table arrives inside a bundle that may have been downloaded:
// any bytes must end in a table or the documented invalid-argument error,
// and any module name a script asks for must map to an asset file name and
// a folder without touching memory it does not own.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "script/LuaAssetBundleContainerNew.h"
#include "script/LuaFileHelper.h"
#include "script/LuaRouteInfoConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_discarded()) {
        try {
            const auto config = FrameWork::LuaRouteInfoConfig::FromJson(parsed);
            for (const auto& entry : config.dirBundleInfo)
                (void)FrameWork::LuaAssetBundleContainerNew::GetParentFolder(entry.key + "/" +
                                                                             entry.bundleName);
        } catch (const std::invalid_argument&) {
        }
    }
    const std::string name = FrameWork::LuaFileHelper::ToAssetFileName(text);
    (void)FrameWork::LuaAssetBundleContainerNew::GetParentFolder(name);
    return 0;
}
