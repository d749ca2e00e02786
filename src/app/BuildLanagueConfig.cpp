/*
 * Turns a JSON record into one language's list of key and text pairs, kept in the record's order,
 * and looks texts up by scanning it.
 */
#include "app/BuildLanagueConfig.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/host/JsonFields.h"

namespace Lumara {

std::shared_ptr<BuildLanagueConfig> BuildLanagueConfig::FromJson(const nlohmann::json& data) {
    if (!data.is_object())
        throw std::invalid_argument("Failed to read a language text set: it is not an object.");
    auto config = std::make_shared<BuildLanagueConfig>();
    config->language = host::IntegerField(data, "language", config->language);
    // A record without this field gives an empty list, not an error.
    if (data.contains("languageItems")) {
        const auto& items = data.at("languageItems");
        if (!items.is_array())
            throw std::invalid_argument(
                "Failed to read a language text set: 'languageItems' is not an array.");
        // An item must have a key; {"key": "tip"} alone is stored with an empty text.
        for (const auto& item : items)
            config->languageItems.push_back(
                {item.at("key").get<std::string>(), item.value("value", std::string())});
    }
    return config;
}

std::string BuildLanagueConfig::GetValue(const std::string& key) const {
    // With duplicate keys the earliest item wins.
    for (const auto& item : languageItems)
        if (item.key == key) return item.value;
    return {};
}

}  // namespace Lumara
