// One frame of the camera pass, recording only: 2 cameras and 1,000 mesh
// renderers on mixed layers (each camera culls by its mask, sorts by queue
// then distance and logs its render), against a plain loop of 1,000
// layer-mask tests followed by std::sort of 1,000 keys, per camera.
// Aim: within 3x, and a frame under 1 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "framework/BenchRatio.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/CameraPass.h"
#include "platform/graphics/GraphicsModule.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/RenderLog.h"
#include "platform/graphics/Shader.h"
#include "platform/host/Host.h"

namespace {

// Builds a scene from a seeded list of items and times whole frames over it, then times bare
// filtering and sorting of the same list. Items() feeds both sides, so they see identical layers,
// queues and distances. The scene is made once before timing; inside the loop a frame is run, its
// log is read and the log is cleared. main compares the two times and holds the frame to a budget
// in microseconds.
constexpr int kRenderers = 1000;
constexpr int kCameras = 2;
// The first camera sees layers 0 and 8 (mask 257), the second 8 and 10 (mask 1280). Layer 8 is
// therefore drawn twice and layer 9 by neither, so both overlap and rejection are exercised.
const int kMasks[kCameras] = {(1 << 0) | (1 << 8), (1 << 8) | (1 << 10)};

struct Item {
    int layer;
    int queue;
    float distance;
};

std::vector<Item> Items() {
    // The fixed seed makes every call return the same list, which the comparison between the two
    // benchmarks rests on.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> layer(0, 3), queue(0, 1);
    std::uniform_real_distribution<float> place(-50, 50);
    const int layers[] = {0, 8, 9, 10};
    std::vector<Item> items;
    // Braces evaluate their parts from left to right, so the random draws are taken as layer,
    // queue, distance for each item. Reordering the fields would change the scene.
    for (int i = 0; i < kRenderers; ++i)
        items.push_back({layers[layer(random)], queue(random) ? 3000 : 2000, place(random)});
    return items;
}

void BM_CameraPassFrame(benchmark::State& state) {
    host::Host h;
    host::GraphicsModule::Install(h);
    auto material = std::make_shared<host::Material>(host::Shader::Find(host::Shader::FallbackName), "m");
    std::vector<std::shared_ptr<host::Material>> byQueue;
    // The thousand renderers share two materials, one per queue. Index 0 is queue 2000 and index 1
    // is 3000, the order the choice by item.queue below relies on.
    for (int queue : {2000, 3000}) {
        byQueue.push_back(std::make_shared<host::Material>(*material));
        byQueue.back()->SetRenderQueue(queue);
    }
    for (const auto& item : Items()) {
        auto object = h.CreateObject("r");
        object->SetLayer(item.layer);
        object->transform().SetPosition({item.distance, 0, item.distance});
        object->AddComponent<host::MeshRenderer>()->SetSharedMaterial(byQueue[item.queue == 2000 ? 0 : 1]);
    }
    for (int i = 0; i < kCameras; ++i)
        h.CreateObject("camera")->AddComponent<host::Camera>()->cullingMask = kMasks[i];
    size_t drawn = 0;
    for (auto _ : state) {
        host::CameraPass::RunFrame();
        // Summing the drawn counts uses the result of each frame. Clearing the log afterwards
        // keeps it from growing with the iterations and stops earlier frames from being counted
        // again.
        for (const auto& entry : host::RenderLog::Current().Entries()) drawn += entry.drawn.size();
        host::RenderLog::Current().Clear();
    }
    benchmark::DoNotOptimize(drawn);
}
BENCHMARK(BM_CameraPassFrame)->Unit(benchmark::kMicrosecond);

void BM_MaskTestsAndSort(benchmark::State& state) {
    const auto items = Items();
    std::vector<float> keys;
    // Room for every item up front, so the timed loop never reallocates, even if a mask let all of
    // them through.
    keys.reserve(kRenderers);
    for (auto _ : state) {
        for (int mask : kMasks) {
            keys.clear();
            // Queue and distance are packed into one key. Distances lie within 50 of zero, so
            // queue 2000 gives keys of about 1,999,950 to 2,000,050 and queue 3000 starts near
            // 2,999,950. The bands cannot overlap, and sorting the key orders by queue first, then
            // distance.
            for (const auto& item : items)
                if (static_cast<unsigned>(mask) & (1u << item.layer))
                    keys.push_back(item.queue * 1000.0f + item.distance);
            std::sort(keys.begin(), keys.end());
            benchmark::DoNotOptimize(keys.data());
        }
    }
}
BENCHMARK(BM_MaskTestsAndSort)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double pass = reporter.Time("BM_CameraPassFrame"), plain = reporter.Time("BM_MaskTestsAndSort");
    // A baseline without a measured time would make this a division by zero; the ratio is then
    // given as 0.
    benchsupport::ReportRatio("camera pass frame / mask tests and sort", plain > 0 ? pass / plain : 0, 3.0);
    benchsupport::ReportBudget("camera pass frame, 2 cameras, 1,000 renderers", pass, 1000.0, " us");
    benchmark::Shutdown();
    return 0;
}
