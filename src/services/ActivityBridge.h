#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace FrameWork {

// Native side of the app's Android activity. Each operation calls the
// current activity's method of the same purpose; with no activity
// registered, or when the Java side fails, it raises std::runtime_error.
class ActivityBridge {
public:
    // A file of the package, by its path relative to the packaged-content
    // root; nullopt when the activity answers null (a missing file).
    static std::optional<std::string> ReadStreamFile(const std::string& path);
    // The same for an entry of the expansion archive.
    static std::optional<std::string> ReadObbStreamFile(const std::string& path);
    static std::string GetObbFilePath();
    // Free bytes on the device.
    static int64_t GetFreeDiskSpace();
};

}  // namespace FrameWork
