#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "framework/SystemLanguage.h"
#include "publisher/KivoSDKConstant.h"

// A channel group's publisher configuration, a JSON data asset among the
// built-in resources. Missing fields keep the values of a new asset.
class KivoGameConfig {
public:
    // One game entry.
    struct GamesItem {
        std::string Name;
        Lumara::SystemLanguage Language = Lumara::SystemLanguage::English;
        std::string GameId;
        // Read by nothing and kept out of every text form and log line.
        std::string SecreKey;
        KivoSDKConstant::KivoIDC DataCenter = KivoSDKConstant::KivoIDC::EU;
        KivoSDKConstant::KivoIDC RegionalCenter = KivoSDKConstant::KivoIDC::EU;
        std::optional<std::vector<std::string>> SupportLoginTypes;

        // "Name:{0},Language:{1},GameId:{2}", the language by member name.
        std::string ToString() const;
    };

    std::optional<std::vector<GamesItem>> Android;
    std::optional<std::vector<GamesItem>> IOS;
    Lumara::SystemLanguage DefaultLanguage = Lumara::SystemLanguage::English;
    KivoSDKConstant::KivoFamily Family = KivoSDKConstant::KivoFamily::KIVO;
    bool PaymentLegacy = true;
    // Read by nothing and kept out of every text form and log line.
    std::string PaymentKey;
    bool UseExternalStorage = true;
    bool ChinaMainland = false;
    bool KivoEnvInMainlandChina = false;
    bool SwitchHttps = true;
    bool PushMessageCustomHandle = true;
    bool UMSTransportSecurityEnabled = true;
    std::string ConfFileName;

    // Every field present replaces its default. Enumerations take their
    // number or member name. A document that is not an object, or a field
    // of the wrong type, raises std::invalid_argument naming the field.
    static KivoGameConfig FromJson(const nlohmann::json& data);
};
