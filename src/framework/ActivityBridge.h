#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace FrameWork {

// Native side of the app's Android activity. Each operation calls the
// current activity's method of the same purpose; with no activity
// registered, or when the Java side fails, it raises std::runtime_error.
class ActivityBridge {
public:
    struct ActivityListener {
        // The expansion-archive fetch's result code.
        using Listener4 = std::function<void(int code)>;
    };

    // A file of the package, by its path relative to the packaged-content
    // root; nullopt when the activity answers null (a missing file).
    static std::optional<std::string> ReadStreamFile(const std::string& path);
    // The same for an entry of the expansion archive.
    static std::optional<std::string> ReadObbStreamFile(const std::string& path);
    static std::string GetObbFilePath();
    // Free bytes on the device.
    static int64_t GetFreeDiskSpace();
    // Whether the expansion archive exists ("CheckObbExit").
    static bool CheckObbExit();
    // Keeps `call` and starts the store's expansion-file download service
    // ("FetchObb"); the service's result code reaches `call` once, through
    // OnFetchObbResult. A null `call` gets no report.
    static void FetchObb(ActivityListener::Listener4 call);
    // The download service's answer, as the Java side delivers it. Main
    // thread: the activity's own callback thread hands it over first.
    static void OnFetchObbResult(int code);

private:
    static inline ActivityListener::Listener4 s_fetchObbCall;
};

}  // namespace FrameWork
