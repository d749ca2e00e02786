// The global speed limit over a long single download from a loopback
// server: the rate between the first and the last byte counted in a window
// of 10 s, at 2 MiB/s and at 256 KiB/s. Prints each measured rate as a
// ratio to its limit (1.0 = exact; aim: within 10%).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <map>
#include <thread>

#include <benchmark/benchmark.h>

#include "framework/BenchRatio.h"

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

// The bytes received during `window` seconds once the first byte is in,
// summed over 1 ms polls of the record's progress. A body is larger than
// the window can take at the limit; when one still ends early (the MD5 never
// matches, so the download starts over from 0), the poll counts only growth:
// a reset is never a negative count.
void BM_SpeedLimit(benchmark::State& state) {
    const int32_t limit = static_cast<int32_t>(state.range(0));
    const double window = benchsupport::QuickRun() ? 2.0 : 10.0;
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
        int64_t previous = static_cast<int64_t>(record->DownloadedLength.load());
        int64_t received = 0;
        int restarts = 0;
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::duration<double>(window);
        for (auto now = start; now < end; now = std::chrono::steady_clock::now()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const int64_t current = static_cast<int64_t>(record->DownloadedLength.load());
            if (current >= previous) {
                received += current - previous;
            } else {
                received += current;
                ++restarts;
            }
            previous = current;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        handle->Cancel();
        run.get();
        OneThreadSynchronizationContext::Instance().Update();
        const double rate = static_cast<double>(received) / seconds;
        g_ratio[limit] = rate / limit;
        state.SetIterationTime(seconds);
        state.counters["bytes_per_s"] = rate;
        state.counters["ratio"] = rate / limit;
        state.counters["restarts"] = restarts;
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
    for (int64_t limit : {2097152, 262144})
        benchsupport::ReportRatioWithin("measured rate / limit at " + std::to_string(limit) + " B/s",
                                        g_ratio[limit], 0.9, 1.1);
    std::filesystem::remove_all(g_dir);
    DownloadConfig::Restore();
    FrameWork::DownloadHost::SpeedLimitDispose();
    benchmark::Shutdown();
    return 0;
}
