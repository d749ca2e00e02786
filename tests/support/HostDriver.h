#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/Host.h"

namespace testsupport {

// A fresh folder under the build tree's test-tmp, unique per call.
std::string MakeTempDir(const std::string& tag);

struct CapturedLog {
    std::string text;
    std::string stack;
    host::LogType type;
};

// Owns a host with its own device folder and drives it frame by frame, so a
// test can say "on the second frame after ...".
class HostDriver {
public:
    explicit HostDriver(const std::string& tag = "host");
    explicit HostDriver(host::HostSettings settings);
    ~HostDriver();

    host::Host& Host() { return *m_host; }
    const std::string& DeviceFolder() const { return m_folder; }
    // Settings a driver would use for `folder` (packaged content under
    // "<folder>/streaming", persistent data under "<folder>/persistent", ...).
    static host::HostSettings DefaultSettings(const std::string& folder);

    void PumpFrames(int frames, double dt = 1.0 / 30.0);
    // Steps until `done` answers true (checked before each frame); false when
    // `maxFrames` frames ran without it.
    bool PumpUntil(const std::function<bool()>& done, int maxFrames, double dt = 1.0 / 30.0);

    const std::vector<CapturedLog>& Logs() const { return m_logs; }
    bool LogContains(const std::string& fragment) const;
    size_t CountLogs(host::LogType type) const;
    void ClearLogs() { m_logs.clear(); }

private:
    void Hook();
    std::string m_folder;
    std::unique_ptr<host::Host> m_host;
    std::vector<CapturedLog> m_logs;
};

}  // namespace testsupport
