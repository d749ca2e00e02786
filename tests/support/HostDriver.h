#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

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

    // Gestures through the host's input, each pumping the frames it takes.
    // Positions are screen pixels, y upwards. A `touchId` of 0 and up is a
    // finger; -1, -2 and -3 are pointer buttons 0, 1 and 2.
    // Tap: press in one frame, release in the next (2 frames).
    void Tap(glm::vec2 position, int touchId = 0, double dt = 1.0 / 30.0);
    // Drag: press at `from`, `moveFrames` equal steps to `to`, release there
    // (moveFrames + 2 frames).
    void Drag(glm::vec2 from, glm::vec2 to, int moveFrames, int touchId = 0, double dt = 1.0 / 30.0);
    // Pinch: fingers 0 and 1 side by side about `center`, their distance going
    // from `fromDistance` to `toDistance` in `moveFrames` steps (moveFrames + 2 frames).
    void Pinch(glm::vec2 center, float fromDistance, float toDistance, int moveFrames,
               double dt = 1.0 / 30.0);
    // Wheel: the pointer at `position` and one wheel step (1 frame).
    void Wheel(glm::vec2 position, float delta, double dt = 1.0 / 30.0);
    // Key: down in one frame, up in the next (2 frames).
    void Key(const std::string& name, double dt = 1.0 / 30.0);

    const std::vector<CapturedLog>& Logs() const { return m_logs; }
    bool LogContains(const std::string& fragment) const;
    size_t CountLogs(host::LogType type) const;
    void ClearLogs() { m_logs.clear(); }

private:
    void Hook();
    void Press(glm::vec2 position, int touchId);
    void Move(glm::vec2 position, int touchId);
    void Release(glm::vec2 position, int touchId);
    std::string m_folder;
    std::unique_ptr<host::Host> m_host;
    std::vector<CapturedLog> m_logs;
};

}  // namespace testsupport
