// The publisher kit's game configuration asset from arbitrary bytes: either
// a configuration or a std::invalid_argument, never a crash.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "publisher/KivoGameConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto json = nlohmann::json::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) return 0;
    try {
        auto config = KivoGameConfig::FromJson(json);
        // The text form is made of the name, the language and the game id only.
        if (config.Android)
            for (const auto& item : *config.Android)
                if (item.ToString().size() > item.Name.size() + item.GameId.size() + 64) __builtin_trap();
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
