#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace FrameWork::HttpDownLoad {

// The settings of the threaded downloads. Scripts read and write them on the
// main thread while workers read them, hence the atomics.
class DownloadConfig {
public:
    // Attempts per download.
    static inline std::atomic<int32_t> RetryCount{20};
    // Bytes per read when a body is written to a file.
    static inline std::atomic<int32_t> BufferSize{4096};
    // Bytes per second that all file downloads together may receive; 0 or
    // less means no limit.
    static inline std::atomic<int32_t> SpeedLimit{2097152};
    // For the scripts only; the downloads use TimeoutMS and ReadWriteTimeoutMs.
    static inline std::atomic<std::chrono::milliseconds> Timeout{std::chrono::seconds(10)};
    static inline std::atomic<std::chrono::milliseconds> ReadWriteTimeout{std::chrono::seconds(5)};
    // Until the response (status and headers) has arrived.
    static inline std::atomic<int32_t> TimeoutMS{10000};
    // For each read of the response body.
    static inline std::atomic<int32_t> ReadWriteTimeoutMs{5000};
    // Milliseconds between two speed samples.
    static inline std::atomic<int32_t> SpeedSampleInterval{10};
    // The largest body a download into memory keeps: those serve index
    // tables and version data, and a server must not make us hold more.
    static inline std::atomic<int64_t> MaxDataSize{64LL * 1024 * 1024};

    // Extra certificate authorities (a PEM file) that HTTPS downloads trust
    // in place of the system's; empty for the system's. Certificates are
    // always verified.
    static std::string CaCertificateFile();
    static void SetCaCertificateFile(std::string path);

    // Every setting back to its initial value.
    static void Restore();
};

}  // namespace FrameWork::HttpDownLoad
