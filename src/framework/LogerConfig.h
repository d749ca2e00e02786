#pragma once
#include <cstdint>

#include <nlohmann/json_fwd.hpp>

#include "framework/LoggeTag.h"
#include "framework/LoggerLevel.h"

namespace host {
class DataAsset;
}

namespace FrameWork {

// Logger settings, shipped as the built-in data asset "LogerConfig".
struct LogerConfig {
    int32_t tag = static_cast<int32_t>(LoggeTag::All);  // LoggeTag mask
    LoggerLevel level = LoggerLevel::FULL;

    // Missing fields keep their defaults; a field of the wrong type raises
    // std::invalid_argument.
    static LogerConfig FromJson(const nlohmann::json& data);
    static LogerConfig FromAsset(const host::DataAsset& asset);
};

}  // namespace FrameWork
