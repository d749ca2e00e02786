#pragma once
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "script/BundleDirInfo.h"

namespace FrameWork {

// The route table of the Lua sources, a data asset made by the content build:
// {"dirBundleInfo": [{"key": "game", "bundleName": "lua/lua64/game.bndl"}, ...]}.
class LuaRouteInfoConfig {
public:
    // Raises std::invalid_argument when the list or an entry's key or bundle
    // name is missing or not text.
    static LuaRouteInfoConfig FromJson(const nlohmann::json& data);

    std::vector<BundleDirInfo> dirBundleInfo;
};

}  // namespace FrameWork
