#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace host {
class Host;
}  // namespace host

// Taps the UI the way a player's finger would, through the host's input:
// each named object, in the order given, once it is active, an event camera
// that receives its layer has it in view and a touch there would reach it.
// The finger goes down in one frame and up in the next; the next name waits
// until then.
class ClickDriver {
public:
    explicit ClickDriver(std::vector<std::string> names) : m_names(std::move(names)) {}

    // Once a frame, before the host steps; answers a line to show when a tap
    // starts, empty otherwise.
    std::string Frame(host::Host& host);
    bool Done() const { return m_next >= m_names.size() && !m_down; }
    // The name the driver still waits for; empty when done.
    std::string Waiting() const { return m_next < m_names.size() ? m_names[m_next] : std::string(); }

private:
    std::vector<std::string> m_names;
    size_t m_next = 0;
    bool m_down = false;
    glm::vec2 m_at{0.0f};
};
