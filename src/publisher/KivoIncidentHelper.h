#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/KivoObject.h"

// Incident reports through the app plug-in's incident manager, one object
// made when the helper is.
class KivoIncidentHelper {
public:
    static constexpr const char* MapClassName = "java.util.HashMap";
    static constexpr const char* PutSignature = "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;";

    // Key and value pairs in the order their keys first appeared.
    using Params = std::vector<std::pair<std::string, std::string>>;

    KivoIncidentHelper();
    static std::shared_ptr<KivoIncidentHelper> shareInstance();

    // `param` alternates keys and values; pairs with an empty value (a lone
    // last key counts as one) are left out, and a repeated key keeps its last
    // non-empty value. Without a list the plug-in gets a null map. Raises
    // what the plug-in's "collectIncident" raises: its caller decides.
    void CollectionIncident(const std::string& gameVersion, const std::string& resVersion,
                            const std::string& eventName,
                            const std::optional<std::vector<std::string>>& param);
    // A new native map holding the pairs; an empty one for none.
    static android::JavaRef convertDictionaryToJavaMap(const std::optional<Params>& map);
    static Params PairsOf(const std::vector<std::string>& param);

    android::JavaRef mIncidentManager;
};
