// The clean-up of a download folder of 20,000 untracked files in 100
// folders (collection and deletion on the repair worker, reports drained
// on this thread as the download host would), against `find -type f
// -delete` of the same tree, in the same process.
// Printed: the clean-up time / find's time.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "framework/BenchRatio.h"

#include "CommandReference.h"

#include "framework/PathTool.h"
#include "update/ClearUntrackedFilesWrapper.h"
#include "update/DownloadWorker.h"
#include "update/ExecuteHandler.h"
#include "update/OneThreadSynchronizationContext.h"

namespace {

namespace fs = std::filesystem;
using FrameWork::ClearUntrackedFilesWrapper;
using FrameWork::ExecuteHandler;
using FrameWork::HttpDownLoad::OneThreadSynchronizationContext;
constexpr int kFolders = 100;
constexpr int kFiles = 20000;

// Carries the ratio from the benchmark to main, which reports it after the run. It stays 0 when a
// filter leaves the benchmark out.
double g_ratio = 0;

// The process id in the name keeps two runs at the same time out of each other's trees. The static
// fixes the path at the first call.
const fs::path& Root() {
    static const fs::path root = fs::temp_directory_path() / ("bench_clear." + std::to_string(::getpid()));
    return root;
}

// Rebuilds the tree from nothing, since each iteration deletes its files. Folders come first
// because an ofstream does not create them. File i goes to folder i % 100, so file 250 lands in
// bundles50 and each folder gets 200 files.
void Fill(const fs::path& dir) {
    fs::remove_all(dir);
    for (int f = 0; f < kFolders; ++f) fs::create_directories(dir / ("bundles" + std::to_string(f)));
    for (int i = 0; i < kFiles; ++i) {
        std::ofstream out(dir / ("bundles" + std::to_string(i % kFolders)) /
                          ("file" + std::to_string(i) + ".bndl"));
        out << i;
    }
}

void BM_ClearUpAgainstFind(benchmark::State& state) {
    const fs::path ours = Root() / "updata";
    const fs::path theirs = Root() / "find";
    FrameWork::PathTool::PlatformDownLoadPath = ours.string();
    g_ratio = benchsupport::AgainstCommand(
        state,
        [&] {
            Fill(ours);
            Fill(theirs);
        },
        [&] {
            auto handler = std::make_shared<ExecuteHandler>();
            // A plain bool captured by reference: the result has to arrive on this thread, inside
            // an Update() call below, and before this lambda returns.
            bool done = false;
            handler->Result = [&](bool ok) {
                done = true;
                if (!ok) state.SkipWithError("the clean-up failed");
            };
            std::make_shared<ClearUntrackedFilesWrapper>(handler)->Execute();
            while (!done) {
                // Reports are delivered only while this thread calls Update(), so the loop must
                // keep pumping. The short sleep leaves the processor to the worker and adds little
                // to the measured time.
                OneThreadSynchronizationContext::Instance().Update();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            // Joining inside the timed part keeps the worker from running on into find's turn. The
            // last Update() then drains what was posted after the loop's final one, so nothing
            // leaks into the next iteration.
            FrameWork::HttpDownLoad::DownloadWorker::JoinRetired();
            OneThreadSynchronizationContext::Instance().Update();
        },
        "find '" + theirs.string() + "' -type f -delete", "find");
}
// The iteration count is fixed because each one writes 40,000 files. Those fills and the find run
// fall within the benchmark's own time too, so the figures to read are the counters AgainstCommand
// sets.
BENCHMARK(BM_ClearUpAgainstFind)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::QuickRun() ? 1 : 5)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchsupport::ReferenceStartsAProcess("find -type f -delete");
    benchsupport::ReportRatio(
        "clean-up of 20,000 untracked files in 100 folders / find -delete of the same tree", g_ratio, 2);
    benchmark::Shutdown();
    fs::remove_all(Root());
    return 0;
}
