// The headless runner: creates the host over a device folder, starts the
// system from its first scene and steps the host at the configured frame rate
// for a number of frames or seconds. It shows the login progress (a progress
// line on a terminal, plain lines otherwise), then the scripts' log. Exit
// codes: 0 a run that reached the login scene, 1 a fatal start-up error, 2
// an unusable folder or server address, 3 a run whose frames ran out before
// the login scene.
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppStart.h"
#include "platform/animation/AnimationModule.h"
#include "platform/graphics/GraphicsModule.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/uikit/UikitModule.h"
#include "app/GameApp.h"
#include "framework/AppConst.h"
#include "framework/FrameWorkConfig.h"
#include "framework/ServiceSettings.h"
#include "platform/android/FakeActivity.h"
#include "platform/host/Host.h"
#include "platform/kits/KitCatalogue.h"
#include "platform/kits/KitFake.h"

namespace {

// The values the login scene's progress bar was asked to show since the
// last look, each one, as the host journal keeps them.
std::vector<float> NewLoginProgress(host::Host& host, size_t& seen) {
    std::vector<float> values;
    if (host.Records().Count("login") == seen) return values;
    const auto records = host.Records().OfKind("login");
    for (; seen < records.size(); ++seen)
        if (records[seen].what == "progress") values.push_back(std::stof(records[seen].detail));
    return values;
}

// "host:port" (the port 1 to 65535, the host not empty) into its parts.
bool ParseGameServer(const std::string& text, std::string& host, int& port) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
    const std::string digits = text.substr(colon + 1);
    if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    port = std::stoi(digits);
    if (port < 1 || port > 65535) return false;
    host = text.substr(0, colon);
    return true;
}

bool FrameworkUp() {
    auto* app = FrameWork::GameApp::Instance();
    return app && app->GameAppInit();
}

class ProgressView {
public:
    explicit ProgressView(bool terminal) : m_terminal(terminal) {}

    void Show(float value) {
        if (!m_terminal) {
            std::printf("login progress %.2f\n", value);
            return;
        }
        constexpr int kWidth = 30;
        const int filled = static_cast<int>(std::lround(std::fmin(value, 1.0f) * kWidth));
        std::printf("\rlogin [%s%s] %3d%%", std::string(filled, '#').c_str(),
                    std::string(kWidth - filled, '-').c_str(), static_cast<int>(std::lround(value * 100)));
        std::fflush(stdout);
        m_open = true;
    }
    // Ends the progress line, so that what follows starts on a line of its own.
    void Close() {
        if (m_open) std::printf("\n");
        m_open = false;
    }

private:
    bool m_terminal;
    bool m_open = false;
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"lumara: runs game content headless, frame by frame"};
    std::string device = LUMARA_DEFAULT_DEVICE;
    std::string builtin = LUMARA_DEFAULT_BUILTIN;
    std::string packaged;
    long long frames = 0;
    double seconds = 0;
    bool quiet = false;
    std::string gameServer;
    app.add_option("--device", device, "device folder (persistent data, caches)");
    app.add_option("--builtin", builtin, "folder of the built-in resources (first scene, configuration)");
    app.add_option("--packaged", packaged, "packaged content folder (default: <device>/streaming)");
    app.add_option("--frames", frames, "stop after this many frames");
    app.add_option("--seconds", seconds, "stop after this many seconds");
    app.add_flag("--quiet", quiet, "do not echo warnings and errors of the host log");
    app.add_option("--game-server", gameServer,
                   "host:port of a game server the sample's scripts connect to (plain TCP)");
    std::string contentServer;
    app.add_option("--content-server", contentServer,
                   "base URL (http:// or https://) of a content server the sample's scripts update from");
    int platform = host::DeviceInfo{}.platform;
    app.add_option(
        "--platform", platform,
        "platform number the scripts see (11 an Android device, 0 the desktop authoring platform)");
    std::string settingsFile;
    app.add_option("--settings", settingsFile,
                   "JSON file of service settings, read in place of the built-in \"ServiceSettings\"");
    CLI11_PARSE(app, argc, argv);
    if (frames <= 0 && seconds <= 0) frames = 90;

    std::error_code ec;
    if (!packaged.empty() && !std::filesystem::is_directory(packaged, ec)) {
        std::fprintf(stderr, "lumara: the packaged content folder '%s' does not exist\n", packaged.c_str());
        return 2;
    }
    if (!std::filesystem::is_directory(builtin, ec)) {
        std::fprintf(stderr, "lumara: the built-in resources folder '%s' does not exist\n", builtin.c_str());
        return 2;
    }

    // The scripts read the game server's address where they read it on a
    // device (AppConst); without one they make no connection.
    if (!gameServer.empty()) {
        std::string serverHost;
        int serverPort = 0;
        if (!ParseGameServer(gameServer, serverHost, serverPort)) {
            std::fprintf(stderr, "lumara: --game-server wants host:port (port 1 to 65535), not '%s'\n",
                         gameServer.c_str());
            return 2;
        }
        FrameWork::AppConst::SocketAddress = serverHost;
        FrameWork::AppConst::SocketPort = serverPort;
    }

    // The scripts read the content server's base URL from the environment;
    // bundle URLs are this base + "android/" + version + "/" + name.
    if (!contentServer.empty()) {
        if (contentServer.rfind("http://", 0) != 0 && contentServer.rfind("https://", 0) != 0) {
            std::fprintf(stderr, "lumara: --content-server wants an http:// or https:// URL, not '%s'\n",
                         contentServer.c_str());
            return 2;
        }
        if (contentServer.back() != '/') contentServer.push_back('/');
        setenv("LUMARA_CONTENT_SERVER", contentServer.c_str(), 1);
    } else {
        unsetenv("LUMARA_CONTENT_SERVER");
    }

    host::HostSettings settings;
    settings.device.streamingAssetsPath = packaged.empty() ? device + "/streaming" : packaged;
    settings.device.persistentDataPath = device + "/persistent";
    settings.device.temporaryCachePath = device + "/cache";
    settings.device.dataPath = device + "/data";
    settings.builtinFolder = builtin;
    settings.device.platform = platform;
    settings.echoLog = !quiet;
    for (const auto& p : {settings.device.streamingAssetsPath, settings.device.persistentDataPath,
                          settings.device.temporaryCachePath, settings.device.dataPath}) {
        std::filesystem::create_directories(p, ec);
        if (ec) {
            std::fprintf(stderr, "lumara: cannot create device folder '%s': %s\n", p.c_str(),
                         ec.message().c_str());
            return 2;
        }
    }

    host::Host hostInstance(settings);
    host::GraphicsModule::Install(hostInstance);
    host::PhysicsModule::Install(hostInstance);
    host::AnimationModule::Install(hostInstance);
    uikit::Install(hostInstance);
    android::FakeActivity::Install(settings.device.streamingAssetsPath, device + "/main.obb");
    // The publisher's kit is a fake here: unscripted, it answers as a fresh
    // guest install would, except that this device's store is ready to sell.
    kits::KitFake::Install();
    kits::KitFake::Script("com.qsk.sdk.payment.QSKPayment", "initialize",
                          kits::Answer::Call("onQSKPurchasePreparingFinished", {kits::MakeNoException()},
                                             {kits::ExceptionClass})
                              .On(kits::Where::Kit));

    // Service settings are read once, before anything that uses them starts;
    // a bad file or value stops the start-up rather than run on a wrong id.
    try {
        FrameWork::ServiceSettings::Install(settingsFile.empty()
                                                ? FrameWork::ServiceSettings::FromBuiltin(hostInstance)
                                                : FrameWork::ServiceSettings::FromFile(settingsFile));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lumara: %s\n", e.what());
        return 1;
    }

    ProgressView progress(isatty(STDOUT_FILENO) != 0);
    // The scripts' log (plain lines of the host log) waits until the login
    // progress is over, then goes out as it comes.
    std::vector<std::string> held;
    bool logOpen = false;
    // A start-up step that raises ends the start-up routine; the host reports
    // it as an exception, and the runner stops with that message.
    std::string fatal;
    hostInstance.AddLogHandler([&](const std::string& text, const std::string&, host::LogType type) {
        if (type == host::LogType::Log) {
            if (logOpen)
                std::printf("%s\n", text.c_str());
            else
                held.push_back(text);
            return;
        }
        if (type != host::LogType::Exception || !fatal.empty()) return;
        if (!FrameworkUp()) fatal = text;
    });
    auto openLog = [&] {
        if (logOpen) return;
        progress.Close();
        for (const auto& line : held) std::printf("%s\n", line.c_str());
        held.clear();
        logOpen = true;
    };

    bool started =
        hostInstance.HasScene(FrameWork::AppStart::FirstSceneName)
            ? FrameWork::AppStart::StartFromFirstScene(hostInstance)
            : FrameWork::AppStart::StartWithConfig(hostInstance, FrameWork::FrameWorkConfig{}) != nullptr;
    if (!started) {
        std::fprintf(stderr, "lumara: the first scene could not be started (see the log above)\n");
        return 1;
    }
    size_t progressSeen = 0;
    auto showProgress = [&] {
        for (float value : NewLoginProgress(hostInstance, progressSeen)) progress.Show(value);
    };
    hostInstance.Run(frames, seconds, [&] {
        if (!logOpen) {
            showProgress();
            if (FrameworkUp()) openLog();
        }
        return !fatal.empty();
    });
    if (!logOpen) showProgress();
    if (!fatal.empty()) {
        openLog();
        std::fprintf(stderr, "lumara: start-up failed: %s\n", fatal.c_str());
        return 1;
    }
    // The start-up sets GameAppInit right after "LoginSence.Init" returns; a
    // run that ends before that is a stuck start, which CI must tell from a
    // good one and from a fatal error.
    if (!FrameworkUp()) {
        openLog();
        std::fflush(stdout);
        std::fprintf(stderr, "lumara: the game did not reach its login scene within %lld frames\n",
                     hostInstance.Time().frameCount);
        return 3;
    }
    hostInstance.Quit();
    std::printf("lumara: ran %lld frames\n", hostInstance.Time().frameCount);
    return 0;
}
