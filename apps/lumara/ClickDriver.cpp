#include "ClickDriver.h"

#include <cmath>
#include <cstdio>

#include "platform/graphics/Camera.h"
#include "platform/host/Host.h"
#include "platform/host/Input.h"
#include "platform/host/SceneObject.h"
#include "platform/host/Transform.h"
#include "platform/uikit/UIEventCamera.h"

namespace {

// Where the first event camera that receives the object's layer shows the
// object; false when none has it on the screen.
bool ScreenPoint(host::Host& host, host::SceneObject& object, glm::vec2& out) {
    for (auto* events : uikit::UIEventCamera::List()) {
        if ((events->eventReceiverMask & (1 << object.Layer())) == 0) continue;
        auto* camera = events->cachedCamera();
        if (!camera) continue;
        const glm::vec3 screen = camera->WorldToScreenPoint(object.transform().Position());
        const auto& app = host.App();
        if (!std::isfinite(screen.x) || !std::isfinite(screen.y) || screen.x < 0 || screen.y < 0 ||
            screen.x >= static_cast<float>(app.screenWidth) ||
            screen.y >= static_cast<float>(app.screenHeight))
            continue;
        out = {screen.x, screen.y};
        return true;
    }
    return false;
}

}  // namespace

std::string ClickDriver::Frame(host::Host& host) {
    if (m_down) {
        host.Input().InjectTouchUp(0, m_at);
        m_down = false;
        ++m_next;
        return {};
    }
    if (m_next >= m_names.size()) return {};
    auto object = host.Find(m_names[m_next]);
    if (!object || !object->ActiveInHierarchy() || !ScreenPoint(host, *object, m_at)) return {};
    // A finger there must reach the object (or what it holds), not
    // something in front of it.
    host::SceneObject* hit = uikit::UIEventCamera::GetRaycastGo(m_at);
    while (hit && hit != object.get()) hit = hit->transform().Parent();
    if (!hit) return {};
    host.Input().InjectTouchDown(0, m_at);
    m_down = true;
    char line[256];
    std::snprintf(line, sizeof line, "lumara: tapping '%s' at (%.0f, %.0f)", m_names[m_next].c_str(), m_at.x,
                  m_at.y);
    return line;
}
