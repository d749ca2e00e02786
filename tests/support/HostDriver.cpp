#include "support/HostDriver.h"

#include "support/KitHarness.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <unistd.h>

#include "platform/animation/AnimationModule.h"
#include "platform/graphics/GraphicsModule.h"
#include "platform/physics/PhysicsModule.h"

namespace testsupport {

std::string MakeTempDir(const std::string& tag) {
    static std::atomic<int> counter{0};
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::filesystem::path dir = std::filesystem::path(LUMARA_TEST_TMP) /
                                (tag + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++) +
                                 "-" + std::to_string(stamp % 1000000));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

host::HostSettings HostDriver::DefaultSettings(const std::string& folder) {
    host::HostSettings s;
    s.device.streamingAssetsPath = folder + "/streaming";
    s.device.persistentDataPath = folder + "/persistent";
    s.device.temporaryCachePath = folder + "/cache";
    s.device.dataPath = folder + "/data";
    for (const auto& p : {s.device.streamingAssetsPath, s.device.persistentDataPath,
                          s.device.temporaryCachePath, s.device.dataPath})
        std::filesystem::create_directories(p);
    s.builtinFolder = folder + "/builtin";
    std::filesystem::create_directories(s.builtinFolder);
    return s;
}

HostDriver::HostDriver(const std::string& tag) : m_folder(MakeTempDir(tag)) {
    m_host = std::make_unique<host::Host>(DefaultSettings(m_folder));
    Hook();
}

HostDriver::HostDriver(host::HostSettings settings) : m_folder(settings.device.persistentDataPath) {
    m_host = std::make_unique<host::Host>(std::move(settings));
    Hook();
}

HostDriver::~HostDriver() {
    m_host.reset();
}

void HostDriver::Hook() {
    // Drivers stand for the runner, which installs the platform folders.
    host::GraphicsModule::Install(*m_host);
    host::PhysicsModule::Install(*m_host);
    host::AnimationModule::Install(*m_host);
    UseKitFake();
    m_host->AddLogHandler([this](const std::string& text, const std::string& stack, host::LogType type) {
        m_logs.push_back(CapturedLog{text, stack, type});
    });
}

void HostDriver::PumpFrames(int frames, double dt) {
    for (int i = 0; i < frames; ++i) m_host->Step(dt);
}

bool HostDriver::PumpUntil(const std::function<bool()>& done, int maxFrames, double dt) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        m_host->Step(dt);
    }
    return done();
}

void HostDriver::Press(glm::vec2 position, int touchId) {
    auto& input = m_host->Input();
    if (touchId >= 0) {
        input.InjectTouchDown(touchId, position);
        return;
    }
    input.InjectPointerMove(position);
    input.InjectButtonDown(-touchId - 1);
}

void HostDriver::Move(glm::vec2 position, int touchId) {
    if (touchId >= 0)
        m_host->Input().InjectTouchMove(touchId, position);
    else
        m_host->Input().InjectPointerMove(position);
}

void HostDriver::Release(glm::vec2 position, int touchId) {
    auto& input = m_host->Input();
    if (touchId >= 0) {
        input.InjectTouchUp(touchId, position);
        return;
    }
    input.InjectPointerMove(position);
    input.InjectButtonUp(-touchId - 1);
}

void HostDriver::Tap(glm::vec2 position, int touchId, double dt) {
    Press(position, touchId);
    PumpFrames(1, dt);
    Release(position, touchId);
    PumpFrames(1, dt);
}

void HostDriver::Drag(glm::vec2 from, glm::vec2 to, int moveFrames, int touchId, double dt) {
    Press(from, touchId);
    PumpFrames(1, dt);
    for (int i = 1; i <= moveFrames; ++i) {
        Move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(moveFrames)), touchId);
        PumpFrames(1, dt);
    }
    Release(to, touchId);
    PumpFrames(1, dt);
}

void HostDriver::Pinch(glm::vec2 center, float fromDistance, float toDistance, int moveFrames, double dt) {
    auto& input = m_host->Input();
    auto half = [](float distance) { return glm::vec2(distance / 2, 0.0f); };
    input.InjectTouchDown(0, center - half(fromDistance));
    input.InjectTouchDown(1, center + half(fromDistance));
    PumpFrames(1, dt);
    for (int i = 1; i <= moveFrames; ++i) {
        const float distance = fromDistance + (toDistance - fromDistance) *
                                                  (static_cast<float>(i) / static_cast<float>(moveFrames));
        input.InjectTouchMove(0, center - half(distance));
        input.InjectTouchMove(1, center + half(distance));
        PumpFrames(1, dt);
    }
    input.InjectTouchUp(0, center - half(toDistance));
    input.InjectTouchUp(1, center + half(toDistance));
    PumpFrames(1, dt);
}

void HostDriver::Wheel(glm::vec2 position, float delta, double dt) {
    m_host->Input().InjectPointerMove(position);
    m_host->Input().InjectScroll(delta);
    PumpFrames(1, dt);
}

void HostDriver::Key(const std::string& name, double dt) {
    m_host->Input().InjectKeyDown(name);
    PumpFrames(1, dt);
    m_host->Input().InjectKeyUp(name);
    PumpFrames(1, dt);
}

bool HostDriver::LogContains(const std::string& fragment) const {
    for (const auto& l : m_logs)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

size_t HostDriver::CountLogs(host::LogType type) const {
    size_t n = 0;
    for (const auto& l : m_logs)
        if (l.type == type) ++n;
    return n;
}

}  // namespace testsupport
