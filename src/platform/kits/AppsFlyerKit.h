#pragma once
#include <map>
#include <string>

#include "platform/host/Component.h"

namespace host {
class SceneObject;
}

namespace kits {

// What the attribution kit tells the game about the install, delivered to
// the component that implements it on the receiver's object.
class AppsFlyerConversionData {
public:
    virtual ~AppsFlyerConversionData() = default;
    virtual void onConversionDataSuccess(const std::string& conversionData) = 0;
    virtual void onConversionDataFail(const std::string& error) = 0;
    virtual void onAppOpenAttribution(const std::string& attributionData) = 0;
    virtual void onAppOpenAttributionFailure(const std::string& error) = 0;
};

// The kit's own component on the object that receives its callbacks: it
// hands each one to the object's conversion-data component.
class AppsFlyerReceiver : public host::Component {
public:
    // False when no live component on the object takes the callback.
    bool Deliver(const std::string& callback, const std::string& text);
};

// A stand-in for the attribution kit: every call journalled (class
// "AppsFlyer"). The kit's conversion callbacks come only when a test
// delivers them, on the main thread, to the object named in the last
// GetConversionData. Nothing here writes a log line: the developer key is
// an argument.
class AppsFlyerKit {
public:
    static constexpr const char* JournalName = "AppsFlyer";

    static void SetCustomerUserId(const std::string& id);
    // The receiver object is the kit's optional callback target; the game
    // passes none.
    static void InitSDK(const std::string& devKey, const std::string& appId, host::SceneObject* receiver);
    static void SetHost(const std::string& hostPrefix, const std::string& hostName);
    static void StartSDK();
    static void GetConversionData(const std::string& objectName);
    static void SendEvent(const std::string& eventName, const std::map<std::string, std::string>& values);

    // Test side: calls `callback` ("onConversionDataSuccess", ...) with the
    // text through the receiver component of the active object named in
    // the last GetConversionData; false when there is none to take it.
    static bool Deliver(const std::string& callback, const std::string& text);
    // The object name of the last GetConversionData; empty before one.
    static std::string ReceiverName();
    static void Reset();
};

}  // namespace kits
