#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "update/HttpResponseHead.h"

namespace FrameWork::HttpDownLoad {

// One HTTP(S) GET over libcurl that the caller pulls: Open waits for the
// final response's status and headers, Read hands out the body as it
// arrives, both on the calling thread and each under its own time-out.
// Abort may be called from any thread and makes a blocked Open or Read
// raise at once.
//
// Redirects are followed on HTTP(S) only and never from HTTPS to HTTP.
// Certificates and host names are always verified; the trusted authorities
// are the system's, or those of DownloadConfig's CA file when it is set.
//
// Failures raise HttpTransferError (Aborted() after an abort).
class HttpPullClient {
public:
    struct Request {
        std::string url;
        // Full header lines ("Name: value").
        std::vector<std::string> headers;
        // Both ends inclusive; sent as "Range: bytes=first-last".
        std::optional<std::pair<int64_t, int64_t>> range;
        // Sent as "Range: bytes=offset-" when there is no range.
        std::optional<int64_t> startOffset;
        int responseTimeoutMs = 10000;
        int readTimeoutMs = 5000;
    };

    HttpPullClient();
    ~HttpPullClient();
    HttpPullClient(const HttpPullClient&) = delete;
    HttpPullClient& operator=(const HttpPullClient&) = delete;

    // Raises std::invalid_argument for a URL that cannot be parsed.
    void Open(const Request& request);
    long Status() const { return m_head.Status(); }
    // A header of the final response by its name (any case); none when absent.
    std::optional<std::string> Header(const std::string& name) const;
    // The declared Content-Length, or -1 when there is none.
    int64_t DeclaredLength() const;
    void SetReadTimeout(int ms) { m_readTimeoutMs = ms; }
    // Up to `size` bytes; 0 at the end of the body.
    size_t Read(char* buffer, size_t size);
    void Abort();
    bool Aborted() const { return m_aborted.load(std::memory_order_acquire); }

    // The scheme of an absolute URL in lower case; raises
    // std::invalid_argument when the URL cannot be parsed.
    static std::string SchemeOf(const std::string& url);

private:
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static size_t OnBody(char* data, size_t size, size_t count, void* self);
    // Performs until `ready()` or the transfer ends; false when `timeoutMs`
    // passed first.
    template <class Ready>
    bool Pump(Ready ready, int timeoutMs);
    void ThrowIfFailed() const;
    size_t Buffered() const { return m_buffer.size() - m_readPos; }

    void* m_easy = nullptr;
    void* m_multi = nullptr;
    void* m_headerList = nullptr;
    std::atomic<bool> m_aborted{false};
    bool m_opened = false;
    bool m_done = false;
    int m_result = 0;
    std::string m_error;
    HttpResponseHead m_head;
    std::vector<char> m_buffer;
    size_t m_readPos = 0;
    bool m_paused = false;
    int m_readTimeoutMs = 5000;
    std::string m_errorBuffer;
};

}  // namespace FrameWork::HttpDownLoad
