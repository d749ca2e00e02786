#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace FrameWork {

// Text rules shared by the catalogue's file names and the names it reads
// from downloaded files.
class ContentNames {
public:
    // Every occurrence of `from` replaced by `to`. An empty `from` raises
    // std::invalid_argument: there is nothing to find, and a name derived
    // from an empty part would be wrong whatever came out.
    static std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
    // The part after the last '/'.
    static std::string_view FileName(std::string_view path);
    // FileName without the part from its last '.'.
    static std::string_view FileNameWithoutExtension(std::string_view path);

    // A name that may be joined below a folder: relative, not empty, no "."
    // or ".." segment, no backslash, NUL or scheme ("x:" before the first
    // '/').
    static bool IsSafeRelativeName(std::string_view name);
    // A package path: "/", or '/' followed by non-empty segments that are
    // not "." or "..", without backslash or NUL.
    static bool IsSafePackagePath(std::string_view path);
    // Raise UnsafePathError naming `what` when the check fails.
    static void CheckRelativeName(std::string_view name, std::string_view what);
    static void CheckPackagePath(std::string_view path, std::string_view what);

    // Whether a bundle name from version data would land on one of the
    // framework's own files or folders in the download folder: version data
    // (configured, or named by the split-package configuration in use, in
    // either layout), the split-package configuration, anything ending in
    // ".data" (pending copies, journals; the repair clean-up keeps them),
    // the temporary and hot-update download folders. A bundle of such a
    // name would overwrite the device's own state when moved in.
    static bool IsFrameworkFileName(std::string_view name);
    // A safe relative name that is no framework file; raises UnsafePathError.
    static void CheckBundleName(std::string_view name, std::string_view what);
    // The version-data names of the split-package configuration in use; the
    // registry sets them whenever its configuration changes.
    static void SetVersionDataNames(std::vector<std::string> names);
};

}  // namespace FrameWork
