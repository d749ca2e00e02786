#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace host {
class Host;
}

namespace FrameWork {

// The values of outside services that are settings rather than code (store
// and game ids, service addresses), read once at start-up from the built-in
// JSON asset "ServiceSettings", or from the file the runner is given. Every
// key has a default, so a missing asset or key leaves the built-in value.
// Values are texts.
class ServiceSettings {
public:
    static constexpr const char* AssetName = "ServiceSettings";
    // The publisher kit's game id until a configuration entry names one.
    static constexpr const char* DefaultGameIdKey = "publisher.defaultGameId";
    // The attribution kit's developer key, its store app ids and its host.
    static constexpr const char* AttributionDeveloperKey = "attribution.developerKey";
    static constexpr const char* AttributionAppIdGlobalKey = "attribution.appIdGlobal";
    static constexpr const char* AttributionAppIdChinaKey = "attribution.appIdChina";
    static constexpr const char* AttributionHostKey = "attribution.host";

    // Every known key with its default.
    ServiceSettings();

    // Reads a JSON object of known keys. A value of the wrong type, or a
    // document that is not an object, raises std::invalid_argument naming
    // `source` and the key; an unknown key is logged as a warning.
    static ServiceSettings FromJson(const nlohmann::json& data, const std::string& source);
    // The same from a file; a file that cannot be read or parsed raises
    // std::invalid_argument naming it.
    static ServiceSettings FromFile(const std::string& path);
    // The built-in asset of the host, or the defaults when it has none;
    // raises as FromJson does for a bad asset.
    static ServiceSettings FromBuiltin(host::Host& host);

    // The settings in force (the defaults until Install); any thread.
    static std::shared_ptr<const ServiceSettings> Current();
    static void Install(ServiceSettings settings);
    // Back to the defaults (tests).
    static void Reset();

    // The value of a known key; empty text for an unknown one.
    const std::string& Get(const std::string& key) const;
    // Replaces a known key's value; raises std::invalid_argument for an unknown key.
    void Set(const std::string& key, std::string value);
    // The keys that were ignored while reading, in document order.
    const std::vector<std::string>& UnknownKeys() const { return m_unknown; }

private:
    std::map<std::string, std::string> m_values;
    std::vector<std::string> m_unknown;
    static std::atomic<std::shared_ptr<const ServiceSettings>> s_current;
};

}  // namespace FrameWork
