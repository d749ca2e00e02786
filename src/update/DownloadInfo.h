#pragma once
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace FrameWork::HttpDownLoad {

// The record of one download. Whoever creates it owns it; the downloader
// fills it in while it runs and the callbacks receive the same object.
// Only the downloading thread writes it; the two lengths are atomic because
// other threads read them meanwhile.
class DownloadInfo {
public:
    using Range = std::pair<int32_t, int32_t>;

    DownloadInfo() = default;
    explicit DownloadInfo(std::string url) : Url(std::move(url)) {}
    virtual ~DownloadInfo() = default;
    DownloadInfo(const DownloadInfo&) = delete;
    DownloadInfo& operator=(const DownloadInfo&) = delete;

    std::string Url;
    // First and last byte, both inclusive; none for the whole resource.
    std::optional<Range> RequestRange;
    // The length the body must have; 0 when no length is given.
    std::atomic<uint64_t> ContentLength{0};
    std::atomic<uint64_t> DownloadedLength{0};
    // The body kept by the web-request buffer task; the threaded downloader
    // leaves it alone.
    std::string Data;

    virtual bool DownloadComplete() const;
    // "url: {0}, range: {1}".
    virtual std::string ToString() const;

protected:
    // "(first, last)", or empty without a range.
    std::string RangeText() const;
};

}  // namespace FrameWork::HttpDownLoad
