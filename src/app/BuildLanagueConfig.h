#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/SystemLanguage.h"

namespace Lumara {

struct LanguageItem {
    std::string key;
    std::string value;
};

// One language's tip texts, a data asset that travels with the login panel:
// {"language": 10, "languageItems": [{"key": "...", "value": "..."}]}.
class BuildLanagueConfig {
public:
    // The data asset's fields; raises std::invalid_argument for a malformed
    // record.
    static std::shared_ptr<BuildLanagueConfig> FromJson(const nlohmann::json& data);

    // The value of the first item with exactly this key; empty when none has.
    std::string GetValue(const std::string& key) const;

    SystemLanguage language = SystemLanguage::English;
    std::vector<LanguageItem> languageItems;
};

}  // namespace Lumara
