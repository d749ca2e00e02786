/*
 * Holds a fixed set of text settings: each object starts from the defaults and is overlaid with
 * values from JSON. FromFile and FromBuiltin only obtain the data and leave its checking to
 * FromJson. Install publishes a finished object as an immutable snapshot behind an atomic pointer,
 * and Current hands that snapshot out. Set changes just the object it is called on, so changes
 * belong before Install.
 */
#include "framework/ServiceSettings.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "framework/LMDebuger.h"
#include "platform/host/Asset.h"
#include "platform/host/Host.h"
#include "platform/host/Resources.h"

namespace FrameWork {

namespace {

// Settings files are a handful of short texts; anything far larger is not one.
constexpr std::streamoff kMaxFileBytes = 1 << 20;

// Doubles as the list of accepted keys: FromJson skips and Set refuses a key that is absent here,
// so a new setting needs an entry even when its default is empty.
const std::map<std::string, std::string>& Defaults() {
    static const std::map<std::string, std::string> defaults = {
        {ServiceSettings::DefaultGameIdKey, ""},
        // The publisher's web services: storage hosts by data centre, the
        // storage signing key (a secret, never committed), the report
        // service, and the cap on a gunzipped download (256 MiB).
        {"storage.baseUrl.snd", ""},
        {"storage.baseUrl.tw", ""},
        {"storage.baseUrl.sg", ""},
        {"storage.baseUrl.eu", ""},
        {"storage.signingKey", ""},
        {"storage.gunzipCapBytes", "268435456"},
        {"reports.complaintBaseUrl", ""},
        {"reports.scoreBaseUrl", ""},
        {ServiceSettings::AttributionDeveloperKey, ""},    // never in the program text
        {ServiceSettings::AttributionAppIdGlobalKey, ""},  // the global store's app
        {ServiceSettings::AttributionAppIdChinaKey, ""},   // the China store's app
        {ServiceSettings::AttributionHostKey, ""},         // the vendor's host name
    };
    return defaults;
}

}  // namespace

std::atomic<std::shared_ptr<const ServiceSettings>> ServiceSettings::s_current;

ServiceSettings::ServiceSettings() : m_values(Defaults()) {}

ServiceSettings ServiceSettings::FromJson(const nlohmann::json& data, const std::string& source) {
    if (!data.is_object())
        throw std::invalid_argument(
            fmt::format("Failed to read settings '{}': it is not a JSON object.", source));
    // Filled locally, so an exception further down leaves no half-read settings behind.
    ServiceSettings settings;
    for (const auto& [key, value] : data.items()) {
        auto it = settings.m_values.find(key);
        // Tested before the value's type, so an unknown key is skipped whatever it holds.
        if (it == settings.m_values.end()) {
            settings.m_unknown.push_back(key);
            LMDebuger::LogWarning(
                fmt::format("Failed to read settings '{}': unknown key '{}' is ignored.", source, key));
            continue;
        }
        // Numbers have to be quoted too: "1024" is accepted for "storage.gunzipCapBytes", a bare
        // 1024 raises.
        if (!value.is_string())
            throw std::invalid_argument(
                fmt::format("Failed to read settings '{}': key '{}' is not a text.", source, key));
        it->second = value.get<std::string>();
    }
    return settings;
}

ServiceSettings ServiceSettings::FromFile(const std::string& path) {
    // Opening at the end lets tellg report the size before anything is read; the seek back to 0 is
    // then needed to read the text.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        throw std::invalid_argument(
            fmt::format("Failed to read settings '{}': the file cannot be opened.", path));
    const auto size = static_cast<std::streamoff>(in.tellg());
    // tellg gives -1 on failure, which the first test catches. A file of exactly 1048576 bytes
    // still passes.
    if (size < 0 || size > kMaxFileBytes)
        throw std::invalid_argument(
            fmt::format("Failed to read settings '{}': the file is too large.", path));
    in.seekg(0);
    std::string text(std::istreambuf_iterator<char>(in), {});
    // With exceptions turned off, bad JSON comes back as a discarded value, so callers see
    // std::invalid_argument here as for the other failures.
    auto data = nlohmann::json::parse(text, nullptr, false);
    if (data.is_discarded())
        throw std::invalid_argument(fmt::format("Failed to read settings '{}': it is not valid JSON.", path));
    return FromJson(data, path);
}

ServiceSettings ServiceSettings::FromBuiltin(host::Host& host) {
    // An absent asset is normal and means the defaults; one that is present but does not load
    // raises.
    if (!host.BuiltIn().Has(AssetName, host::AssetKind::Data)) return ServiceSettings();
    auto asset = host.BuiltIn().Load<host::DataAsset>(AssetName);
    if (!asset)
        throw std::invalid_argument(
            fmt::format("Failed to read settings '{}': the asset cannot be loaded.", AssetName));
    return FromJson(asset->Data(), AssetName);
}

std::shared_ptr<const ServiceSettings> ServiceSettings::Current() {
    auto current = s_current.load();
    if (current) return current;
    // Reached before the first Install and after Reset. The defaults object is built once and
    // shared by later calls.
    static const auto defaults = std::make_shared<const ServiceSettings>();
    return defaults;
}

void ServiceSettings::Install(ServiceSettings settings) {
    // Readers holding the previous snapshot keep it alive and unchanged; only later calls to
    // Current see the new one.
    s_current.store(std::make_shared<const ServiceSettings>(std::move(settings)));
}

void ServiceSettings::Reset() {
    s_current.store(nullptr);
}

// The reference points into this object, so keep the pointer from Current while using the text. An
// unknown key and an empty setting look the same to the caller.
const std::string& ServiceSettings::Get(const std::string& key) const {
    static const std::string none;
    auto it = m_values.find(key);
    return it == m_values.end() ? none : it->second;
}

void ServiceSettings::Set(const std::string& key, std::string value) {
    auto it = m_values.find(key);
    if (it == m_values.end())
        throw std::invalid_argument(fmt::format("Failed to set setting '{}': no such key.", key));
    it->second = std::move(value);
}

}  // namespace FrameWork
