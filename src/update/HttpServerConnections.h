#pragma once
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

namespace FrameWork::HttpDownLoad {

// The process-wide cap on simultaneous connections to one server (scheme,
// host and port) of the worker HTTP client's users that take a slot. A
// request waits for a free slot of its server.
class HttpServerConnections {
public:
    // 0 or less: no cap.
    static void SetMaxPerServer(int count);
    static int MaxPerServer() { return s_max.load(); }
    // Connections held to the server of `url` now.
    static int InUse(const std::string& url);

    // Holds one slot of the server of `url` while it lives.
    class Slot {
    public:
        explicit Slot(const std::string& url);
        ~Slot();
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

    private:
        std::string m_server;
    };

    // "scheme://host:port" of an absolute URL, the URL itself when it has
    // no authority.
    static std::string ServerOf(const std::string& url);

private:
    static inline std::atomic<int> s_max{0};
    static inline std::mutex s_mutex;
    static inline std::condition_variable s_freed;
    static inline std::map<std::string, int> s_inUse;
};

}  // namespace FrameWork::HttpDownLoad
