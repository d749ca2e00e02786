// Scaling a 1,080 x 1,920 RGBA32 picture to 540 x 960 pixel by pixel through
// bilinear sampling (each target pixel sampled at (x / w, y / h), then all
// pixels set at once), against stbir_resize_uint8 on the same bytes.
// Aim: within 3x.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "PortraitPicture.h"
#include "framework/BenchRatio.h"
#include "platform/host/Asset.h"

namespace {

// The target is exactly half the source each way, so every iteration fills 540 x 960 = 518,400
// pixels.
constexpr int kWidth = benchsupport::kPortraitWidth, kHeight = benchsupport::kPortraitHeight,
              kTargetWidth = 540, kTargetHeight = 960;

// Both benchmarks borrow this one picture by reference, so whatever PortraitPicture returns must
// keep the texture alive after the call.
const host::Texture& Source() {
    return *benchsupport::PortraitPicture();
}

void BM_ScaleThroughBilinearSampling(benchmark::State& state) {
    const auto& source = Source();
    for (auto _ : state) {
        // The target and the colour array are made inside the timed loop, so their allocation is
        // part of the measured cost.
        host::Texture target(kTargetWidth, kTargetHeight, source.Format(), true);
        std::vector<glm::vec4> colors(static_cast<size_t>(kTargetWidth) * kTargetHeight);
        for (size_t i = 0; i < colors.size(); ++i) {
            // Row-major order: i = 541 gives x = 1 and y = 1, which is sampled at (1/540, 1/960).
            const int x = static_cast<int>(i % kTargetWidth), y = static_cast<int>(i / kTargetWidth);
            colors[i] = source.GetPixelBilinear(static_cast<float>(x) / kTargetWidth,
                                                static_cast<float>(y) / kTargetHeight);
        }
        target.SetPixels(colors);
        benchmark::DoNotOptimize(target.Pixels().data());
    }
}
BENCHMARK(BM_ScaleThroughBilinearSampling)->Unit(benchmark::kMillisecond);

void BM_StbResize(benchmark::State& state) {
    const auto& source = Source();
    std::vector<uint8_t> out(static_cast<size_t>(kTargetWidth) * kTargetHeight * 4);
    for (auto _ : state) {
        // A stride of 0 tells stb that the rows are tightly packed, and the final 4 is the number
        // of channels in a pixel.
        stbir_resize_uint8(source.Pixels().data(), kWidth, kHeight, 0, out.data(), kTargetWidth,
                           kTargetHeight, 0, 4);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_StbResize)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("BM_ScaleThroughBilinearSampling"), stb = reporter.Time("BM_StbResize");
    // A zero stb time yields a ratio of 0 instead of a division by zero. For example, 12 ms
    // against 5 ms gives 2.4, inside the limit of 3.
    benchsupport::ReportRatio("bilinear picture scaling / stbir_resize_uint8", stb > 0 ? ours / stb : 0, 3);
    benchmark::Shutdown();
    return 0;
}
