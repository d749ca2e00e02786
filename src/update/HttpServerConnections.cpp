/*
 * Counts the held connections per server in one shared map. A Slot's constructor blocks until its
 * server is below the cap and adds one; its destructor takes one off and wakes the waiters.
 * Counting goes on without a cap, so one set later sees the connections already held.
 */
#include "update/HttpServerConnections.h"

#include <algorithm>
#include <cctype>

namespace FrameWork::HttpDownLoad {

void HttpServerConnections::SetMaxPerServer(int count) {
    s_max.store(count);
    s_freed.notify_all();
}

std::string HttpServerConnections::ServerOf(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    size_t end = url.find_first_of("/?#", scheme + 3);
    if (end == std::string::npos) end = url.size();
    std::string server = url.substr(0, end);
    // User information is not part of the server.
    const size_t at = server.rfind('@');
    if (at != std::string::npos && at > scheme) server.erase(scheme + 3, at - scheme - 2);
    std::transform(server.begin(), server.end(), server.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return server;
}

int HttpServerConnections::InUse(const std::string& url) {
    std::lock_guard lock(s_mutex);
    auto it = s_inUse.find(ServerOf(url));
    return it == s_inUse.end() ? 0 : it->second;
}

HttpServerConnections::Slot::Slot(const std::string& url) : m_server(ServerOf(url)) {
    std::unique_lock lock(s_mutex);
    s_freed.wait(lock, [this] {
        const int max = s_max.load();
        return max <= 0 || s_inUse[m_server] < max;
    });
    ++s_inUse[m_server];
}

HttpServerConnections::Slot::~Slot() {
    {
        std::lock_guard lock(s_mutex);
        auto it = s_inUse.find(m_server);
        if (it != s_inUse.end() && --it->second <= 0) s_inUse.erase(it);
    }
    // Waiters for different servers share this condition variable, so all are woken; waking just
    // one might pick a server that is still full.
    s_freed.notify_all();
}

}  // namespace FrameWork::HttpDownLoad
