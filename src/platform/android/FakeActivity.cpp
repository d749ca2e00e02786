/*
 * Answers the Java methods of an app activity from local resources: a folder, a zip archive and
 * the file system's free space. The constructor binds Java method names to lambdas, and those lead
 * to the private readers, which report failure as a null value or, for disk space, as zero. The
 * activity listener is shared between threads, so it is copied out under its mutex and then called
 * later from a task posted to the UI thread. Install has to run before native code can find the
 * object through JavaBridge.
 */
#include "platform/android/FakeActivity.h"

#include <sys/statvfs.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include <zip.h>

#include "platform/android/JavaBridge.h"
#include "platform/android/JavaException.h"
#include "platform/android/JavaProxy.h"
#include "platform/android/JavaThreads.h"

namespace android {

namespace {

// Package entries are plain relative names; anything that could step out of
// the package is treated as absent.
bool IsPackageName(const std::string& path) {
    // The name is cut at each slash and the pieces are compared whole: "a/../b" gives "a" and then
    // "..", which is refused, while "a..b" passes. Empty pieces, as in "a//b", are accepted.
    if (path.empty() || path.front() == '/') return false;
    // A zero byte must be refused because the zip lookup passes the name as a C string, which
    // would end there and match a shorter name.
    if (path.find('\\') != std::string::npos || path.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string_view part(path.data() + start, end - start);
        if (part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

// Discarding closes the archive without writing anything back, which fits an archive that is only
// read.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

}  // namespace

FakeActivity::FakeActivity(std::string packageFolder, std::string expansionArchive)
    : JavaObject("com.tovira.lumara.MainActivity"),
      m_packageFolder(std::move(packageFolder)),
      m_expansionArchive(std::move(expansionArchive)) {
    // The lambdas hold a plain this pointer. They are kept by the object itself, so a shared
    // pointer here would make it own itself and never be freed.
    Define("ReadFile",
           [this](const std::vector<JavaValue>& a) { return ReadFile(StringArg(a, 0, "ReadFile")); });
    Define("ReadFileFromZip", [this](const std::vector<JavaValue>& a) {
        return ReadFileFromZip(StringArg(a, 0, "ReadFileFromZip"));
    });
    Define("getObbFilePath", [this](const std::vector<JavaValue>&) { return JavaValue(m_expansionArchive); });
    Define("GetFreeDiskSpace", [this](const std::vector<JavaValue>&) { return JavaValue(FreeDiskSpace()); });
    m_application = std::make_shared<JavaObject>("android.app.Application");
    Define("getApplication", [this](const std::vector<JavaValue>&) { return Ref(m_application); });
    // The value is read at call time, so a later SetGooglePlayServicesAvailable changes what the
    // next call answers.
    Define("isGooglePlayServicesAvailable",
           [this](const std::vector<JavaValue>&) { return JavaValue(m_playServices.load()); });
    Define("setActivityListener", [this](const std::vector<JavaValue>& a) {
        auto listener = ObjectArg(a, 0, "setActivityListener");
        std::lock_guard lock(m_listenerMutex);
        m_listener = std::move(listener);
        return JavaValue{};
    });
    Define("runOnUiThread", [](const std::vector<JavaValue>& a) {
        auto runnable = ObjectArg(a, 0, "runOnUiThread");
        // Checked here and not in the posted task, so the exception reaches the thread that made
        // the call.
        if (!runnable) throw JavaException("java.lang.NullPointerException", "runOnUiThread given null");
        // The task holds its own reference to the runnable, which keeps it alive until the UI
        // thread has run it.
        JavaThreads::Post(JavaThreads::Which::Ui, [runnable] {
            InvokeProxy(Ref(runnable), ProxyCall{"run", {}, {}});
        });
        return JavaValue{};
    });
}

std::shared_ptr<JavaObject> FakeActivity::ActivityListener() const {
    std::lock_guard lock(m_listenerMutex);
    return m_listener;
}

void FakeActivity::DeliverActivityResult(int32_t requestCode, int32_t resultCode, JavaValue intent) {
    // The listener is picked when the result is posted. Replacing it afterwards does not redirect
    // a delivery that is already queued.
    auto listener = ActivityListener();
    if (!listener) return;
    JavaThreads::Post(JavaThreads::Which::Ui,
                      [listener, requestCode, resultCode, intent = std::move(intent)] {
                          // The second list names the Java parameter types and must match the
                          // arguments in number and order.
                          InvokeProxy(Ref(listener), ProxyCall{"onActivityResult",
                                                               {requestCode, resultCode, intent},
                                                               {"int", "int", "android.content.Intent"}});
                      });
}

void FakeActivity::DeliverNewIntent(JavaValue intent) {
    auto listener = ActivityListener();
    if (!listener) return;
    JavaThreads::Post(JavaThreads::Which::Ui, [listener, intent = std::move(intent)] {
        InvokeProxy(Ref(listener), ProxyCall{"onNewIntent", {intent}, {"android.content.Intent"}});
    });
}

// The registry and the caller share ownership. A second call replaces the registered activity,
// while holders of the earlier one keep a valid object.
std::shared_ptr<FakeActivity> FakeActivity::Install(std::string packageFolder, std::string expansionArchive) {
    auto activity = std::make_shared<FakeActivity>(std::move(packageFolder), std::move(expansionArchive));
    JavaBridge::RegisterObject(JavaBridge::CurrentActivityName, activity);
    return activity;
}

void FakeActivity::SetFreeDiskSpace(std::optional<int64_t> bytes) {
    // Whether a figure is set is told by the flag alone, so zero is a usable setting and -1 is
    // just a filler.
    m_freeBytes.store(bytes.value_or(-1));
    m_freeBytesSet.store(bytes.has_value());
}

JavaValue FakeActivity::ReadFile(const std::string& path) const {
    if (!IsPackageName(path)) return {};
    std::filesystem::path full = std::filesystem::path(m_packageFolder) / path;
    std::error_code ec;
    // With the error code, a failed lookup yields false and does not throw. Directories are turned
    // away here too, since opening one as a stream can succeed on some systems.
    if (!std::filesystem::is_regular_file(full, ec)) return {};
    std::ifstream in(full, std::ios::binary);
    if (!in) return {};
    // Binary mode and stream buffer iterators keep every byte, whitespace included. An empty file
    // gives an empty array, which is distinct from null.
    JavaBytes bytes{std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
    if (in.bad()) return {};
    return bytes;
}

JavaValue FakeActivity::ReadFileFromZip(const std::string& path) const {
    if (!IsPackageName(path)) return {};
    // libzip converts entry times through the C library's time-zone state,
    // whose own lock the thread checker cannot see; one reader at a time.
    static std::mutex zipMutex;
    // Taken before the archive is opened and, as locals are destroyed in reverse order, released
    // only after the entry and then the archive are closed.
    std::lock_guard lock(zipMutex);
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(m_expansionArchive.c_str(), ZIP_RDONLY, &error));
    if (!archive) return {};
    zip_int64_t index = zip_name_locate(archive.get(), path.c_str(), 0);
    if (index < 0) return {};
    std::unique_ptr<zip_file_t, ZipFileCloser> file(
        zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(index), 0));
    if (!file) return {};
    JavaBytes bytes;
    char buffer[64 * 1024];
    // A read may return less than the buffer holds, so only zero means the end. With full reads,
    // an entry of 100000 bytes arrives as 65536, then 34464, then 0. An error drops what was
    // gathered, so a partial entry is never returned.
    for (;;) {
        zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
        if (n < 0) return {};
        if (n == 0) break;
        bytes.data.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

int64_t FakeActivity::FreeDiskSpace() const {
    if (m_freeBytesSet.load()) return m_freeBytes.load();
    struct statvfs fs {};
    if (statvfs(m_packageFolder.c_str(), &fs) != 0) return 0;
    // Available blocks are counted in units of f_frsize: 1000 blocks of 4096 give 4096000 bytes.
    // Both factors are widened first so the product does not overflow where those fields are 32
    // bits wide.
    return static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
}

}  // namespace android
