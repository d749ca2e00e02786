#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <mutex>
#include <string>

#include "framework/KivoObject.h"

namespace FrameWork {

// Native side of the app's Android activity. Each operation calls the
// current activity's method of the same purpose; with no activity
// registered, or when the Java side fails, it raises std::runtime_error.
class ActivityBridge {
public:
    struct ActivityListener {
        // The expansion-archive fetch's result code.
        using Listener4 = std::function<void(int code)>;
        // An activity result: request code, result code, the intent.
        using Listener2 = std::function<void(int requestCode, int resultCode, KivoObject intent)>;
        // A new intent.
        using Listener3 = std::function<void(KivoObject intent)>;
    };
    // How an answer of the activity listener reaches the main thread: the
    // publisher kit's bridge hands its queue's post function over when it is
    // made. Any thread.
    using MainThreadPost = std::function<void(std::function<void()> action)>;

    // The player's current activity (the player class's static
    // "currentActivity"); empty without one. Never raises.
    static android::JavaRef currentActivity();
    // The activity's "getApplication"; empty without an activity.
    static android::JavaRef getApplication();
    // Whether the activity reports the Google Play services as usable.
    static bool isGooglePlayServicesAvailable();
    // Installs a new activity-listener proxy on the activity. Each answer of
    // the proxy posts one action, which calls the callback held when it runs
    // (a later install replaces both); without a post function the answer is
    // dropped.
    static void setActivityListener(ActivityListener::Listener2 listener2,
                                    ActivityListener::Listener3 listener3);
    static void SetMainThreadPost(MainThreadPost post);
    // The name of the interface the proxy answers.
    static constexpr const char* ActivityListenerInterface = "com.tovira.lumara.ActivityListener";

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
    // The listener proxy answers on the activity's own thread.
    static inline std::mutex s_listenerMutex;
    static inline ActivityListener::Listener2 s_listener2;
    static inline ActivityListener::Listener3 s_listener3;
    static inline MainThreadPost s_post;
};

}  // namespace FrameWork
