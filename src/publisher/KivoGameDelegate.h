#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/android/JavaProxy.h"

// The proxy through which the kit asks for the player's character and
// server. The kit asks on its own threads and is answered at once from the
// fields, which the main thread replaces whole under one lock.
class KivoGameDelegate {
public:
    static constexpr const char* Interface = "com.qsk.sdk.QSKGameDelegate";

    KivoGameDelegate();

    void setCharID(std::string id);
    void setCharName(std::string name);
    void setCharLevel(std::string level);
    void setServerID(int64_t id);
    void setServerLineID(std::string lineID);
    void setCustomInfo(std::optional<std::map<std::string, std::string>> info);

    // The proxy object handed to the kit.
    const std::shared_ptr<android::JavaProxy>& Proxy() const { return m_proxy; }

private:
    struct Fields {
        std::mutex mutex;
        std::string mCharID;
        std::string mCharName;
        std::string mCharLevel;
        int64_t mServerID = 0;
        std::string mLineID;
        std::optional<std::map<std::string, std::string>> mCustomInfo;
    };
    static std::optional<android::JavaValue> Answer(Fields& fields, const android::ProxyCall& call);

    // Shared with the proxy's handler, which may outlive the delegate on a kit thread.
    std::shared_ptr<Fields> m_fields;
    std::shared_ptr<android::JavaProxy> m_proxy;
};
