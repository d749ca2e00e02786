/*
 * Builds logger settings from JSON: FromAsset passes the asset's data to FromJson, which starts
 * from a default LogerConfig and offers each default to IntegerField as the value to fall back on.
 */
#include "framework/LogerConfig.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/host/Asset.h"
#include "platform/host/JsonFields.h"

namespace FrameWork {

LogerConfig LogerConfig::FromJson(const nlohmann::json& data) {
    if (!data.is_object()) throw std::invalid_argument("Failed to read logger settings: expected an object.");
    LogerConfig config;
    config.tag = host::IntegerField(data, "tag", config.tag);
    config.level = host::IntegerField(data, "level", config.level);
    return config;
}

LogerConfig LogerConfig::FromAsset(const host::DataAsset& asset) {
    return FromJson(asset.Data());
}

}  // namespace FrameWork
