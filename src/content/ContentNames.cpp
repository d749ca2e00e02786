/*
 * Derives names from paths and decides which names may be used as files, bundles or package paths.
 * The Is functions answer with a bool, and the Check functions turn a refusal into an
 * UnsafePathError. CheckBundleName is the strictest: it wants a plain relative name first, then
 * one that is not reserved. The only shared state is the list of registered version-data names,
 * which is read and replaced under its own mutex.
 */
#include "content/ContentNames.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include <fmt/format.h>

#include "framework/GameConfig.h"
#include "framework/PathTool.h"

namespace FrameWork {

namespace {

// The names set by the registry; workers read version data too, hence the
// lock of its own (the catalogue lock may be held by the reader's caller).
struct VersionDataNames {
    std::mutex mutex;
    std::vector<std::string> names;
};

VersionDataNames& RegisteredNames() {
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static VersionDataNames names;
    return names;
}

// The new-layout name beside `path`: "new_" before its file name.
std::string NewLayoutName(std::string_view path) {
    size_t slash = path.rfind('/');
    std::string_view dir = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // A name already in the new layout stays as it is: "data/ver.bin" gives "data/new_ver.bin",
    // and that gives itself again.
    if (file.rfind("new_", 0) == 0) return std::string(path);
    return std::string(dir) + "new_" + std::string(file);
}

bool NamesVersionData(std::string_view name, std::string_view versionName) {
    // An unset version name must match nothing; without the first test a file called "new_" would
    // count as version data.
    return !versionName.empty() && (name == versionName || name == NewLayoutName(versionName));
}

}  // namespace

std::string ContentNames::ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    if (from.empty())
        throw std::invalid_argument(
            fmt::format("Failed to derive a name from '{}': the text to replace is empty.", text));
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    for (;;) {
        size_t hit = text.find(from, start);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(start, hit - start)).append(to);
        // The search goes on behind the hit in the source text, so inserted text is never
        // searched: "aaa" with "aa" to "b" gives "ba". An empty `from` would never move `start`
        // on, hence the check above.
        start = hit + from.size();
    }
    out.append(text.substr(start));
    return out;
}

// The result points into `path` and is valid only as long as that text. A path ending in '/' gives
// an empty name.
std::string_view ContentNames::FileName(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view ContentNames::FileNameWithoutExtension(std::string_view path) {
    std::string_view name = FileName(path);
    // Only the last extension goes: "ui/main.lua.bytes" gives "main.lua", and ".data" gives an
    // empty name.
    size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

bool ContentNames::IsSafeRelativeName(std::string_view name) {
    if (!PathTool::IsSafeRelativeName(name)) return false;
    // Only the first segment can hold a scheme: "x:/a" is refused here, while "a/b:c" passes this
    // test.
    std::string_view first = name.substr(0, name.find('/'));
    return first.find(':') == std::string_view::npos;
}

bool ContentNames::IsSafePackagePath(std::string_view path) {
    if (path == "/") return true;
    if (path.size() < 2 || path.front() != '/') return false;
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
    size_t start = 1;
    // The `<=` lets a trailing slash be seen: for "/a/" the second round starts at 3, the size,
    // finds an empty part and refuses the path. For "/a" the start moves to 3, past the size of 2,
    // and the loop ends.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

void ContentNames::CheckRelativeName(std::string_view name, std::string_view what) {
    if (!IsSafeRelativeName(name))
        throw UnsafePathError(
            fmt::format("Failed to accept {} '{}': it is not a plain relative name.", what, name));
}

bool ContentNames::IsFrameworkFileName(std::string_view name) {
    // Compares the whole first segment, so the folder itself and anything below it match, but
    // "hotDownloadPath2/a" does not.
    std::string_view first = name.substr(0, name.find('/'));
    if (first == "tempDownloadPath" || first == "hotDownloadPath" || first == "dynamicDownloadPath")
        return true;
    constexpr std::string_view kKept = ".data";
    if (name.size() >= kKept.size() && name.substr(name.size() - kKept.size()) == kKept) return true;
    // Without an installed configuration, only the fixed rules and the registered names apply.
    if (const auto* config = GameConfig::Config()) {
        if (NamesVersionData(name, config->VersionDataFileName) ||
            name == config->AssetSplitPackageConfigPath)
            return true;
    }
    auto& registered = RegisteredNames();
    std::lock_guard guard(registered.mutex);
    return std::any_of(registered.names.begin(), registered.names.end(),
                       [&](const std::string& versionName) { return NamesVersionData(name, versionName); });
}

void ContentNames::CheckBundleName(std::string_view name, std::string_view what) {
    // Must pass first, because the reserved-name test compares plain text and does not normalise
    // segments.
    CheckRelativeName(name, what);
    if (IsFrameworkFileName(name))
        throw UnsafePathError(
            fmt::format("Failed to accept {} '{}': it names one of the framework's own files.", what, name));
}

void ContentNames::SetVersionDataNames(std::vector<std::string> names) {
    auto& registered = RegisteredNames();
    std::lock_guard guard(registered.mutex);
    // Replaces the whole list: names of the former configuration are no longer reserved unless
    // they are passed again.
    registered.names = std::move(names);
}

void ContentNames::CheckPackagePath(std::string_view path, std::string_view what) {
    if (!IsSafePackagePath(path))
        throw UnsafePathError(fmt::format("Failed to accept {} '{}': it is not a package path.", what, path));
}

}  // namespace FrameWork
