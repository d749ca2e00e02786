// Four 64 MiB files from a loopback server at a parallel limit of 4 with no
// speed limit: a download list (MD5 checked, moved into place) against
// `curl --parallel --parallel-max 4` writing the same files. Prints the
// median throughput ratio of three runs (1.0 = as fast as curl; aim: at
// least 0.9).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "framework/BenchRatio.h"

#include "content/AssetBundleInfo.h"
#include "content/AssetBundleVersionControl.h"
#include "content/AssetBundleVersionInfo.h"
#include "content/CatalogueLock.h"
#include "framework/PathTool.h"
#include "ThreadedListRun.h"
#include "support/HostDriver.h"
#include "support/LoopbackHttpServer.h"
#include "update/DownloadConfig.h"
#include "update/DownloadHost.h"
#include "update/DownloadInfoFactory.h"
#include "update/DownloadListCallback.h"
#include "update/DownloadWorker.h"
#include "update/DownloaderList.h"
#include "update/OneThreadSynchronizationContext.h"

namespace {

using namespace FrameWork::HttpDownLoad;
using testsupport::LoopbackHttpServer;

// FileName turns the index into a single digit, so this must not go above 10.
constexpr int kFiles = 4;
constexpr size_t kSize = 64u << 20;

// Points at the server on main's stack. It is set before the benchmarks run and is valid until
// main returns.
LoopbackHttpServer* g_server = nullptr;

std::string FileName(int i) {
    std::string name = "f";
    name += static_cast<char>('0' + i);
    return name;
}
// One checksum is enough for all files, because main serves the same body under every name.
std::string g_md5;
std::string g_dir;
double g_ratio = 0;

// Deletes the previous output and makes new records, so each run downloads everything again
// instead of finding finished files or old progress. The names match those main indexes as
// bundles.
std::vector<std::shared_ptr<DownloadInfo>> FreshRecords() {
    std::filesystem::remove_all(g_dir + "/ours");
    std::vector<std::shared_ptr<DownloadInfo>> records;
    for (int i = 0; i < kFiles; ++i) {
        auto r = DownloadInfoFactory::GetDownloadInfoFile(g_server->Url("/" + FileName(i)),
                                                          g_dir + "/ours/" + FileName(i));
        r->MD5 = g_md5;
        r->TrimmedPath = FileName(i);
        records.push_back(r);
    }
    return records;
}

// Builds one command line in which each -o pairs with the URL after it. The output folder is
// emptied and created before the clock starts, as curl does not create it by itself for -o. The
// time returned includes starting the shell and curl.
double CurlOnce(benchmark::State& state) {
    std::string command = "curl -s --parallel --parallel-max 4";
    for (int i = 0; i < kFiles; ++i)
        command += " -o " + g_dir + "/curl/" + FileName(i) + " " + g_server->Url("/" + FileName(i));
    std::filesystem::remove_all(g_dir + "/curl");
    std::filesystem::create_directories(g_dir + "/curl");
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration runs the list and then curl, so both see the same load of
// a busy machine; the figure is the median of the iterations' ratios.
void BM_DownloadListAgainstCurl(benchmark::State& state) {
    DownloadConfig::SpeedLimit = 0;
    std::vector<double> ratios;
    double ours = 0, curl = 0;
    for (auto _ : state) {
        const benchsupport::ListRun run = benchsupport::RunThreadedList(FreshRecords(), kFiles);
        if (!run.ok) state.SkipWithError("the list failed");
        const double theirs = CurlOnce(state);
        ours += run.seconds;
        curl += theirs;
        // Both sides move the same bytes, so the throughput ratio is the inverse of the time
        // ratio: curl at 0.9 s against the list at 1.0 s gives 0.9.
        ratios.push_back(theirs / run.seconds);
        // Manual time counts the list alone. Otherwise the curl run and the clearing of folders in
        // the same iteration would be included.
        state.SetIterationTime(run.seconds);
    }
    DownloadWorker::JoinRetired();
    std::sort(ratios.begin(), ratios.end());
    // With three runs this takes index 1 of the sorted ratios, the true median, so one disturbed
    // run does not shift the figure. An even count would give the upper of the two middle values,
    // and no runs give 0.
    g_ratio = ratios.empty() ? 0 : ratios[ratios.size() / 2];
    const double n = static_cast<double>(state.iterations());
    state.counters["list_ms"] = ours * 1000 / n;
    state.counters["curl_ms"] = curl * 1000 / n;
    state.counters["median_ratio"] = g_ratio;
    // The casts keep the product in 64 bits: 3 iterations of 4 files of 64 MiB make 805,306,368
    // bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * static_cast<int64_t>(kSize));
}
BENCHMARK(BM_DownloadListAgainstCurl)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::QuickRun() ? 1 : 3);

}  // namespace

int main(int argc, char** argv) {
    LoopbackHttpServer server;
    g_server = &server;
    // The four paths share this one 64 MiB buffer through the shared pointer. The fixed seed gives
    // the same body on every run.
    auto body = std::make_shared<const std::string>(LoopbackHttpServer::RandomBody(kSize, 7));
    g_md5 = LoopbackHttpServer::Md5Hex(*body);
    for (int i = 0; i < kFiles; ++i) server.Serve("/" + FileName(i), body);
    g_dir = std::string(LUMARA_BINARY_DIR) + "/bench-tmp/download-throughput";
    FrameWork::PathTool::PlatformDownLoadPath = g_dir + "/download/";
    std::vector<std::string> names;
    for (int i = 0; i < kFiles; ++i) names.emplace_back(FileName(i));
    // Has to come before the benchmarks run, since the list checks its files against these
    // records. Size and MD5 must be those of the served body.
    benchsupport::IndexDownloadedBundles(names, static_cast<uint32_t>(kSize), g_md5);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchsupport::ReferenceStartsAProcess("curl --parallel");
    // More is better here, so 0.9 is a floor, unlike the time ratios of the other benchmarks,
    // where the figure is a ceiling.
    benchsupport::ReportRatio("download list throughput / curl --parallel throughput", g_ratio, 0.9, false);
    std::filesystem::remove_all(g_dir);
    FrameWork::DownloadHost::SpeedLimitDispose();
    benchmark::Shutdown();
    return 0;
}
