// The event pass of one frame with one finger moving over 500 widgets with
// box colliders under two event cameras, against a plain loop of 500
// point-in-rectangle tests on the same screen rectangles followed by
// std::sort of the hits by depth; aim: within 3x, and one pass under 0.5 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "framework/BenchRatio.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/GraphicsModule.h"
#include "platform/host/Host.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/uikit/UIEventCamera.h"
#include "platform/uikit/UIWidget.h"
#include "platform/uikit/UikitModule.h"

namespace {

// Times the toolkit's event pass and a hand-written rectangle search over the same layout and the
// same finger path. Scene creates the widgets for the cameras and, beside them, the matching
// screen rectangles for the plain loop. Each benchmark builds its own Scene before timing and
// takes its positions from Point. Both count the frames in which something was hit, and main
// prints those counts next to the ratio to show that the two did comparable work.
constexpr int kColumns = 25;
constexpr int kRows = 20;  // 500 widgets
// A cell is 1080 / 25 = 43.2 by 1920 / 20 = 96, which leaves gaps of 3.2 and 6 units between
// widgets.
constexpr float kWidth = 40, kHeight = 90;
constexpr int kSivrel = 8;
constexpr int kSteps = 64;

// Bounds in screen coordinates, with the origin in a corner, unlike the widgets' world positions,
// which are centred on the origin. The depth equals that of the widget with the same index.
struct Rect {
    glm::vec2 min, max;
    int depth;
};

// Widgets tile the 1080 x 1920 screen, each a little smaller than its cell
// and deeper than the one before, so the finger always meets one.
struct Scene {
    host::Host h;
    std::vector<Rect> rects;
    std::vector<std::shared_ptr<uikit::UIEventCamera>> cameras;
    Scene() {
        host::GraphicsModule::Install(h);
        host::PhysicsModule::Install(h);
        uikit::Install(h);
        // The two cameras differ only in depth. Both masks contain the widgets' layer, so neither
        // is left without candidates.
        for (float depth : {10.0f, 20.0f}) {
            auto object = h.CreateObject("UICamera");
            object->transform().SetPosition({0, 0, -100});
            auto camera = object->AddComponent<host::Camera>();
            camera->orthographic = true;
            camera->orthographicSize = 960;
            camera->nearClipPlane = 1;
            camera->farClipPlane = 200;
            camera->depth = depth;
            camera->cullingMask = 1 << kSivrel;
            auto events = object->AddComponent<uikit::UIEventCamera>();
            events->eventReceiverMask = 1 << kSivrel;
            cameras.push_back(events);
        }
        for (int i = 0; i < kColumns * kRows; ++i) {
            // Widget 27 is in column 2, row 1, with its centre at (108, 144). Its world position
            // is (-432, -816) and its rectangle runs from (88, 99) to (128, 189).
            const glm::vec2 centre((static_cast<float>(i % kColumns) + 0.5f) * 1080.0f / kColumns,
                                   (static_cast<float>(i / kColumns) + 0.5f) * 1920.0f / kRows);
            auto object = h.CreateObject("W");
            object->SetLayer(kSivrel);
            object->transform().SetPosition({centre.x - 540, centre.y - 960, 0});
            auto widget = object->AddComponent<uikit::UIWidget>();
            widget->SetDimensions(static_cast<int>(kWidth), static_cast<int>(kHeight));
            widget->SetDepth(i);
            object->AddComponent<host::BoxCollider>()->SetSize({kWidth, kHeight, 0});
            const glm::vec2 half(kWidth / 2, kHeight / 2);
            rects.push_back({centre - half, centre + half, i});
        }
        h.Step(1.0 / 30);
    }
};

// The finger's path: across the screen through the widget centres.
glm::vec2 Point(size_t step) {
    // Rows advance by 7 and wrap at 20, giving 0, 7, 14, 1, so the finger jumps about instead of
    // following one row. Step 3 lands on (151.2, 144), the centre of widget 28. The path starts
    // again after 64 steps.
    const auto i = static_cast<int>(step % kSteps);
    return {(static_cast<float>(i % kColumns) + 0.5f) * 1080.0f / kColumns,
            (static_cast<float>(i * 7 % kRows) + 0.5f) * 1920.0f / kRows};
}

// Assigned, not added to, at the end of each benchmark call, so they hold the counts of the last
// call.
size_t g_passHits = 0, g_loopHits = 0;

void BM_EventPassOneFinger500Widgets(benchmark::State& state) {
    Scene scene;
    auto& input = scene.h.Input();
    input.InjectTouchDown(0, Point(0));
    input.BeginFrame();
    size_t i = 1, hits = 0;
    for (auto _ : state) {
        input.InjectTouchMove(0, Point(i++));
        input.BeginFrame();
        scene.h.Time().frameCount += 1;  // one pass per frame
        for (auto& camera : scene.cameras) camera->OnUpdate();
        // The last hit is static and shared by the cameras, so it is read once, after both have
        // updated.
        hits += uikit::UIEventCamera::lastHit().collider ? 1 : 0;
        benchmark::DoNotOptimize(uikit::UIEventCamera::lastHit().point);
    }
    g_passHits = hits;
    // i starts at 1 and grows by one per iteration, so i - 1 is the number of frames: three
    // iterations leave i at 4 and need 3 hits.
    if (hits != i - 1) state.SkipWithError("the finger missed a widget");
}
BENCHMARK(BM_EventPassOneFinger500Widgets)->Unit(benchmark::kMicrosecond);

// The search tests every rectangle without stopping at the first match, then orders the hits with
// the greatest depth first. The Scene serves only for its rectangles; its cameras are not updated
// here.
void BM_RectLoopAndSort500(benchmark::State& state) {
    Scene scene;
    struct Hit {
        int depth;
        size_t rect;
    };
    size_t i = 1, hits = 0;
    for (auto _ : state) {
        const glm::vec2 p = Point(i++);
        // Created anew for every frame, so its allocation is part of the reference time.
        std::vector<Hit> found;
        for (size_t r = 0; r < scene.rects.size(); ++r) {
            const Rect& rect = scene.rects[r];
            if (p.x >= rect.min.x && p.x <= rect.max.x && p.y >= rect.min.y && p.y <= rect.max.y)
                found.push_back({rect.depth, r});
        }
        std::sort(found.begin(), found.end(), [](const Hit& a, const Hit& b) { return a.depth > b.depth; });
        hits += found.empty() ? 0 : 1;
        benchmark::DoNotOptimize(found.data());
    }
    g_loopHits = hits;
}
BENCHMARK(BM_RectLoopAndSort500)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double pass = reporter.Time("BM_EventPassOneFinger500Widgets"),
                 loop = reporter.Time("BM_RectLoopAndSort500");
    std::printf("frames with a hit: %zu and %zu\n", g_passHits, g_loopHits);
    benchsupport::ReportRatio("event pass / rectangle loop and sort", loop > 0 ? pass / loop : 0, 3);
    // Times are in microseconds: 420 is reported as 0.42 ms against the limit of 0.5.
    benchsupport::ReportBudget("one event pass", pass / 1000, 0.5, " ms");
    benchmark::Shutdown();
    return 0;
}
