// The headless runner: creates the host over a device folder and steps it at
// a fixed frame rate for a number of frames or seconds.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>

#include "platform/host/Host.h"

int main(int argc, char** argv) {
    CLI::App app{"lumara: runs game content headless, frame by frame"};
    std::string device = LUMARA_DEFAULT_DEVICE;
    std::string builtin = LUMARA_DEFAULT_BUILTIN;
    long long frames = 0;
    double seconds = 0;
    app.add_option("--device", device, "device folder (packaged content, persistent data, caches)");
    app.add_option("--builtin", builtin, "folder of the built-in resources");
    app.add_option("--frames", frames, "stop after this many frames");
    app.add_option("--seconds", seconds, "stop after this many seconds");
    CLI11_PARSE(app, argc, argv);
    if (frames <= 0 && seconds <= 0) frames = 90;

    host::HostSettings settings;
    settings.device.streamingAssetsPath = device + "/streaming";
    settings.device.persistentDataPath = device + "/persistent";
    settings.device.temporaryCachePath = device + "/cache";
    settings.device.dataPath = device + "/data";
    settings.builtinFolder = builtin;
    settings.echoLog = true;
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
    hostInstance.Run(frames, seconds);
    hostInstance.Quit();
    std::printf("lumara: ran %lld frames\n", hostInstance.Time().frameCount);
    return 0;
}
