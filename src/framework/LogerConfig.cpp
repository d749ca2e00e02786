#include "framework/LogerConfig.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/host/Asset.h"

namespace FrameWork {

namespace {

int32_t ReadInt(const nlohmann::json& value, const char* key) {
    if (!value.is_number_integer() || value.get<int64_t>() < INT32_MIN || value.get<int64_t>() > INT32_MAX)
        throw std::invalid_argument(std::string("Failed to read logger setting '") + key +
                                    "': expected a 32-bit integer.");
    return static_cast<int32_t>(value.get<int64_t>());
}

}  // namespace

LogerConfig LogerConfig::FromJson(const nlohmann::json& data) {
    if (!data.is_object()) throw std::invalid_argument("Failed to read logger settings: expected an object.");
    LogerConfig config;
    if (auto it = data.find("tag"); it != data.end()) config.tag = ReadInt(*it, "tag");
    if (auto it = data.find("level"); it != data.end())
        config.level = static_cast<LoggerLevel>(ReadInt(*it, "level"));
    return config;
}

LogerConfig LogerConfig::FromAsset(const host::DataAsset& asset) {
    return FromJson(asset.Data());
}

}  // namespace FrameWork
