// The headless runner: creates the host over a device folder, starts the
// system from its first scene and steps the host at the configured frame rate
// for a number of frames or seconds.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/AppStart.h"
#include "app/GameApp.h"
#include "framework/FrameWorkConfig.h"
#include "platform/android/FakeActivity.h"
#include "platform/host/Host.h"

int main(int argc, char** argv) {
    CLI::App app{"lumara: runs game content headless, frame by frame"};
    std::string device = LUMARA_DEFAULT_DEVICE;
    std::string builtin = LUMARA_DEFAULT_BUILTIN;
    std::string packaged;
    long long frames = 0;
    double seconds = 0;
    bool quiet = false;
    app.add_option("--device", device, "device folder (persistent data, caches)");
    app.add_option("--builtin", builtin, "folder of the built-in resources (first scene, configuration)");
    app.add_option("--packaged", packaged, "packaged content folder (default: <device>/streaming)");
    app.add_option("--frames", frames, "stop after this many frames");
    app.add_option("--seconds", seconds, "stop after this many seconds");
    app.add_flag("--quiet", quiet, "do not echo warnings and errors of the host log");
    CLI11_PARSE(app, argc, argv);
    if (frames <= 0 && seconds <= 0) frames = 90;

    host::HostSettings settings;
    settings.device.streamingAssetsPath = packaged.empty() ? device + "/streaming" : packaged;
    settings.device.persistentDataPath = device + "/persistent";
    settings.device.temporaryCachePath = device + "/cache";
    settings.device.dataPath = device + "/data";
    settings.builtinFolder = builtin;
    settings.echoLog = !quiet;
    std::error_code ec;
    for (const auto& p : {settings.device.streamingAssetsPath, settings.device.persistentDataPath,
                          settings.device.temporaryCachePath, settings.device.dataPath}) {
        std::filesystem::create_directories(p, ec);
        if (ec) {
            std::fprintf(stderr, "lumara: cannot create device folder '%s': %s\n", p.c_str(), ec.message().c_str());
            return 2;
        }
    }

    host::Host hostInstance(settings);
    android::FakeActivity::Install(settings.device.streamingAssetsPath, device + "/main.obb");

    // A start-up step that raises ends the start-up routine; the host reports
    // it as an exception, and the runner stops with that message.
    std::string fatal;
    hostInstance.AddLogHandler([&](const std::string& text, const std::string&, host::LogType type) {
        if (type != host::LogType::Exception || !fatal.empty()) return;
        auto* gameApp = FrameWork::GameApp::Instance();
        if (!gameApp || !gameApp->GameAppInit()) fatal = text;
    });

    bool started = hostInstance.HasScene(FrameWork::AppStart::FirstSceneName)
                       ? FrameWork::AppStart::StartFromFirstScene(hostInstance)
                       : FrameWork::AppStart::StartWithConfig(hostInstance, FrameWork::FrameWorkConfig{}) != nullptr;
    if (!started) {
        std::fprintf(stderr, "lumara: the first scene could not be started (see the log above)\n");
        return 1;
    }
    hostInstance.Run(frames, seconds, [&] { return !fatal.empty(); });
    if (!fatal.empty()) {
        std::fprintf(stderr, "lumara: start-up failed: %s\n", fatal.c_str());
        return 1;
    }
    hostInstance.Quit();
    std::printf("lumara: ran %lld frames\n", hostInstance.Time().frameCount);
    return 0;
}
