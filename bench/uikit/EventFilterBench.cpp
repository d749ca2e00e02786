// The cost of a script's event filter: one frame's event pass with a finger
// moving over 200 widgets, with a Lua `canNotifyEvent` asked about every
// message and without one; aim: the filter adds under 5 µs a message.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "framework/BenchRatio.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/GraphicsModule.h"
#include "platform/host/Host.h"
#include "platform/lua/State.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/uikit/UIEventCamera.h"
#include "platform/uikit/UIEventScriptHooks.h"
#include "platform/uikit/UIWidget.h"
#include "platform/uikit/UikitModule.h"

namespace {

// Runs the same drag over the same grid of widgets twice, with and without a Lua filter, and
// charges the time difference to the messages. RunPasses builds the scene, presses the finger
// once, then times one move and one camera update per iteration while counting entries in the
// static delivery log. The mean count per pass reaches main through g_messages. The filter is
// static too, so each run clears it before its Lua state goes away.
constexpr int kColumns = 10;
constexpr int kRows = 20;  // 200 widgets
// A cell is 1080 / 10 = 108 by 1920 / 20 = 96, so neighbouring widgets are 18 and 16 units apart
// and never overlap.
constexpr float kWidth = 90, kHeight = 80;
constexpr int kSivrel = 8;
constexpr int kSteps = 64;

struct Scene {
    host::Host h;
    std::shared_ptr<uikit::UIEventCamera> camera;
    Scene() {
        host::GraphicsModule::Install(h);
        host::PhysicsModule::Install(h);
        uikit::Install(h);
        auto object = h.CreateObject("UICamera");
        // Widgets lie at z 0, 100 units in front of the camera and so between its clip planes at 1
        // and 200.
        object->transform().SetPosition({0, 0, -100});
        auto cam = object->AddComponent<host::Camera>();
        cam->orthographic = true;
        cam->orthographicSize = 960;
        cam->nearClipPlane = 1;
        cam->farClipPlane = 200;
        cam->cullingMask = 1 << kSivrel;
        camera = object->AddComponent<uikit::UIEventCamera>();
        camera->eventReceiverMask = 1 << kSivrel;
        for (int i = 0; i < kColumns * kRows; ++i) {
            // Widget 13 is in column 3, row 1, with its centre at (378, 144) on the screen; taking
            // off half the screen puts it at (-162, -816) in the world.
            const glm::vec2 centre((static_cast<float>(i % kColumns) + 0.5f) * 1080.0f / kColumns,
                                   (static_cast<float>(i / kColumns) + 0.5f) * 1920.0f / kRows);
            auto w = h.CreateObject("W");
            w->SetLayer(kSivrel);
            w->transform().SetPosition({centre.x - 540, centre.y - 960, 0});
            auto widget = w->AddComponent<uikit::UIWidget>();
            widget->SetDimensions(static_cast<int>(kWidth), static_cast<int>(kHeight));
            widget->SetDepth(i);
            w->AddComponent<host::BoxCollider>()->SetSize({kWidth, kHeight, 0});
        }
        h.Step(1.0 / 30);
    }
};

// Gives the centre of a widget and repeats after 64 steps. Step 3 is column 3, row 21 % 20 = 1, so
// (378, 144). The column differs between any two consecutive steps, so each move reaches another
// widget.
glm::vec2 Point(size_t step) {
    const auto i = static_cast<int>(step % kSteps);
    return {(static_cast<float>(i % kColumns) + 0.5f) * 1080.0f / kColumns,
            (static_cast<float>(i * 7 % kRows) + 0.5f) * 1920.0f / kRows};
}

// Index 1 is the filtered run, index 0 the plain one. The benchmark library may call a function
// several times, and the last call's mean stays.
double g_messages[2] = {0, 0};

void RunPasses(benchmark::State& state, bool filtered) {
    Scene scene;
    luab::State lua;
    lua.Start();
    if (filtered)
        uikit::UIEventScriptHooks::SetFilter(
            lua.DoString("return function(go, name) return name ~= 'OnTooltip' end")[0].AsRef());
    auto& input = scene.h.Input();
    input.InjectTouchDown(0, Point(0));
    input.BeginFrame();
    scene.h.Time().frameCount += 1;
    scene.camera->OnUpdate();  // the press: later moves drag
    // Drops the messages of the press, so only those of the timed moves are counted.
    uikit::UIEventCamera::ClearDeliveryLog();
    size_t i = 1, messages = 0, passes = 0;
    for (auto _ : state) {
        input.InjectTouchMove(0, Point(i++));
        input.BeginFrame();
        // The loop calls the camera directly and not through Step, so it advances the frame number
        // itself.
        scene.h.Time().frameCount += 1;
        scene.camera->OnUpdate();
        messages += uikit::UIEventCamera::DeliveryLog().size();
        ++passes;
        // Without this the log would keep growing and earlier messages would be counted again in
        // each later pass.
        uikit::UIEventCamera::ClearDeliveryLog();
    }
    g_messages[filtered ? 1 : 0] = passes ? static_cast<double>(messages) / static_cast<double>(passes) : 0;
    // The filter refers to a function inside lua, so it is released before lua is destroyed at the
    // end of this scope.
    uikit::UIEventScriptHooks::Clear();
}

void BM_EventPass200WithLuaFilter(benchmark::State& state) {
    RunPasses(state, true);
}
BENCHMARK(BM_EventPass200WithLuaFilter)->Unit(benchmark::kMicrosecond);

void BM_EventPass200WithoutFilter(benchmark::State& state) {
    RunPasses(state, false);
}
BENCHMARK(BM_EventPass200WithoutFilter)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double with = reporter.Time("BM_EventPass200WithLuaFilter"),
                 without = reporter.Time("BM_EventPass200WithoutFilter");
    const double messages = g_messages[1];
    std::printf("messages a pass: %.1f filtered, %.1f plain\n", g_messages[1], g_messages[0]);
    // Both times are in microseconds, so no scaling is needed: 30 with the filter, 20 without and
    // 5 messages a pass make 2 us a message.
    benchsupport::ReportBudget("the Lua event filter a message",
                               messages > 0 ? (with - without) / messages : 0, 5, " us");
    benchmark::Shutdown();
    return 0;
}
