// Twelve 1 MiB files from a loopback server at a parallel limit of 4: a
// web-request download list (host web requests driven from the frame, MD5
// checked on the main thread, moved into place) against the threaded
// download list of the same files. Prints the time ratio (1.0 = as fast as
// the threaded list) and the main thread's time per frame while the web
// list downloads (the host's frame step: the requests' fixed point and the
// list's routines).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <benchmark/benchmark.h>

#include "content/AssetBundleInfo.h"
#include "content/AssetBundleVersionControl.h"
#include "content/AssetBundleVersionInfo.h"
#include "content/CatalogueLock.h"
#include "framework/BenchRatio.h"
#include "framework/PathTool.h"
#include "support/HostDriver.h"
#include "ThreadedListRun.h"
#include "support/LoopbackHttpServer.h"
#include "update/DownloadConfig.h"
#include "update/DownloadHost.h"
#include "update/DownloadInfoFactory.h"
#include "update/DownloadListCallback.h"
#include "update/DownloadTask.h"
#include "update/DownloadWorker.h"
#include "update/DownloaderList.h"
#include "update/OneThreadSynchronizationContext.h"
#include "update/PathWebRequestCenter.h"
#include "update/WebRequestDownList.h"

namespace {

using namespace FrameWork::HttpDownLoad;
using testsupport::LoopbackHttpServer;

constexpr int kFiles = 12;
constexpr int kParallel = 4;
// The served body, each record's ContentLength and the bundle index all take their size from here
// and must agree. One iteration moves 12 * 1,048,576 = 12,582,912 bytes.
constexpr size_t kSize = 1u << 20;

// Points at a local of main, which sets it before any benchmark runs; Records() dereferences it
// without a check.
LoopbackHttpServer* g_server = nullptr;
std::string g_md5;
std::string g_dir;
// Written once by BM_WebRequestList after its last iteration and read by main for the report; they
// stay 0 if no frame was stepped.
double g_frameMeanMs = 0, g_frameMaxMs = 0, g_frameMedianMs = 0;
long long g_frames = 0;

// One name serves as URL path, file on disk, TrimmedPath and index entry, so a change here reaches
// all four. Any int fits: "f", at most 11 characters and the terminator take 13 of the 16 bytes.
std::string FileName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%d", i);
    return name;
}

// Both benchmarks take their records from here, so their inputs differ only in the target folder.
// One MD5 does for all files because main serves the same body under every name.
std::vector<std::shared_ptr<DownloadInfoFile>> Records(const std::string& folder) {
    std::vector<std::shared_ptr<DownloadInfoFile>> records;
    for (int i = 0; i < kFiles; ++i) {
        auto r =
            DownloadInfoFactory::GetDownloadInfoFile(g_server->Url(std::string("/").append(FileName(i))),
                                                     std::string(folder).append("/").append(FileName(i)));
        r->MD5 = g_md5;
        r->TrimmedPath = FileName(i);
        r->ContentLength = kSize;
        records.push_back(r);
    }
    return records;
}

void BM_WebRequestList(benchmark::State& state) {
    testsupport::HostDriver driver("bench-web");
    auto app = driver.Host().CreateObject("App");
    driver.Host().DontDestroyOnLoad(app.get());
    auto centre = app->AddComponent<FrameWork::PathWebRequestCenter>();
    FrameWork::PathWebRequestCenter::SetInstance(centre.get());
    std::vector<double> frameMs;
    for (auto _ : state) {
        // Runs before the clock starts, so no iteration finds the files of the last one and the
        // removal is not timed.
        std::filesystem::remove_all(g_dir + "/web");
        auto records = Records(g_dir + "/web");
        // The callbacks hold these by reference, and the loop below leaves on ended alone: a
        // failed file only clears ok, which is looked at once the list is done.
        bool ended = false, ok = true;
        auto task = std::make_shared<FrameWork::DownloadTask>();
        task->SetOnTaskDone([&] { ended = true; });
        task->SetOnTaskFailed([&](const FrameWork::DownFileInfoPtr&) { ok = false; });
        const auto start = std::chrono::steady_clock::now();
        auto list = centre->GenDownListTaskObject()->AddComponent<FrameWork::WebRequestDownList>();
        list->RunTask(records, task, nullptr, kParallel, nullptr, "bench");
        while (!ended) {
            // The clock brackets Step alone, so a frame's figure leaves out the sleep. The host is
            // told 1/30 s has passed each time, however short the real frame was.
            const auto before = std::chrono::steady_clock::now();
            driver.Host().Step(1.0 / 30.0);
            frameMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
            // Lets other threads run between frames. It counts in the iteration's total time, so
            // each frame adds at least 1 ms to the web list's side of the ratio.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (!ok) state.SkipWithError("the web-request list failed");
    }
    // The driver and its host go when this function returns, so the static instance is cleared
    // first and does not outlive them.
    FrameWork::PathWebRequestCenter::SetInstance(nullptr);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * static_cast<int64_t>(kSize));
    // Without a frame the mean would divide by zero and max_element would return an end iterator
    // that must not be read.
    if (!frameMs.empty()) {
        g_frames = static_cast<long long>(frameMs.size());
        double sum = 0;
        for (double ms : frameMs) sum += ms;
        g_frameMeanMs = sum / static_cast<double>(frameMs.size());
        g_frameMaxMs = *std::max_element(frameMs.begin(), frameMs.end());
        // Puts only the middle element in its sorted place, which is cheaper than a full sort. For
        // an even count this is the upper of the two middle values: 1, 2, 3, 9 gives index 2, so
        // 3.
        std::nth_element(frameMs.begin(), frameMs.begin() + static_cast<long>(frameMs.size() / 2),
                         frameMs.end());
        g_frameMedianMs = frameMs[frameMs.size() / 2];
        state.counters["frame_mean_ms"] = g_frameMeanMs;
        state.counters["frame_median_ms"] = g_frameMedianMs;
        state.counters["frame_max_ms"] = g_frameMaxMs;
    }
}
// Registration happens during static initialization, so QuickRun() is evaluated before main and
// cannot depend on anything set there. With manual time, only the values given to SetIterationTime
// count.
BENCHMARK(BM_WebRequestList)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::QuickRun() ? 1 : 5);

void BM_ThreadedList(benchmark::State& state) {
    DownloadConfig::SpeedLimit = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(g_dir + "/threaded");
        auto files = Records(g_dir + "/threaded");
        // A vector of derived pointers does not convert to one of base pointers, so the pointers
        // are copied; the records themselves stay shared.
        std::vector<std::shared_ptr<DownloadInfo>> records(files.begin(), files.end());
        const benchsupport::ListRun run = benchsupport::RunThreadedList(records, kParallel);
        state.SetIterationTime(run.seconds);
        if (!run.ok) state.SkipWithError("the threaded list failed");
    }
    // Comes after the last iteration, so its cost enters no reported time.
    DownloadWorker::JoinRetired();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * static_cast<int64_t>(kSize));
}
BENCHMARK(BM_ThreadedList)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::QuickRun() ? 1 : 5);

}  // namespace

// The server, MD5, folders and bundle index must all be in place before RunSpecifiedBenchmarks,
// since the benchmarks read them through the globals.
int main(int argc, char** argv) {
    LoopbackHttpServer server;
    g_server = &server;
    auto body = std::make_shared<const std::string>(LoopbackHttpServer::RandomBody(kSize, 11));
    g_md5 = LoopbackHttpServer::Md5Hex(*body);
    for (int i = 0; i < kFiles; ++i) server.Serve(std::string("/").append(FileName(i)), body);
    g_dir = std::string(LUMARA_BINARY_DIR) + "/bench-tmp/web-request-list";
    FrameWork::PathTool::PlatformDownLoadPath = g_dir + "/download/";
    std::vector<std::string> names;
    for (int i = 0; i < kFiles; ++i) names.emplace_back(FileName(i));
    benchsupport::IndexDownloadedBundles(names, static_cast<uint32_t>(kSize), g_md5);
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered functions, as the reporter looks the times up by them.
    const double web = reporter.Time("BM_WebRequestList");
    const double threaded = reporter.Time("BM_ThreadedList");
    std::printf(
        "main thread per frame while the web list downloads: mean %.3f ms, median %.3f ms, max %.3f ms over "
        "%lld "
        "frames\n",
        g_frameMeanMs, g_frameMedianMs, g_frameMaxMs, g_frames);
    std::printf("web-request list time / threaded list time = %.3f\n", web / threaded);
    // The median is held to 0.5 ms, so a few slow frames, which shift the mean and the maximum, do
    // not decide the result.
    benchsupport::ReportBudget("main thread per frame while the web list downloads, median", g_frameMedianMs,
                               0.5, " ms");
    std::filesystem::remove_all(g_dir);
    FrameWork::DownloadHost::SpeedLimitDispose();
    benchmark::Shutdown();
    return 0;
}
