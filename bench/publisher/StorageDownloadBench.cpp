// The storage service's download of a 20 MB picture gzipped, from a
// loopback server, measured in the same run:
//   - the main thread's time per frame while the routine waits on the
//     request and on the worker, against its budget of 0.5 ms (the
//     decompression and the write must stay off the main thread);
//   - the worker's gunzip and write, against a plain zlib inflate of the
//     same bytes into memory (the ratio is the price of the 4,096-byte
//     chunks, the cap check and the whole-file write).
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "framework/BenchRatio.h"
#include "framework/PathTool.h"
#include "publisher/KivoGunzip.h"
#include "publisher/KivoSDK.h"
#include "publisher/KivoStorageService.h"
#include "support/HostDriver.h"
#include "support/LoopbackHttpServer.h"

namespace {

constexpr size_t kPlainBytes = 20u << 20;

// Picture-like bytes: runs and noise, so that gzip has work both ways.
const std::string& Plain() {
    static const std::string plain = [] {
        std::string noise = testsupport::LoopbackHttpServer::RandomBody(kPlainBytes / 4, 17);
        std::string out;
        out.reserve(kPlainBytes);
        for (size_t i = 0; out.size() < kPlainBytes; ++i) {
            out.append(noise, (i * 4096) % (noise.size() - 4096), 1024);
            out.append(3072, static_cast<char>(i));
        }
        out.resize(kPlainBytes);
        return out;
    }();
    return plain;
}

const std::string& Compressed() {
    static const std::string compressed = [] {
        const std::string& plain = Plain();
        z_stream z{};
        if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
            Z_OK)
            throw std::runtime_error("deflateInit2");
        std::string out(deflateBound(&z, plain.size()), '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
        z.avail_in = static_cast<uInt>(plain.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
        out.resize(z.total_out);
        deflateEnd(&z);
        return out;
    }();
    return compressed;
}

double g_worstFrameMs = 0;
double g_meanFrameMs = 0;

void BM_DownloadMainThreadPerFrame(benchmark::State& state) {
    testsupport::HostDriver driver("bench-storage");
    const std::string folder = testsupport::MakeTempDir("bench-storage");
    FrameWork::PathTool::m_kivoStoragePath = folder + "/storage/";
    testsupport::LoopbackHttpServer server;
    server.Serve("/pictures/big.png.gz", Compressed());
    auto service = KivoStorageService::shareInstance();
    double total = 0;
    long frames = 0;
    double worst = 0;
    for (auto _ : state) {
        bool done = false;
        bool ok = false;
        service->DownloadFile(
            server.Url("/pictures/big.png.gz"),
            [&](bool successed, auto) {
                done = true;
                ok = successed;
            },
            "", true);
        while (!done) {
            const auto start = std::chrono::steady_clock::now();
            driver.PumpFrames(1);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            total += ms;
            worst = std::max(worst, ms);
            ++frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!ok) state.SkipWithError("the download failed");
    }
    g_meanFrameMs = frames ? total / static_cast<double>(frames) : 0;
    g_worstFrameMs = worst;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["mean_ms"] = g_meanFrameMs;
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_DownloadMainThreadPerFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// What the worker does: gunzip in chunks under the cap, then the whole-file write.
void BM_WorkerGunzipAndWrite(benchmark::State& state) {
    const std::string target = testsupport::MakeTempDir("bench-storage-write") + "/big.png";
    for (auto _ : state) {
        std::string out, error;
        if (!KivoGunzip::Inflate(Compressed(), KivoStorageService::DefaultGunzipCapBytes, out, error))
            state.SkipWithError(error.c_str());
        std::FILE* file = std::fopen(target.c_str(), "wb");
        if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size()) state.SkipWithError("write");
        if (file) std::fclose(file);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kPlainBytes));
}
BENCHMARK(BM_WorkerGunzipAndWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: one inflate call into a buffer of the known size.
void BM_PlainInflate(benchmark::State& state) {
    std::string out(kPlainBytes, '\0');
    for (auto _ : state) {
        z_stream z{};
        inflateInit2(&z, 16 + MAX_WBITS);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Compressed().data()));
        z.avail_in = static_cast<uInt>(Compressed().size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        if (inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate");
        inflateEnd(&z);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kPlainBytes));
}
BENCHMARK(BM_PlainInflate)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchsupport::ReportBudget("20 MB gzipped download: main-thread time per frame (mean)", g_meanFrameMs,
                               0.5, " ms");
    std::printf("worst frame %.3f ms\n", g_worstFrameMs);
    benchsupport::ReportRatio("worker gunzip + write / plain zlib inflate of the same bytes",
                              reporter.Time("BM_WorkerGunzipAndWrite") / reporter.Time("BM_PlainInflate"),
                              2.0);
    benchmark::Shutdown();
    return 0;
}
