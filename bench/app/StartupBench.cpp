// From the first frame to the scripts' "LoginSence.Init" on the packed
// sample game: the launcher, the catalogue, the managers, the VM start over
// frames and the login module, stepped as fast as the host goes. The
// reference is the scripts' own share of that: a bare VM running the same
// start-up sources. Prints the frames the start-up takes (a regression guard:
// it only changes when the start-up's steps do) and the time ratio. Then the
// CPU time of one idle frame of the started game (aim: under 0.05 ms).
#include <benchmark/benchmark.h>

#include <time.h>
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
// A regression guard: the start-up's native steps against its scripts' share.
// Wall time, and each of the 33 frames sleeps 1 ms in the download host's
// step, so the ratio cannot go much under 30 and a busy machine that wakes
// sleepers late raises it.
constexpr double kStartupAim = 100;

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

// The packed sample game on a fresh device, started until the scripts'
// "LoginSence.Init" has run; quits when it goes.
class SampleGame {
public:
    explicit SampleGame(const fs::path& device) : m_device(device), m_host(Settings(device)) {
        android::FakeActivity::Install(LUMARA_SAMPLE_PACKAGED, (device / "main.obb").string());
        m_host.AddLogHandler([this](const std::string& text, const std::string&, host::LogType) {
            if (text.rfind("LoginSence.Init", 0) == 0) m_loggedIn = true;
        });
        if (!FrameWork::AppStart::StartFromFirstScene(m_host))
            throw std::runtime_error("the first scene did not start");
        while (!m_loggedIn) {
            if (++m_frames > 1000) throw std::runtime_error("the start-up did not reach LoginSence.Init");
            m_host.Step(1.0 / 30);
        }
    }
    ~SampleGame() {
        m_host.Quit();
        android::JavaBridge::Clear();
    }
    SampleGame(const SampleGame&) = delete;
    SampleGame& operator=(const SampleGame&) = delete;

    host::Host& Host() { return m_host; }
    long long Frames() const { return m_frames; }

private:
    static host::HostSettings Settings(const fs::path& device) {
        fs::remove_all(device);
        host::HostSettings settings;
        settings.device.streamingAssetsPath = LUMARA_SAMPLE_PACKAGED;
        settings.device.persistentDataPath = (device / "persistent").string();
        settings.device.temporaryCachePath = (device / "cache").string();
        settings.device.dataPath = (device / "data").string();
        settings.builtinFolder = LUMARA_SAMPLE_BUILTIN;
        for (const auto& p : {settings.device.persistentDataPath, settings.device.temporaryCachePath,
                              settings.device.dataPath})
            fs::create_directories(p);
        NewProcess();
        return settings;
    }

    fs::path m_device;
    host::Host m_host;
    bool m_loggedIn = false;
    long long m_frames = 0;
};

fs::path BenchDevice(const char* what) {
    return fs::temp_directory_path() / ("lumara-bench-" + std::string(what) + "-" + std::to_string(getpid()));
}

void BM_StartupToLoginSence(benchmark::State& state) {
    const fs::path device = BenchDevice("startup");
    try {
        for (auto _ : state) g_frames = SampleGame(device).Frames();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    state.counters["frames"] = static_cast<double>(g_frames);
    fs::remove_all(device);
}
// Half a second at least whatever the run's minimum: a single start, the
// first of them on a cold device folder, swings by a factor on a busy machine.
BENCHMARK(BM_StartupToLoginSence)->Unit(benchmark::kMillisecond)->MinTime(0.5);

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One frame of the started sample game with nothing to do: every manager's
// per-frame step, the scripts' update and the host's phases. Timed as the
// CPU time of the whole process (its worker and timer threads included),
// not the wall time: the download host sleeps 1 ms of every frame.
void BM_IdleFrameOfTheSampleGame(benchmark::State& state) {
    const fs::path device = BenchDevice("idle");
    try {
        SampleGame game(device);
        for (int i = 0; i < 30; ++i) game.Host().Step(1.0 / 30);  // the start-up's last deferred work
        for (auto _ : state) {
            const double before = ProcessCpuSeconds();
            game.Host().Step(1.0 / 30);
            state.SetIterationTime(ProcessCpuSeconds() - before);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    fs::remove_all(device);
}
// A fixed count: every frame also sleeps 1 ms, which the CPU time leaves out.
BENCHMARK(BM_IdleFrameOfTheSampleGame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1000);

// The reference: a frame of a bare host, with no application object.
void BM_IdleFrameOfABareHost(benchmark::State& state) {
    host::Host bare(host::HostSettings{});
    for (auto _ : state) {
        const double before = ProcessCpuSeconds();
        bare.Step(1.0 / 30);
        state.SetIterationTime(ProcessCpuSeconds() - before);
    }
    bare.Quit();
}
BENCHMARK(BM_IdleFrameOfABareHost)->UseManualTime()->Unit(benchmark::kMicrosecond);

std::string ReadStaged(const std::string& file) {
    std::ifstream in(std::string(LUMARA_SAMPLE_STAGE) + "/lua/lua64/code/" + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every staged source as a module the bare VM can require, by the name the
// scripts use ("Game/GameServer" is game/gameserver.lua.bytes): a new
// require in a start-up script needs no change here.
std::string PreloadEveryStagedModule() {
    const fs::path root = fs::path(LUMARA_SAMPLE_STAGE) / "lua/lua64/code";
    const std::string suffix = ".lua.bytes";
    std::string prelude;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string name = fs::relative(entry.path(), root).generic_string();
        if (!entry.is_regular_file() || name.size() <= suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        name.resize(name.size() - suffix.size());
        prelude += "package.preload['" + name + "'] = function(...) " + ReadStaged(name + suffix) + "\nend\n";
    }
    // The scripts name their modules in mixed case; the staged files are lower case.
    prelude +=
        "table.insert(package.loaders, 2, function(name) return package.preload[string.lower(name)] or "
        "('\\n\\tno staged source ' .. name) end)\n";
    return prelude;
}

// The same start-up sources in a bare VM, with stand-ins for the native
// names they use.
void BM_BareVMRunsTheStartupSources(benchmark::State& state) {
    const std::string prelude =
        "FrameWork = { Util = { Log = function() end }, SceneManager = {} }\n" + PreloadEveryStagedModule();
    const std::string sources[] = {ReadStaged("main.lua.bytes"), ReadStaged("game/gameapp.lua.bytes"),
                                   ReadStaged("game/ui/login/loginview.lua.bytes"),
                                   ReadStaged("game/loginsence.lua.bytes")};
    try {
        for (auto _ : state) {
            luab::State vm;
            vm.Start();
            vm.DoString(prelude);
            for (const auto& source : sources) vm.DoString(source);
            vm.DoString("Main() GameApp.InitModule()");
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_BareVMRunsTheStartupSources)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    FrameWork::LMDebuger::InitLogerConfig(FrameWork::LogerConfig{0, FrameWork::LoggerLevel::ERROR});
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double startup = reporter.Time("BM_StartupToLoginSence");
    const double bare = reporter.Time("BM_BareVMRunsTheStartupSources");
    const double idle = reporter.Time("BM_IdleFrameOfTheSampleGame");
    const double bareFrame = reporter.Time("BM_IdleFrameOfABareHost");
    std::printf("frames from the first frame to LoginSence.Init: %lld\n", g_frames);
    benchsupport::ReportRatio("start-up to LoginSence.Init / bare VM over the same sources", startup / bare,
                              kStartupAim);
    std::printf("idle frame of the sample game / frame of a bare host = %.1f\n", idle / bareFrame);
    benchsupport::ReportBudget("CPU of an idle frame of the sample game", idle / 1000.0, 0.05, " ms");
    benchmark::Shutdown();
    return 0;
}
