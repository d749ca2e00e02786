// Four 64 MiB files from a loopback server at a parallel limit of 4 with no
// speed limit: a download list (MD5 checked, moved into place) against
// `curl --parallel --parallel-max 4` writing the same files. Prints the
// throughput ratio (1.0 = as fast as curl).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <benchmark/benchmark.h>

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

constexpr int kFiles = 4;
constexpr size_t kSize = 64u << 20;

LoopbackHttpServer* g_server = nullptr;

std::string FileName(int i) {
    std::string name = "f";
    name += static_cast<char>('0' + i);
    return name;
}
std::string g_md5;
std::string g_dir;
double g_ours = 0, g_curl = 0;

void BM_DownloadList(benchmark::State& state) {
    DownloadConfig::SpeedLimit = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(g_dir + "/ours");
        std::vector<std::shared_ptr<DownloadInfo>> records;
        for (int i = 0; i < kFiles; ++i) {
            auto r = DownloadInfoFactory::GetDownloadInfoFile(g_server->Url("/" + FileName(i)),
                                                              g_dir + "/ours/" + FileName(i));
            r->MD5 = g_md5;
            r->TrimmedPath = FileName(i);
            records.push_back(r);
        }
        const benchsupport::ListRun run = benchsupport::RunThreadedList(records, kFiles);
        state.SetIterationTime(run.seconds);
        g_ours = run.seconds;
        if (!run.ok) state.SkipWithError("the list failed");
    }
    DownloadWorker::JoinRetired();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * static_cast<int64_t>(kSize));
}
BENCHMARK(BM_DownloadList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CurlParallel(benchmark::State& state) {
    std::string command = "curl -s --parallel --parallel-max 4";
    for (int i = 0; i < kFiles; ++i)
        command += " -o " + g_dir + "/curl/" + FileName(i) + " " + g_server->Url("/" + FileName(i));
    for (auto _ : state) {
        std::filesystem::remove_all(g_dir + "/curl");
        std::filesystem::create_directories(g_dir + "/curl");
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        g_curl = seconds;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * static_cast<int64_t>(kSize));
}
BENCHMARK(BM_CurlParallel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    LoopbackHttpServer server;
    g_server = &server;
    auto body = std::make_shared<const std::string>(LoopbackHttpServer::RandomBody(kSize, 7));
    g_md5 = LoopbackHttpServer::Md5Hex(*body);
    for (int i = 0; i < kFiles; ++i) server.Serve("/" + FileName(i), body);
    g_dir = std::string(LUMARA_BINARY_DIR) + "/bench-tmp/download-throughput";
    FrameWork::PathTool::PlatformDownLoadPath = g_dir + "/download/";
    std::vector<std::string> names;
    for (int i = 0; i < kFiles; ++i) names.emplace_back(FileName(i));
    benchsupport::IndexDownloadedBundles(names, static_cast<uint32_t>(kSize), g_md5);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_ours > 0 && g_curl > 0)
        std::printf("ratio: download list throughput / curl --parallel throughput = %.3f\n", g_curl / g_ours);
    std::filesystem::remove_all(g_dir);
    FrameWork::DownloadHost::SpeedLimitDispose();
    benchmark::Shutdown();
    return 0;
}
