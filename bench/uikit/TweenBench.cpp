// One frame stepping 500 running tweens (a third each position, rotation
// and colour) against a plain loop of the same 500 linear interpolations
// written inline; aim: within 3x, and one frame under 0.3 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "framework/BenchRatio.h"
#include "platform/graphics/GraphicsModule.h"
#include "platform/host/Host.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/uikit/UITweenColor.h"
#include "platform/uikit/UITweenPosition.h"
#include "platform/uikit/UITweenRotation.h"
#include "platform/uikit/UIWidget.h"
#include "platform/uikit/UikitModule.h"

namespace {

constexpr int kTweens = 500;
constexpr float kDelta = 1.0f / 60;

// A host with its three modules installed before an object is made, then kTweens objects with one
// tween each. The remainder of i by 3 picks the kind, so 500 gives 167 position, 167 rotation and
// 166 colour tweens. Members are destroyed in reverse order, so the tween pointers are released
// before the host goes.
struct Scene {
    host::Host h;
    std::vector<std::shared_ptr<uikit::UITween>> tweens;
    Scene() {
        host::GraphicsModule::Install(h);
        host::PhysicsModule::Install(h);
        uikit::Install(h);
        for (int i = 0; i < kTweens; ++i) {
            auto object = h.CreateObject("T");
            const auto f = static_cast<float>(i);
            std::shared_ptr<uikit::UITween> tween;
            if (i % 3 == 0) {
                auto t = object->AddComponent<uikit::UITweenPosition>();
                t->to = {f, 2 * f, 0};
                tween = t;
            } else if (i % 3 == 1) {
                auto t = object->AddComponent<uikit::UITweenRotation>();
                t->to = {0, 0, f};
                tween = t;
            } else {
                object->AddComponent<uikit::UIWidget>();
                auto t = object->AddComponent<uikit::UITweenColor>();
                t->to = {0, f / kTweens, 1, 1};
                tween = t;
            }
            // Durations spread from 2 at i = 0 to 2.998 at i = 499, so the ping-pong tweens drift
            // apart and do not all turn round in the same frame.
            tween->SetDuration(2 + f / kTweens);
            tween->SetStyle(uikit::TweenStyle::PingPong);
            tweens.push_back(tween);
        }
    }
};

void BM_Step500Tweens(benchmark::State& state) {
    // Built outside the timed loop: an iteration pays for the 500 steps alone, and tween state
    // carries on from one iteration to the next.
    Scene scene;
    for (auto _ : state) {
        for (auto& tween : scene.tweens) tween->Step(kDelta);
        benchmark::DoNotOptimize(scene.tweens.front()->TweenFactor());
    }
}
BENCHMARK(BM_Step500Tweens)->Unit(benchmark::kMicrosecond);

// The reference keeps the same delta and the same spread of durations as Scene, but holds its
// state in one contiguous array and interpolates a vec4 for every entry.
void BM_InlineLerp500(benchmark::State& state) {
    struct Plain {
        glm::vec4 from{0.0f}, to{1.0f}, value{0.0f};
        float factor = 0, duration = 2, direction = 1;
    };
    std::vector<Plain> plain(kTweens);
    for (int i = 0; i < kTweens; ++i)
        plain[static_cast<size_t>(i)].duration = 2 + static_cast<float>(i) / kTweens;
    for (auto _ : state) {
        for (auto& p : plain) {
            p.factor += p.direction * kDelta / p.duration;
            // Folds an overshoot back into 0..1 and turns round: 1.005 becomes 0.995 going down,
            // -0.003 becomes 0.003 going up. One fold is enough because a step is at most 1/120 of
            // the range.
            if (p.factor > 1 || p.factor < 0) {
                p.direction = -p.direction;
                p.factor = p.factor > 1 ? 2 - p.factor : -p.factor;
            }
            p.value = p.from + (p.to - p.from) * p.factor;
        }
        benchmark::DoNotOptimize(plain.data());
    }
}
BENCHMARK(BM_InlineLerp500)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double tweens = reporter.Time("BM_Step500Tweens"), loop = reporter.Time("BM_InlineLerp500");
    benchsupport::ReportRatio("500 tweens / inline interpolation loop", loop > 0 ? tweens / loop : 0, 3);
    // The benchmark reports in microseconds, so dividing by 1000 gives milliseconds: 250 becomes
    // 0.25 against the budget of 0.3.
    benchsupport::ReportBudget("one frame of 500 tweens", tweens / 1000, 0.3, " ms");
    benchmark::Shutdown();
    return 0;
}
