#pragma once
#include <cstdint>
#include <string>

#include "framework/KivoObject.h"

// The kit's app configuration, handed over by its initialisation.
class KivoAppConfig : public KivoObject {
public:
    using KivoObject::KivoObject;
    // The kit's "getRawString"; empty text without an object.
    std::string getRawString() const;
    // The raw text, or, when that is empty, the built-in server
    // configuration text of the channel ("ServerConfigCN" on 3 and 4,
    // "ServerConfigBeta" on 7, "ServerConfig" else).
    std::string getServerConfigRawString() const;
};

// The configuration of a successful initialisation.
class KivoPrimaryAppConfig : public KivoAppConfig {
public:
    using KivoAppConfig::KivoAppConfig;
};

// The fall-back object of a failed initialisation.
class KivoPrimaryAppConfigBackup : public KivoObject {
public:
    using KivoObject::KivoObject;
    // A record over the object's field "appConf".
    KivoPrimaryAppConfig getAppconfig() const;
};

// The server time of an initialisation answer.
class KivoEasternStandardTime : public KivoObject {
public:
    using KivoObject::KivoObject;
    bool isNone() const { return isNull(); }
    // Unix seconds: the kit's boxed "getTimestamp" read through "longValue";
    // 0 when there is none.
    int64_t getTimestamp() const;
};

// The kit's configuration provider.
class KivoConfigurationProvider : public KivoObject {
public:
    using KivoObject::KivoObject;
};
