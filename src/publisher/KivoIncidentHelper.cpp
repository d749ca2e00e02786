/*
 * Turns an incident's alternating key and value list into a Java map and passes it, with both
 * versions and the event name, to the plug-in's incident manager. PairsOf cleans the list,
 * convertDictionaryToJavaMap copies the pairs across JNI, and CollectionIncident makes the final
 * call.
 */
#include "publisher/KivoIncidentHelper.h"

#include <algorithm>
#include <exception>

#include "framework/LMDebuger.h"
#include "platform/android/JavaBridge.h"
#include "publisher/KivoNativeClasses.h"

using android::JavaType;

KivoIncidentHelper::KivoIncidentHelper()
    : mIncidentManager(KivoObject(KivoCall::New(KivoNativeClasses::IncidentManager)).GetObject()) {}

std::shared_ptr<KivoIncidentHelper> KivoIncidentHelper::shareInstance() {
    static std::shared_ptr<KivoIncidentHelper> instance = std::make_shared<KivoIncidentHelper>();
    return instance;
}

KivoIncidentHelper::Params KivoIncidentHelper::PairsOf(const std::vector<std::string>& param) {
    Params pairs;
    for (size_t i = 0; i < param.size(); i += 2) {
        const std::string& key = param[i];
        const std::string value = i + 1 < param.size() ? param[i + 1] : std::string();
        // The skip comes before the lookup, so an empty value never erases an earlier one: {"a",
        // "1", "a", "", "b"} gives only a=1.
        if (value.empty()) continue;
        auto it = std::find_if(pairs.begin(), pairs.end(), [&key](const auto& p) { return p.first == key; });
        if (it != pairs.end())
            it->second = value;
        else
            pairs.emplace_back(key, value);
    }
    return pairs;
}

android::JavaRef KivoIncidentHelper::convertDictionaryToJavaMap(const std::optional<Params>& map) {
    KivoObject javaMap(KivoCall::New(MapClassName));
    // An absent list still returns the new, empty map; only a map that could not be made comes
    // back null.
    if (javaMap.isNull() || !map) return javaMap.GetObject();
    for (const auto& [key, value] : *map) {
        // Guarding each put on its own means one failing entry is logged and left out while the
        // rest still go in.
        try {
            android::JavaBridge::CallMethod(javaMap.Value(), "put", JavaType::Object, {key, value},
                                            PutSignature);
        } catch (const std::exception& e) {
            FrameWork::LMDebuger::LogError(std::string("Failed to call 'put': ") + e.what() + ".");
        }
    }
    return javaMap.GetObject();
}

void KivoIncidentHelper::CollectionIncident(const std::string& gameVersion, const std::string& resVersion,
                                            const std::string& eventName,
                                            const std::optional<std::vector<std::string>>& param) {
    android::JavaRef map;
    if (param) map = convertDictionaryToJavaMap(PairsOf(*param));
    android::JavaBridge::CallMethod(android::JavaValue(mIncidentManager), "collectIncident", JavaType::Void,
                                    {gameVersion, resVersion, eventName, map});
}
