#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/Singleton.h"
#include "platform/host/Routine.h"

namespace FrameWork {

class AssetBundleVersionInfo;
class FrameWorkConfig;

// The install state of this start, the catalogue's start-up sequence, the
// move of a finished hot update into the download folder, and the routing
// of a bundle name to the file to load.
class AssetBundleRouting : public Singleton<AssetBundleRouting> {
public:
    // Preference holding the tag of a hot update waiting in the hot-download
    // folder; "HotUpdateMovedFlag" + tag is above 0 once it is complete.
    static constexpr const char* HOTLOCALSAVEKEY = "ResMainHotLoadSavaKey";
    static constexpr const char* HOTLOCALMOVEKEY = "HotUpdateMovedFlag";
    // The downloaded opening background, dropped at an override install.
    static constexpr const char* OpenBgBundleName = "art/ui/uires/openbg.bndl";

    // This start found a newer packaged main version, or was told so.
    // Workers read the flags while they run, hence atomic.
    std::atomic<bool> OverrideInstall{false};
    // The first start of this application version (set by the start-up).
    std::atomic<bool> FirstInstall{false};

    // The start-up sequence; `onProcess` receives progress increments. A
    // failure ends the routine with it (the start-up stops).
    host::Routine AsyInit(std::function<void(float)> onProcess);
    host::Routine AsyOnRealInit(std::function<void(float)> OnProcess);
    // The same at once; failures are reported and swallowed.
    void Init();
    void OnRealInit();
    // Install-state detection and the clean-up of an override install.
    void CompareMainVersion();
    // Clears both install flags; with routing on, reloads the registry
    // (raising "LoadSplitConfig Exception" when no configuration reads).
    void Reset();
    void MarkFirstInstall() { FirstInstall = true; }
    void MoveTempHotFile();

    // The file to load a bundle from: its record's path, or the packaged
    // root's for a bundle no package lists (reported). "" for Web records.
    std::string RoutingPath(std::string_view assetBundleName) const;
    std::shared_ptr<AssetBundleVersionInfo> MainVersionInfo() const;
    std::optional<std::string> AssetVersion() const;
    std::optional<std::string> PackVersion() const;
    static ::FrameWork::FrameWorkConfig* FrameWorkConfig();

    // Steps of CompareMainVersion, public for the tests.
    static void ClearHotFlag();
    static void DeleteTempPath();
    static void DeleteAnyAudioFiles();
    static void DeleteTempBgABFiles();
    // Whether routing is on: a configuration is installed and
    // GameConfigFacade::CheckUseAssetRouting() holds.
    static bool RoutingOn();
    // Dotted versions of two to four numeric parts, compared part by part
    // (a missing part is below any present one); none when either text is
    // not such a version.
    static std::optional<int> CompareVersions(std::string_view left, std::string_view right);

private:
    friend class Singleton<AssetBundleRouting>;
    AssetBundleRouting() = default;
};

}  // namespace FrameWork
