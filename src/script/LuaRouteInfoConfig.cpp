/*
 * Converts the parsed route table into key and bundle name pairs, and throws at the first
 * malformed entry so that a partly read table is not returned.
 */
#include "script/LuaRouteInfoConfig.h"

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace FrameWork {

LuaRouteInfoConfig LuaRouteInfoConfig::FromJson(const nlohmann::json& data) {
    // The key is tested first because operator[] on a const JSON object requires it to exist.
    if (!data.is_object() || !data.contains("dirBundleInfo") || !data["dirBundleInfo"].is_array())
        throw std::invalid_argument("the route table has no 'dirBundleInfo' list");
    LuaRouteInfoConfig config;
    const auto& list = data["dirBundleInfo"];
    config.dirBundleInfo.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& entry = list[i];
        if (!entry.is_object() || !entry.contains("key") || !entry["key"].is_string())
            throw std::invalid_argument("route entry " + std::to_string(i) + " has no key");
        if (!entry.contains("bundleName") || !entry["bundleName"].is_string())
            throw std::invalid_argument("route entry " + std::to_string(i) + " has no bundle name");
        // Repeated keys are not merged; the entries stay in list order.
        config.dirBundleInfo.push_back(
            {entry["key"].get<std::string>(), entry["bundleName"].get<std::string>()});
    }
    return config;
}

}  // namespace FrameWork
