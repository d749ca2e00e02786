// From the first frame to the scripts' "LoginSence.Init" on the packed
// sample game: the launcher, the catalogue, the managers, the VM start over
// frames and the login module, stepped as fast as the host goes. The
// reference is the scripts' own share of that: a bare VM running the same
// start-up sources. Prints the frames the start-up takes (a regression guard:
// it only changes when the start-up's steps do) and the time ratio.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/AppStart.h"
#include "app/GameApp.h"
#include "app/Launcher.h"
#include "app/LoginSence.h"
#include "framework/BenchRatio.h"
#include "content/AssetBundleRouting.h"
#include "framework/GameConfig.h"
#include "framework/LMDebuger.h"
#include "framework/PathTool.h"
#include "platform/android/FakeActivity.h"
#include "platform/android/JavaBridge.h"
#include "platform/host/Host.h"
#include "platform/lua/State.h"
#include "services/SDKManager.h"
#include "support/FrameworkFixture.h"
#include "ui/UIHelper.h"

namespace {

namespace fs = std::filesystem;

long long g_frames = 0;

// What the system keeps once per process goes back to a fresh process's.
void NewProcess() {
    FrameWork::Launcher::mLaunched = false;
    Lumara::LoginSence::InitWwised = false;
    FrameWork::SDKManager::m_Inited = false;
    FrameWork::GameConfig::_Config.reset();
    FrameWork::UIHelper::GlobalUIGo.reset();
    FrameWork::UIHelper::ResetCircleView();
    testsupport::ResetPaths();
    auto& routing = FrameWork::AssetBundleRouting::Instance();
    routing.FirstInstall = false;
    routing.OverrideInstall = false;
}

// One start on a fresh device: frames until "LoginSence.Init" has run.
long long StartOnce(const fs::path& device) {
    fs::remove_all(device);
    host::HostSettings settings;
    settings.device.streamingAssetsPath = LUMARA_SAMPLE_PACKAGED;
    settings.device.persistentDataPath = (device / "persistent").string();
    settings.device.temporaryCachePath = (device / "cache").string();
    settings.device.dataPath = (device / "data").string();
    settings.builtinFolder = LUMARA_SAMPLE_BUILTIN;
    for (const auto& p :
         {settings.device.persistentDataPath, settings.device.temporaryCachePath, settings.device.dataPath})
        fs::create_directories(p);
    NewProcess();
    host::Host h(settings);
    android::FakeActivity::Install(settings.device.streamingAssetsPath, (device / "main.obb").string());
    bool loggedIn = false;
    h.AddLogHandler([&](const std::string& text, const std::string&, host::LogType) {
        if (text.rfind("LoginSence.Init", 0) == 0) loggedIn = true;
    });
    if (!FrameWork::AppStart::StartFromFirstScene(h))
        throw std::runtime_error("the first scene did not start");
    long long frames = 0;
    while (!loggedIn) {
        if (++frames > 1000) throw std::runtime_error("the start-up did not reach LoginSence.Init");
        h.Step(1.0 / 30);
    }
    h.Quit();
    android::JavaBridge::Clear();
    return frames;
}

void BM_StartupToLoginSence(benchmark::State& state) {
    const fs::path device = fs::temp_directory_path() / ("lumara-bench-startup-" + std::to_string(getpid()));
    try {
        for (auto _ : state) g_frames = StartOnce(device);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    state.counters["frames"] = static_cast<double>(g_frames);
    fs::remove_all(device);
}
BENCHMARK(BM_StartupToLoginSence)->Unit(benchmark::kMillisecond);

std::string ReadStaged(const std::string& file) {
    std::ifstream in(std::string(LUMARA_SAMPLE_STAGE) + "/lua/lua64/code/" + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The same start-up sources in a bare VM, with stand-ins for the native
// names they use.
void BM_BareVMRunsTheStartupSources(benchmark::State& state) {
    const std::string prelude =
        "FrameWork = { Util = { Log = function() end }, SceneManager = {} }\n"
        "package.preload['Game/UIManager'] = function() " +
        ReadStaged("game/uimanager.lua.bytes") + " end\n" +
        "package.preload['Game/GameServer'] = function() " + ReadStaged("game/gameserver.lua.bytes") +
        " end\n" + "package.preload['Game/HotUpdate'] = function() " +
        ReadStaged("game/hotupdate.lua.bytes") + " end\n";
    const std::string sources[] = {ReadStaged("main.lua.bytes"), ReadStaged("game/gameapp.lua.bytes"),
                                   ReadStaged("game/ui/login/loginview.lua.bytes"),
                                   ReadStaged("game/loginsence.lua.bytes")};
    for (auto _ : state) {
        luab::State vm;
        vm.Start();
        vm.DoString(prelude);
        for (const auto& source : sources) vm.DoString(source);
        vm.DoString("Main() GameApp.InitModule()");
    }
}
BENCHMARK(BM_BareVMRunsTheStartupSources)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    FrameWork::LMDebuger::InitLogerConfig(FrameWork::LogerConfig{0, FrameWork::LoggerLevel::ERROR});
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double startup = reporter.times["BM_StartupToLoginSence"];
    const double bare = reporter.times["BM_BareVMRunsTheStartupSources"];
    std::printf("frames from the first frame to LoginSence.Init: %lld\n", g_frames);
    if (bare > 0)
        std::printf("ratio: start-up to LoginSence.Init / bare VM over the same sources = %.1f\n",
                    startup / bare);
    benchmark::Shutdown();
    return 0;
}
