/*
 * Reads the configuration and server time from the objects the kit hands over at initialisation,
 * and substitutes built-in text when the kit has none. A missing object gives an empty or zero
 * value, so callers need no null check of their own.
 */
#include "publisher/KivoAppConfig.h"

#include "framework/GameConfig.h"
#include "framework/LMDebuger.h"
#include "platform/host/Asset.h"
#include "platform/host/Host.h"
#include "platform/host/Resources.h"

using android::JavaType;

std::string KivoAppConfig::getRawString() const {
    if (isNull()) return {};
    return KivoCall::Text(Call("getRawString", JavaType::String));
}

std::string KivoAppConfig::getServerConfigRawString() const {
    std::string raw = getRawString();
    if (!raw.empty()) return raw;
    const auto* config = FrameWork::GameConfig::Config();
    // Without a game configuration the channel counts as 0, which selects "ServerConfig".
    const int channel = config ? config->PlatformChannel() : 0;
    const char* name = (channel == 3 || channel == 4) ? "ServerConfigCN"
                       : channel == 7                 ? "ServerConfigBeta"
                                                      : "ServerConfig";
    auto* hostPtr = host::Host::CurrentOrNull();
    // A missing host leaves the asset null as well, so both cases end in the logged error and
    // empty text.
    auto asset = hostPtr ? hostPtr->BuiltIn().Load<host::TextAsset>(name) : nullptr;
    if (!asset) {
        FrameWork::LMDebuger::LogError(std::string("Failed to load the server configuration '") + name +
                                       "': no such built-in text.");
        return {};
    }
    return asset->Text();
}

KivoPrimaryAppConfig KivoPrimaryAppConfigBackup::getAppconfig() const {
    if (isNull()) return {};
    try {
        return KivoPrimaryAppConfig(android::JavaBridge::GetField(mObject, "appConf", JavaType::Object));
    } catch (const std::exception& e) {
        FrameWork::LMDebuger::LogError(std::string("Failed to read 'appConf': ") + e.what() + ".");
        return {};
    }
}

int64_t KivoEasternStandardTime::getTimestamp() const {
    if (isNull()) return 0;
    return KivoCall::Number(Call("getTimestamp", JavaType::Object));
}
