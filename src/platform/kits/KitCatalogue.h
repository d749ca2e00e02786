#pragma once
#include <string>
#include <vector>

#include "platform/android/JavaBridge.h"

namespace kits {

// One member of a kit class as native code calls it: its answer kind and,
// for object answers, the class of the object the kit answers by default.
struct KitMember {
    std::string name;
    bool isStatic = false;
    bool isField = false;
    android::JavaType answer = android::JavaType::Void;
    std::string answerClass;
};

struct KitClass {
    std::string name;
    bool isEnum = false;
    bool constructible = false;
    std::vector<std::string> constants;  // enum constants, in declared order
    std::vector<KitMember> members;
};

// Every class of the publisher kit, of the app's plug-in and the kit's engine
// bridge that the wrappers look up, with the members they call.
const std::vector<KitClass>& Catalogue();
// Null when the catalogue has no such class.
const KitClass* FindKitClass(const std::string& name);
const KitMember* FindKitMember(const KitClass& kitClass, const std::string& name);

// The app's plug-in classes (package names ours).
inline constexpr const char* PluginPackage = "com.tovira.lumara.plugin.";
inline const std::string KivoSDKUtilsClass = std::string(PluginPackage) + "KivoSDKUtils";
inline const std::string KivoNativeUtilsClass = std::string(PluginPackage) + "KivoNativeUtils";
inline const std::string HuaweiSDKWrapClass = std::string(PluginPackage) + "HuaweiSDKWrap";
inline const std::string IncidentManagerClass = std::string(PluginPackage) + "IncidentManager";
inline const std::string QVHCompactDefaultProxyClass = std::string(PluginPackage) + "QVHCompactDefaultProxy";
inline const std::string HuaweiProfileClass = std::string(PluginPackage) + "QSKHuaweiAuthenticationProfileV2";

inline constexpr const char* CoreClass = "com.qsk.sdk.QSKSDK";
inline constexpr const char* ProviderClass = "com.qsk.sdk.QSKConfigurationProvider";
inline constexpr const char* IdcClass = "com.qsk.sdk.QSKSDKConstant$QSKIDC";
inline constexpr const char* LoginTypeClass = "com.qsk.sdk.QSKSDKConstant$QSKLoginType";
inline constexpr const char* SessionClass = "com.qsk.sdk.account.QSKSession";
inline constexpr const char* ExceptionClass = "com.qsk.sdk.QSKException";
inline constexpr const char* GoogleTokenTypeClass =
    "com.qsk.sdk.account.bean.QSKGoogleAccountAuthenticationProfile$QSKGoogleAccountTokenType";

}  // namespace kits
