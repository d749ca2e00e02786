// The animation phase with 200 animators (three states and a trigger
// transition each) and 50 playing timelines, against a plain loop that
// advances 250 times and tests 200 trigger flags.
// Aim: within 5x, and under 0.3 ms per frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "framework/BenchRatio.h"
#include "platform/animation/AnimationDriven.h"
#include "platform/animation/AnimationModule.h"
#include "platform/animation/Animator.h"
#include "platform/animation/TimelinePlayer.h"
#include "platform/host/Host.h"

namespace {

// Measures one animation phase over a populated host and compares it with the least work that
// could stand for it. The host, its objects and their shared controller and timeline are built
// once, outside the timed loop, so an iteration costs only RunPhase. main then sets the phase's
// time against the plain loop's and against a fixed budget.
constexpr int kAnimators = 200;
constexpr int kTimelines = 50;

// Nothing here raises "next", just as the plain loop's trigger flags stay false: both sides pay
// for the test, not for a change of state.
const char* Controller = R"({
  "parameters": [{"name": "next", "type": "trigger"}],
  "clips": [{"name": "A", "length": 1, "loop": true}, {"name": "B", "length": 0.5}, {"name": "C", "length": 2, "loop": true}],
  "layers": [{"name": "Base", "states": [{"name": "A", "clip": "A"}, {"name": "B", "clip": "B"}, {"name": "C", "clip": "C"}],
              "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "next"}]},
                              {"from": "B", "to": "C", "exitTime": 1}]}]})";

void BM_AnimationPhase(benchmark::State& state) {
    host::Host h;
    host::AnimationModule::Install(h);
    auto controller = host::AnimatorController::Read("bench.controller", Controller);
    // At 1/60 a frame this duration lasts 60 million phases, so the timelines don't run out while
    // being measured.
    auto timeline = host::TimelineAsset::Read("bench.playable", R"({"duration": 1000000})");
    // Declared after the host, so these pointers are released before it is destroyed.
    std::vector<host::ObjectPtr> objects;
    for (int i = 0; i < kAnimators; ++i) {
        objects.push_back(h.CreateObject("a"));
        objects.back()->AddComponent<host::Animator>()->SetController(controller);
    }
    for (int i = 0; i < kTimelines; ++i) {
        objects.push_back(h.CreateObject("t"));
        auto player = objects.back()->AddComponent<host::TimelinePlayer>();
        player->playableAsset = timeline;
        player->Play();
    }
    // The phase is called directly rather than through a host step, so the frame time is set by
    // hand.
    h.Time().deltaTime = 1.0 / 60.0;
    for (auto _ : state) host::AnimationDriven::RunPhase(h);
}
BENCHMARK(BM_AnimationPhase)->Unit(benchmark::kMicrosecond);

struct Plain {
    double time = 0;
    bool trigger = false;
    int state = 0;
};

void BM_PlainLoop(benchmark::State& state) {
    std::vector<Plain> items(kAnimators + kTimelines);
    for (auto _ : state) {
        for (auto& p : items) p.time += 1.0 / 60.0;
        for (int i = 0; i < kAnimators; ++i)
            if (items[static_cast<size_t>(i)].trigger) items[static_cast<size_t>(i)].state = 1;
        benchmark::DoNotOptimize(items.data());
        // Makes the compiler assume the items changed, so each pass reads the flags and stores the
        // times again.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Both run in microseconds.
    const double phase = reporter.Time("BM_AnimationPhase"), plain = reporter.Time("BM_PlainLoop");
    benchsupport::ReportRatio("animation phase / plain loop", plain > 0 ? phase / plain : 0, 5);
    // Microseconds to milliseconds: 150 becomes 0.15, within the 0.3. Another unit on the
    // benchmark would need another divisor.
    benchsupport::ReportBudget("animation phase per frame", phase / 1000.0, 0.3, " ms");
    benchmark::Shutdown();
    return 0;
}
