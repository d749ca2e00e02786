/*
 * Turns a JSON document into a KivoGameConfig and rejects values of the wrong kind. FromJson
 * starts from a default object and calls Read once per field; Read picks the conversion from the
 * C++ type of the field, and game lists go through ItemFromJson, which calls Read again for the
 * fields of an entry. The path of the field travels along as the key, so that an error raised deep
 * in a list still names its place. Errors leave as exceptions, so the caller gets a complete
 * configuration or none.
 */
#include "publisher/KivoGameConfig.h"

#include <array>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace {

using KivoSDKConstant::KivoFamily;
using KivoSDKConstant::KivoIDC;
using Lumara::SystemLanguage;

// The position of a name is cast straight to the enumeration value, so the order here must match
// KivoIDC and KivoFamily. The array size is also the limit for values given as numbers.
constexpr std::array<const char*, 4> kIdcNames = {"SND", "TW", "SG", "EU"};
constexpr std::array<const char*, 3> kFamilyNames = {"KIVO", "QSK", "VESSRA"};

[[noreturn]] void WrongType(const std::string& key, const char* expected) {
    throw std::invalid_argument(
        fmt::format("Failed to read game configuration field '{}': expected {}.", key, expected));
}

int32_t EnumNumber(const nlohmann::json& value, const std::string& key, int32_t count) {
    if (value.is_number_integer()) {
        // An unsigned JSON number beyond the int64_t range turns negative here, so the test for n
        // >= 0 rejects it too. With a count of 4, the numbers 0 to 3 pass and 4 raises the error.
        const auto n = value.get<int64_t>();
        if (n >= 0 && n < count) return static_cast<int32_t>(n);
    }
    WrongType(key, "a member name or number");
}

template <class E>
E EnumFromJson(const nlohmann::json& value, const std::string& key) {
    if constexpr (std::is_same_v<E, SystemLanguage>) {
        // Unknown is the highest number accepted, so the count is one more than its value.
        constexpr int32_t count = static_cast<int32_t>(SystemLanguage::Unknown) + 1;
        if (value.is_string()) {
            const auto& text = value.get_ref<const std::string&>();
            auto found = Lumara::SystemLanguageFromName(text);
            // The lookup also answers Unknown for a name it does not find. Only the literal text
            // "Unknown" may therefore yield that value; a misspelt language raises an error
            // instead of slipping through.
            if (found != SystemLanguage::Unknown || text == "Unknown") return found;
            WrongType(key, "a member name or number");
        }
        return static_cast<E>(EnumNumber(value, key, count));
    } else {
        // The lambda returns a copy of the chosen table, and binding it to a const reference keeps
        // that copy alive to the end of the branch. Any type other than KivoIDC gets the family
        // names, so a further enumeration needs its own case here.
        const auto& names = [] {
            if constexpr (std::is_same_v<E, KivoIDC>)
                return kIdcNames;
            else
                return kFamilyNames;
        }();
        if (value.is_string()) {
            const auto& text = value.get_ref<const std::string&>();
            for (size_t i = 0; i < names.size(); ++i)
                if (text == names[i]) return static_cast<E>(i);
            WrongType(key, "a member name or number");
        }
        return static_cast<E>(EnumNumber(value, key, static_cast<int32_t>(names.size())));
    }
}

std::vector<std::string> Texts(const nlohmann::json& value, const std::string& key) {
    if (!value.is_array()) WrongType(key, "a list of texts");
    std::vector<std::string> texts;
    for (const auto& item : value) {
        if (!item.is_string()) WrongType(key, "a list of texts");
        texts.push_back(item.get<std::string>());
    }
    return texts;
}

// Declared ahead because ItemFromJson and Read call each other.
template <class T>
void Read(const nlohmann::json& data, const std::string& key, T& field);

KivoGameConfig::GamesItem ItemFromJson(const nlohmann::json& data, const std::string& key) {
    // Looking up a key in a JSON value that is not an object finds nothing, so without this test a
    // stray number in the list would become an entry full of defaults.
    if (!data.is_object()) WrongType(key, "an object");
    KivoGameConfig::GamesItem item;
    Read(data, key + ".Name", item.Name);
    Read(data, key + ".Language", item.Language);
    Read(data, key + ".GameId", item.GameId);
    Read(data, key + ".SecreKey", item.SecreKey);
    Read(data, key + ".DataCenter", item.DataCenter);
    Read(data, key + ".RegionalCenter", item.RegionalCenter);
    Read(data, key + ".SupportLoginTypes", item.SupportLoginTypes);
    return item;
}

// `key` is the field's path ("Android[0].GameId"); the last part names it
// in `data`.
template <class T>
void Read(const nlohmann::json& data, const std::string& key, T& field) {
    // For "Android[0].GameId" the text after the last dot, "GameId", is looked up, while errors
    // keep the full path. A top-level key such as "Family" has no dot and is used whole.
    const auto dot = key.rfind('.');
    auto it = data.find(dot == std::string::npos ? key : key.substr(dot + 1));
    // An explicit null counts as missing: the field keeps the value it had before the call.
    if (it == data.end() || it->is_null()) return;
    const auto& value = *it;
    if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean()) WrongType(key, "a boolean");
        field = value.get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string()) WrongType(key, "a text");
        field = value.get<std::string>();
    } else if constexpr (std::is_same_v<T, std::optional<std::vector<std::string>>>) {
        field = Texts(value, key);
    } else if constexpr (std::is_same_v<T, std::optional<std::vector<KivoGameConfig::GamesItem>>>) {
        if (!value.is_array()) WrongType(key, "a list of game entries");
        // The list is built aside and moved in once all entries have been read. An empty JSON list
        // gives a present but empty vector, unlike a missing field, which leaves the optional
        // unset.
        std::vector<KivoGameConfig::GamesItem> items;
        for (size_t i = 0; i < value.size(); ++i)
            items.push_back(ItemFromJson(value[i], fmt::format("{}[{}]", key, i)));
        field = std::move(items);
    } else {
        field = EnumFromJson<T>(value, key);
    }
}

}  // namespace

std::string KivoGameConfig::GamesItem::ToString() const {
    return fmt::format("Name:{0},Language:{1},GameId:{2}", Name, Lumara::SystemLanguageName(Language),
                       GameId);
}

KivoGameConfig KivoGameConfig::FromJson(const nlohmann::json& data) {
    // Without this test a list or a bare text would be accepted and yield a configuration of pure
    // defaults. Unknown keys inside an object are ignored.
    if (!data.is_object())
        throw std::invalid_argument("Failed to read game configuration: expected an object.");
    KivoGameConfig c;
    Read(data, "Android", c.Android);
    Read(data, "IOS", c.IOS);
    Read(data, "DefaultLanguage", c.DefaultLanguage);
    Read(data, "Family", c.Family);
    Read(data, "PaymentLegacy", c.PaymentLegacy);
    Read(data, "PaymentKey", c.PaymentKey);
    Read(data, "UseExternalStorage", c.UseExternalStorage);
    Read(data, "ChinaMainland", c.ChinaMainland);
    Read(data, "KivoEnvInMainlandChina", c.KivoEnvInMainlandChina);
    Read(data, "SwitchHttps", c.SwitchHttps);
    Read(data, "PushMessageCustomHandle", c.PushMessageCustomHandle);
    Read(data, "UMSTransportSecurityEnabled", c.UMSTransportSecurityEnabled);
    Read(data, "ConfFileName", c.ConfFileName);
    return c;
}
