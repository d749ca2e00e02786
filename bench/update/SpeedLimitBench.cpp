// The global speed limit over a long single download from a loopback
// server: the rate between the first and the last byte counted in a window
// of at least 10 s, at 2 MiB/s and at 256 KiB/s. Prints each measured rate
// as a ratio to its limit (1.0 = exact).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <map>
#include <thread>

#include <benchmark/benchmark.h>

#include "support/LoopbackHttpServer.h"
#include "update/DownloadConfig.h"
#include "update/DownloadHandler.h"
#include "update/DownloadHost.h"
#include "update/DownloadInfoFactory.h"
#include "update/HttpFacade.h"
#include "update/OneThreadSynchronizationContext.h"

namespace {

using namespace FrameWork::HttpDownLoad;
using testsupport::LoopbackHttpServer;

LoopbackHttpServer* g_server = nullptr;
std::string g_dir;
std::map<int64_t, double> g_ratio;

// Counts what arrives during `window` seconds once the first byte is in; the
// body is larger than the window can take, and the download is cancelled
// when the window closes.
void BM_SpeedLimit(benchmark::State& state) {
    const int32_t limit = static_cast<int32_t>(state.range(0));
    const double window = 10.0;
    DownloadConfig::SpeedLimit = limit;
    const std::string path = "/limit" + std::to_string(limit);
    g_server->Serve(path, LoopbackHttpServer::RandomBody(static_cast<size_t>(limit * (window + 6)), 3));
    for (auto _ : state) {
        auto record = DownloadInfoFactory::GetDownloadInfoFile(g_server->Url(path), g_dir + path);
        record->MD5 = "never";
        auto handle = std::make_shared<DownloadHandler>();
        auto run = std::async(std::launch::async, [&] {
            try {
                HttpFacade::DownloadFileAsync(std::shared_ptr<DownloadInfo>(record), handle);
            } catch (...) {
            }
        });
        while (record->DownloadedLength == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        const uint64_t first = record->DownloadedLength;
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_until(start + std::chrono::duration<double>(window));
        const uint64_t last = record->DownloadedLength;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        handle->Cancel();
        run.get();
        OneThreadSynchronizationContext::Instance().Update();
        const double rate = static_cast<double>(last - first) / seconds;
        g_ratio[limit] = rate / limit;
        state.SetIterationTime(seconds);
        state.counters["bytes_per_s"] = rate;
        state.counters["ratio"] = rate / limit;
    }
}
BENCHMARK(BM_SpeedLimit)->Arg(2097152)->Arg(262144)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    LoopbackHttpServer server;
    g_server = &server;
    g_dir = std::string(LUMARA_BINARY_DIR) + "/bench-tmp/speed-limit";
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (auto [limit, ratio] : g_ratio)
        std::printf("ratio: measured rate / limit at %lld B/s = %.3f\n", static_cast<long long>(limit),
                    ratio);
    std::filesystem::remove_all(g_dir);
    DownloadConfig::Restore();
    FrameWork::DownloadHost::SpeedLimitDispose();
    benchmark::Shutdown();
    return 0;
}
