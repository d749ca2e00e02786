// A touched frame of each dress-up camera in a scene of 500 box colliders,
// against the bare RaycastAll of the same ray in the same run. The cameras
// are found once and kept, so a touched frame should cost about one ray:
// aim at most 1.5x.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "framework/BenchRatio.h"
#include "platform/animation/AnimationModule.h"
#include "platform/animation/TimelinePlayer.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/GraphicsModule.h"
#include "platform/host/Host.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/uikit/UIEventCamera.h"
#include "platform/uikit/UikitModule.h"
#include "story/DiyCameraController.h"
#include "story/DiyTimeController.h"

namespace {

const glm::vec2 kTouch{540, 960};

// 500 boxes in a 10 x 10 x 5 block in front of the event camera; the
// touch's ray runs through the block's centre column, whose nearest box is
// a UI widget. One UI hit does not stop a frame, so each frame runs whole.
struct Stage {
    host::Host h;
    std::shared_ptr<host::Camera> eventCamera;
    host::ObjectPtr rig, holder, pivot, gyro, tilt;
    std::shared_ptr<host::TimelinePlayer> player;

    Stage() {
        host::GraphicsModule::Install(h);
        host::AnimationModule::Install(h);
        uikit::Install(h);
        auto ui = h.CreateObject("UI Camera");
        eventCamera = ui->AddComponent<host::Camera>();
        ui->AddComponent<uikit::UIEventCamera>();
        const int uiLayer = h.LayerTable().NameToLayer("Sivrel");
        for (int i = 0; i < 500; ++i) {
            auto box = h.CreateObject("box");
            box->transform().localPosition =
                glm::vec3(i % 10 - 5.0f, i / 10 % 10 - 5.0f, 20.0f + static_cast<float>(i / 100) * 2.0f);
            box->SetLayer(i == 55 ? uiLayer : 0);
            box->AddComponent<host::BoxCollider>()->SetSize(glm::vec3(0.8f));
        }
        rig = h.CreateObject("Rig");
        auto main = h.CreateObject("Main Camera", rig.get());
        main->SetTag("MainCamera");
        main->AddComponent<host::Camera>();
        holder = h.CreateObject("Holder", rig.get());
        pivot = h.CreateObject("Pivot", rig.get());
        gyro = h.CreateObject("Gyro", rig.get());
        tilt = h.CreateObject("Tilt", gyro.get());
        player = h.CreateObject("Timeline", rig.get())->AddComponent<host::TimelinePlayer>();
        player->timeUpdateMode = host::TimelineUpdateMode::Manual;
        // One finger that moved in the last frame; the frames measured below
        // read that input again and again.
        h.Input().InjectTouchDown(0, kTouch - glm::vec2(10, 0));
        h.Step(1.0 / 30.0);
        h.Input().InjectTouchMove(0, kTouch);
        h.Step(1.0 / 30.0);
    }

    template <class T>
    std::shared_ptr<T> Add() {
        auto c = rig->AddComponent<T>();
        c->player = player;
        c->HolderGo = holder;
        c->moveVerticleCurve =
            std::make_shared<host::AnimationCurve>(host::AnimationCurve::Linear(0, 1, 1, 1));
        if constexpr (std::is_same_v<T, Lumara::DiyTimeController>) {
            c->gyroTarget = gyro;
            c->rotateTarget = tilt;
        } else {
            c->rotateTarget = pivot;
        }
        c->OnStart();
        return c;
    }
};

void BM_RaycastAllOfTheTouch(benchmark::State& state) {
    Stage stage;
    const auto ray = stage.eventCamera->ScreenPointToRay(glm::vec3(kTouch, 0));
    size_t hits = 0;
    for (auto _ : state) {
        auto found = host::Physics::RaycastAll(ray, 2000);
        hits += found.size();
        benchmark::DoNotOptimize(found.data());
    }
    if (hits == 0) state.SkipWithError("the ray met no box");
}
BENCHMARK(BM_RaycastAllOfTheTouch)->Unit(benchmark::kMicrosecond);

void BM_DiyCameraControllerTouchedFrame(benchmark::State& state) {
    Stage stage;
    auto cam = stage.Add<Lumara::DiyCameraController>();
    for (auto _ : state) {
        cam->OnUpdate();
        benchmark::DoNotOptimize(cam->dragUIBegin);
    }
    if (!cam->isDragging || cam->dragUIBegin)
        state.SkipWithError("the UI filter did not run or stopped the frame");
}
BENCHMARK(BM_DiyCameraControllerTouchedFrame)->Unit(benchmark::kMicrosecond);

void BM_DiyTimeControllerTouchedFrame(benchmark::State& state) {
    Stage stage;
    auto cam = stage.Add<Lumara::DiyTimeController>();
    for (auto _ : state) {
        // Every frame a first touched frame, so each casts its ray.
        cam->isDragging = false;
        cam->OnUpdate();
        benchmark::DoNotOptimize(cam->dragUIBegin);
    }
    if (!cam->isDragging || cam->dragUIBegin)
        state.SkipWithError("the UI filter did not run or stopped the frame");
}
BENCHMARK(BM_DiyTimeControllerTouchedFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ray = reporter.Time("BM_RaycastAllOfTheTouch");
    const double camera = reporter.Time("BM_DiyCameraControllerTouchedFrame");
    const double time = reporter.Time("BM_DiyTimeControllerTouchedFrame");
    benchsupport::ReportRatio("DiyCameraController touched frame / RaycastAll", ray > 0 ? camera / ray : 0,
                              1.5);
    benchsupport::ReportRatio("DiyTimeController touched frame / RaycastAll", ray > 0 ? time / ray : 0, 1.5);
    benchmark::Shutdown();
    return 0;
}
