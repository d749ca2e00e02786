/*
 * Runs a host for tests: it gives the host a folder tree of its own, installs the platform
 * modules, keeps each log message it hands out and steps frames on request. Both constructors end
 * in Hook, so a host made from custom settings gets the same modules and log capture as a default
 * one.
 */
#include "support/HostDriver.h"

#include "support/KitHarness.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <unistd.h>

#include "platform/animation/AnimationModule.h"
#include "platform/graphics/GraphicsModule.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/uikit/UikitModule.h"

namespace testsupport {

// The counter separates folders within a process and the process id separates test binaries
// running side by side; the clock part helps when an id is used again in a later run.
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

// The path is copied before the body moves `settings` away. Unlike DefaultSettings, this creates
// no folders.
HostDriver::HostDriver(host::HostSettings settings) : m_folder(settings.device.persistentDataPath) {
    m_host = std::make_unique<host::Host>(std::move(settings));
    Hook();
}

HostDriver::~HostDriver() {
    // The log handler writes to m_logs through `this`, so the host goes first, while the members
    // are still alive.
    m_host.reset();
}

void HostDriver::Hook() {
    // Drivers stand for the runner, which installs the platform folders.
    host::GraphicsModule::Install(*m_host);
    host::PhysicsModule::Install(*m_host);
    host::AnimationModule::Install(*m_host);
    uikit::Install(*m_host);
    UseKitFake();
    m_host->AddLogHandler([this](const std::string& text, const std::string& stack, host::LogType type) {
        m_logs.push_back(CapturedLog{text, stack, type});
    });
}

void HostDriver::PumpFrames(int frames, double dt) {
    for (int i = 0; i < frames; ++i) m_host->Step(dt);
}

// The condition is tested before each step and once more after the last, so a result reached in
// the final frame counts, and zero frames still test it once.
bool HostDriver::PumpUntil(const std::function<bool()>& done, int maxFrames, double dt) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        m_host->Step(dt);
    }
    return done();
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
