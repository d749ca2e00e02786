#pragma once
#include <functional>
#include <string>

namespace FrameWork {

// The app's runtime permissions, asked of the current activity: type 0 is
// photos and storage (read and write), type 1 notifications; any other type
// is always granted. With no activity, or when the Java side fails, the
// operations raise std::runtime_error.
class Permission {
public:
    static constexpr int Storage = 0;
    static constexpr int Notification = 1;

    static bool CheckPermisson(int type);
    // Asks the system; `callback` receives whether it was granted, through
    // OnRequestPermissionsResult (at once for a type that needs no asking).
    static void RequestPermisson(int type, std::function<void(bool)> callback);
    // Whether the system would explain the storage permission before asking
    // again (true for every other type).
    static bool shouldShowRequestPermissionRationale(int type);
    // Whether the activity can read `filename`.
    static bool ReadObbFileNeedPermissionTest(const std::string& filename);
    // Opens the application's page in the system settings.
    static void GotoSetting();

    // The system's answer to the last request, as the Java side delivers it.
    // Main thread: the activity's own callback thread hands it over first.
    static void OnRequestPermissionsResult(bool granted);

private:
    static inline std::function<void(bool)> s_pending;
};

}  // namespace FrameWork
