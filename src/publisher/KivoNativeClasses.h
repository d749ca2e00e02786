#pragma once
#include <string>

// The names of the app's own Android plug-in classes and of the help-desk
// module's photo-selector helper. The package and the helper's name are
// ours; every wrapper takes them from here.
namespace KivoNativeClasses {

inline constexpr const char* PluginPackage = "com.tovira.lumara.plugin.";
inline const std::string KivoSDKUtils = std::string(PluginPackage) + "KivoSDKUtils";
// The kit's engine bridge class, shipped with the plug-in.
inline const std::string KivoNativeUtils = std::string(PluginPackage) + "KivoNativeUtils";
inline const std::string HuaweiSDKWrap = std::string(PluginPackage) + "HuaweiSDKWrap";
inline const std::string WeChatLogin = std::string(PluginPackage) + "WeChatLogin";
inline const std::string IncidentManager = std::string(PluginPackage) + "IncidentManager";
inline const std::string QVHCompactDefaultProxy = std::string(PluginPackage) + "QVHCompactDefaultProxy";
inline constexpr const char* PhotoSelectorHelper = "com.qsk.qvh.photoselector.QVHPhotoSelectorHelper";

}  // namespace KivoNativeClasses
