/*
 * Keeps the certificate path behind a mutex, since a std::string cannot be a std::atomic like the
 * other settings, and resets them all on request.
 */
#include "update/DownloadConfig.h"

#include <mutex>

namespace FrameWork::HttpDownLoad {

namespace {
std::mutex& CaLock() {
    static std::mutex lock;
    return lock;
}
std::string& CaFile() {
    static std::string file;
    return file;
}
}  // namespace

std::string DownloadConfig::CaCertificateFile() {
    std::lock_guard lock(CaLock());
    return CaFile();
}

void DownloadConfig::SetCaCertificateFile(std::string path) {
    std::lock_guard lock(CaLock());
    CaFile() = std::move(path);
}

void DownloadConfig::Restore() {
    // These values repeat the header's initialisers, so change both together. Each store is
    // separate: a concurrent reader may see old and new settings mixed.
    RetryCount = 20;
    BufferSize = 4096;
    SpeedLimit = 2097152;
    Timeout = std::chrono::seconds(10);
    ReadWriteTimeout = std::chrono::seconds(5);
    TimeoutMS = 10000;
    ReadWriteTimeoutMs = 5000;
    SpeedSampleInterval = 10;
    MaxDataSize = 64LL * 1024 * 1024;
    SetCaCertificateFile({});
}

}  // namespace FrameWork::HttpDownLoad
