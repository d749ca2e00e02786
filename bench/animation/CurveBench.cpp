// 1,000,000 evaluations of an 8-key curve against the same Hermite formula
// written inline with a binary search over the keys. Aim: within 1.5x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "framework/BenchRatio.h"
#include "platform/animation/AnimationCurve.h"

namespace {

// Times two ways of evaluating one curve at the same million moments and prints how far apart they
// are. Both benchmarks take their keys from Keys and their moments from Time, so only the
// evaluation differs. main runs them through a reporter, then looks the two times up by benchmark
// name, so renaming a function means changing its string there too.
constexpr int kEvaluations = 1000000;

std::vector<host::Keyframe> Keys() {
    std::vector<host::Keyframe> keys;
    for (int i = 0; i < 8; ++i)
        keys.push_back({static_cast<float>(i), static_cast<float>((i * 7) % 5), 0.5f, -0.25f});
    return keys;
}

// Sweeps 0 to 6.999 in steps of 0.001 and starts over, so each moment falls between the first key
// at 0 and the last at 7.
float Time(int i) {
    return static_cast<float>(i % 7000) * 0.001f;
}

void BM_CurveEvaluate(benchmark::State& state) {
    host::AnimationCurve curve(Keys());
    for (auto _ : state) {
        float sum = 0;
        for (int i = 0; i < kEvaluations; ++i) sum += curve.Evaluate(Time(i));
        // Without a use of the sum the compiler could drop the whole loop.
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CurveEvaluate)->Unit(benchmark::kMillisecond);

void BM_InlineHermite(benchmark::State& state) {
    auto keys = Keys();
    std::vector<float> times;
    for (auto& k : keys) times.push_back(k.time);
    for (auto _ : state) {
        float sum = 0;
        for (int i = 0; i < kEvaluations; ++i) {
            float t = std::clamp(Time(i), times.front(), times.back());
            // The first key later than t ends the segment: t = 2.5 gives b = 3, so keys 2 and 3
            // with s = 0.5.
            size_t b = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
            // At t = 7 the search returns 8, past the end; the clamp makes it 7, the last segment.
            b = std::clamp<size_t>(b, 1, keys.size() - 1);
            const auto& k0 = keys[b - 1];
            const auto& k1 = keys[b];
            float span = k1.time - k0.time, s = (t - k0.time) / span, s2 = s * s, s3 = s2 * s;
            sum += (2 * s3 - 3 * s2 + 1) * k0.value + (s3 - 2 * s2 + s) * span * k0.outTangent +
                   (-2 * s3 + 3 * s2) * k1.value + (s3 - s2) * span * k1.inTangent;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_InlineHermite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double curve = reporter.Time("BM_CurveEvaluate"), inlined = reporter.Time("BM_InlineHermite");
    // An inline time of 0 reports a ratio of 0 instead of dividing by it.
    benchsupport::ReportRatio("AnimationCurve::Evaluate / inline Hermite", inlined > 0 ? curve / inlined : 0,
                              1.5);
    benchmark::Shutdown();
    return 0;
}
