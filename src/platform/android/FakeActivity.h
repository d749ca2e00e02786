#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/android/JavaObject.h"

namespace android {

// The app's activity as native code sees it: files inside the package (a
// folder here), entries of the expansion archive (a real zip), the archive's
// path and the free disk space. A file that is not there answers null, as the
// real activity does; so does a name that would leave the package. It also
// hands out the application object, keeps the activity listener and runs
// runnables on the UI thread; tests script any of its methods through Script.
class FakeActivity : public JavaObject {
public:
    FakeActivity(std::string packageFolder, std::string expansionArchive);

    // Creates one and registers it as the current activity.
    static std::shared_ptr<FakeActivity> Install(std::string packageFolder, std::string expansionArchive);

    const std::string& PackageFolder() const { return m_packageFolder; }
    const std::string& ExpansionArchive() const { return m_expansionArchive; }
    // The figure "GetFreeDiskSpace" answers; unset, the free bytes of the
    // package folder's file system.
    void SetFreeDiskSpace(std::optional<int64_t> bytes);

    // "getApplication" answers this one object.
    std::shared_ptr<JavaObject> Application() const { return m_application; }
    // What "isGooglePlayServicesAvailable" answers (0, success, by default).
    void SetGooglePlayServicesAvailable(int32_t result) { m_playServices.store(result); }
    // The proxy last given to "setActivityListener"; null before.
    std::shared_ptr<JavaObject> ActivityListener() const;
    // Deliver to the activity listener from the UI thread, as Android does;
    // nothing happens without a listener.
    void DeliverActivityResult(int32_t requestCode, int32_t resultCode, JavaValue intent);
    void DeliverNewIntent(JavaValue intent);

private:
    JavaValue ReadFile(const std::string& path) const;
    JavaValue ReadFileFromZip(const std::string& path) const;
    int64_t FreeDiskSpace() const;

    std::string m_packageFolder;
    std::string m_expansionArchive;
    std::atomic<int64_t> m_freeBytes{-1};
    std::atomic<bool> m_freeBytesSet{false};
    std::shared_ptr<JavaObject> m_application;
    std::atomic<int32_t> m_playServices{0};
    mutable std::mutex m_listenerMutex;
    std::shared_ptr<JavaObject> m_listener;
};

}  // namespace android
