/*
 * Decides at start-up whether the packaged or the downloaded content is newer, and later maps
 * bundle names to files. Both start-up paths, AsyInit and Init, clear OverrideInstall, run
 * CompareMainVersion and only then load the version registry. The comparison ends either in the
 * clean-up of an override install or in moving a finished hot update into the download folder.
 * RoutingPath and the version getters read the registry, so they depend on that sequence having
 * run.
 */
#include "content/AssetBundleRouting.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>

#include "content/AssetBundleVersionControl.h"
#include "content/AssetBundleVersionInfo.h"
#include "content/CatalogueLock.h"
#include "framework/ExceptionText.h"
#include "framework/FileHelper.h"
#include "framework/GameConfig.h"
#include "framework/GameConfigFacade.h"
#include "framework/LMDebuger.h"
#include "framework/PathTool.h"
#include "framework/Util.h"
#include "platform/host/Host.h"
#include "platform/host/Preferences.h"

namespace fs = std::filesystem;

namespace FrameWork {

namespace {

// A resource version: a decimal int32; anything else counts as 0.
int32_t ParseResourceVersion(const std::optional<std::string>& text) {
    if (!text) return 0;
    std::string_view view = *text;
    while (!view.empty() && (view.front() == ' ' || view.front() == '\t')) view.remove_prefix(1);
    while (!view.empty() && (view.back() == ' ' || view.back() == '\t')) view.remove_suffix(1);
    // std::from_chars takes no leading plus, so it is removed here and "+12" reads as 12.
    if (!view.empty() && view.front() == '+') view.remove_prefix(1);
    int32_t value = 0;
    auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    // The whole text must be used up and fit: "12a" and "3000000000" both give 0.
    if (error != std::errc() || end != view.data() + view.size() || view.empty()) return 0;
    return value;
}

// Up to four parts; -1 marks a missing one.
std::optional<std::array<int64_t, 4>> ParseDottedVersion(std::string_view text) {
    // "1.2" becomes {1, 2, -1, -1}.
    std::array<int64_t, 4> parts{-1, -1, -1, -1};
    size_t count = 0;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('.', start);
        std::string_view part =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Refuses a fifth part and empty parts, as in "1..2" or "1.2.".
        if (count == 4 || part.empty()) return std::nullopt;
        int32_t value = 0;
        auto [stop, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // Negative parts are refused, which keeps -1 free as the mark for a missing one.
        if (error != std::errc() || stop != part.data() + part.size() || value < 0) return std::nullopt;
        parts[count++] = value;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (count < 2) return std::nullopt;
    return parts;
}

host::Preferences& Prefs() {
    return host::Host::Current().Prefs();
}

// Each tag has its own flag: tag 3 gives "HotUpdateMovedFlag3".
std::string MovedFlagKey(int tag) {
    return AssetBundleRouting::HOTLOCALMOVEKEY + std::to_string(tag);
}

}  // namespace

bool AssetBundleRouting::RoutingOn() {
    return GameConfig::Config() && GameConfigFacade::CheckUseAssetRouting();
}

::FrameWork::FrameWorkConfig* AssetBundleRouting::FrameWorkConfig() {
    return GameConfig::Config();
}

// Parts compare as numbers, so "1.10" is above "1.9". "1.2" is below "1.2.0", because its missing
// third part counts as -1 against 0.
std::optional<int> AssetBundleRouting::CompareVersions(std::string_view left, std::string_view right) {
    auto a = ParseDottedVersion(left);
    auto b = ParseDottedVersion(right);
    if (!a || !b) return std::nullopt;
    for (size_t i = 0; i < 4; ++i)
        if ((*a)[i] != (*b)[i]) return (*a)[i] < (*b)[i] ? -1 : 1;
    return 0;
}

host::Routine AssetBundleRouting::AsyInit(std::function<void(float)> onProcess) {
    OverrideInstall = false;
    co_await host::WaitNextFrame{};
    co_await AsyOnRealInit(std::move(onProcess));
}

host::Routine AssetBundleRouting::AsyOnRealInit(std::function<void(float)> OnProcess) {
    if (!RoutingOn()) co_return;
    // Comes before the registry load, so the file moves and deletions are over when that begins.
    CompareMainVersion();
    co_await host::WaitNextFrame{};
    co_await AssetBundleVersionControl::Instance().AsyInitialize(std::move(OnProcess));
}

void AssetBundleRouting::Init() {
    OverrideInstall = false;
    OnRealInit();
}

// Catches failures of the comparison as well as of the registry load, so start-up continues after
// either; AsyOnRealInit lets them through.
void AssetBundleRouting::OnRealInit() {
    try {
        if (!RoutingOn()) return;
        CompareMainVersion();
        AssetBundleVersionControl::Instance().Reset();
    } catch (...) {
        Util::LogFirebaseException(ExceptionText(std::current_exception()));
    }
}

void AssetBundleRouting::Reset() {
    OverrideInstall = false;
    FirstInstall = false;
    if (RoutingOn()) AssetBundleVersionControl::Instance().Reset();
}

// Reads both copies of the main version data into temporary objects, leaving the registry alone.
// It returns early on a first install, and also when no downloaded data can be read, since there
// is then nothing to compare or clean up.
void AssetBundleRouting::CompareMainVersion() {
    if (FirstInstall) return;
    const auto* config = GameConfig::Config();
    if (!config)
        throw std::logic_error("Failed to compare the main versions: no configuration is installed.");
    const std::string name = AssetBundleVersionInfo::ConvertPath(config->VersionDataFileName);

    AssetBundleVersionInfo packaged("/");
    AssetBundleVersionInfo downloaded("/");
    std::optional<std::string> buffer;
    if (AssetBundleVersionControl::LoadFileBytesFromDocument(name, buffer)) packaged.DeserializeNew(*buffer);
    if (!AssetBundleVersionControl::LoadFileBytesFromPersistent(name, buffer) ||
        !downloaded.DeserializeNew(*buffer))
        return;

    bool newer =
        ParseResourceVersion(packaged.m_PathVersion) > ParseResourceVersion(downloaded.m_PathVersion);
    // A higher core version wins even over a lower resource version: packaged 5 with "1.3.0"
    // against downloaded 9 with "1.2.0" is an override install. If the core versions cannot be
    // compared, `newer` stays false and the downloaded content is kept.
    if (!newer) {
        auto order =
            CompareVersions(packaged.m_PackVersion.value_or(""), downloaded.m_PackVersion.value_or(""));
        if (order)
            newer = *order > 0;
        else
            LMDebuger::LogWarning(
                fmt::format("Failed to compare the core versions '{}' and '{}': not dotted versions.",
                            packaged.m_PackVersion.value_or(""), downloaded.m_PackVersion.value_or("")),
                LoggeTag::FRAMEWORK);
    }
    if (!newer) {
        MoveTempHotFile();
        return;
    }
    // Set before the clean-up, so the flag stands even if a later step throws.
    OverrideInstall = true;
    // Cancels a waiting hot update, so that MoveTempHotFile does not bring it in at a later start.
    ClearHotFlag();
    // A folder that cannot be removed now must not stop every later start
    // of this version: report it and go on with the rest of the clean-up.
    try {
        DeleteTempPath();
    } catch (...) {
        Util::LogFirebaseException("Failed to delete the temporary download folders: " +
                                   CurrentExceptionTypeAndText());
    }
    DeleteAnyAudioFiles();
    DeleteTempBgABFiles();
}

void AssetBundleRouting::ClearHotFlag() {
    auto& prefs = Prefs();
    // Read before the reset below, because the tag is needed to build the key of its moved flag.
    int tag = prefs.GetInt(HOTLOCALSAVEKEY, 0);
    prefs.SetInt(HOTLOCALSAVEKEY, 0);
    prefs.SetInt(MovedFlagKey(tag), 0);
    prefs.Save();
}

// Filesystem errors are thrown to the caller, and a failure on the first folder leaves the second
// untried.
void AssetBundleRouting::DeleteTempPath() {
    for (const std::string& folder : {PathTool::HotUpdateTempDownLoadPath(), PathTool::TempDownLoadPath()}) {
        if (fs::exists(folder)) fs::remove_all(folder);
    }
}

void AssetBundleRouting::DeleteAnyAudioFiles() {
    try {
        std::string folder = PathTool::CombineDownLoadPath("audio");
        if (!fs::is_directory(folder)) return;
        // Paths are gathered before deleting, because whether a directory iterator notices changes
        // made during the walk is unspecified. Subfolders are left in place.
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder))
            if (!entry.is_directory()) files.push_back(entry.path());
        for (const auto& file : files) fs::remove(file);
    } catch (const std::exception& e) {
        LMDebuger::LogError(fmt::format("Delete audio files failed: {0}", e.what()), LoggeTag::All);
    }
}

void AssetBundleRouting::DeleteTempBgABFiles() {
    try {
        std::string file = PathTool::CombineDownLoadPath(OpenBgBundleName);
        if (fs::exists(file)) fs::remove(file);
    } catch (const std::exception& e) {
        LMDebuger::LogError(fmt::format("Delete back bundle failed: {0}", e.what()), LoggeTag::All);
    }
}

// Moves only when a tag is stored and its flag is above 0. With tag 3, the files go from the
// temporary folder for "3" into the download folder.
void AssetBundleRouting::MoveTempHotFile() {
    auto& prefs = Prefs();
    int tag = prefs.GetInt(HOTLOCALSAVEKEY, 0);
    if (tag <= 0 || prefs.GetInt(MovedFlagKey(tag), 0) <= 0) return;
    if (!FileHelper::MoveFolderFiles(PathTool::TempDownLoadPath(std::to_string(tag)),
                                     PathTool::DownLoadPath(), true))
        return;  // tried again at the next start
    // Cleared only after the move succeeded; until then both values stay, so the next start finds
    // the update again.
    prefs.SetInt(HOTLOCALSAVEKEY, 0);
    prefs.SetInt(MovedFlagKey(tag), 0);
    prefs.Save();
}

std::string AssetBundleRouting::RoutingPath(std::string_view assetBundleName) const {
    if (auto record = AssetBundleVersionControl::Instance().GetAssetBundleInfo(assetBundleName)) {
        // Held while the path is built from the record, so catalogue writers have to wait until
        // the string is ready.
        auto guard = CatalogueLock::Read();
        return record->AssetBundlePath();
    }
    Util::LogFirebaseException(fmt::format("{0}: can't find it in routing map", assetBundleName));
    // A name that would leave the build folder makes this throw;
    // AssetBundleRequestTask::BeginOperation catches that and treats the bundle as missing.
    return PathTool::CombineChecked(PathTool::AssetBundleBuildPath, assetBundleName);
}

// "/" is the key of the main package. The result is null when the registry has no such entry.
std::shared_ptr<AssetBundleVersionInfo> AssetBundleRouting::MainVersionInfo() const {
    return AssetBundleVersionControl::Instance().GetAssetBundleVersionInfo("/");
}

// With routing off the configuration supplies the version, with routing on the main package does.
// No value is returned when the source in use is absent.
std::optional<std::string> AssetBundleRouting::AssetVersion() const {
    if (!RoutingOn()) {
        const auto* config = GameConfig::Config();
        return config ? std::optional<std::string>(config->AssetVersion) : std::nullopt;
    }
    auto main = MainVersionInfo();
    return main ? main->m_PathVersion : std::nullopt;
}

std::optional<std::string> AssetBundleRouting::PackVersion() const {
    if (!RoutingOn()) {
        const auto* config = GameConfig::Config();
        return config ? std::optional<std::string>(config->PackVersion) : std::nullopt;
    }
    auto main = MainVersionInfo();
    return main ? main->m_PackVersion : std::nullopt;
}

}  // namespace FrameWork
