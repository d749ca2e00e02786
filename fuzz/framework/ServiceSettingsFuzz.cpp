// The service settings from arbitrary JSON: either settings holding only
// known keys with text values, or a std::invalid_argument.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "framework/ServiceSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto json = nlohmann::json::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return 0;
    try {
        auto settings = FrameWork::ServiceSettings::FromJson(json, "fuzz");
        if (settings.UnknownKeys().size() > json.size()) __builtin_trap();
        if (json.contains(FrameWork::ServiceSettings::DefaultGameIdKey) &&
            settings.Get(FrameWork::ServiceSettings::DefaultGameIdKey) !=
                json[FrameWork::ServiceSettings::DefaultGameIdKey].get<std::string>())
            __builtin_trap();
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
