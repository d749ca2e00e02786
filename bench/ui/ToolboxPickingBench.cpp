// The toolbox's picking against what it stands on: the nearest-UV search of
// a 50,000-vertex mesh against a plain loop over the same UV array (aim:
// within 1.5x, about 2 ms), and the texture coordinate of a hit behind 100
// colliders on the ray against the host's RaycastAll of that ray alone (aim:
// within 1.5x).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include <spdlog/sinks/null_sink.h>

#include "framework/BenchRatio.h"
#include "framework/LMDebuger.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/GraphicsModule.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/graphics/Screen.h"
#include "platform/host/Host.h"
#include "platform/host/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsModule.h"
#include "ui/UIHelper.h"

namespace {

constexpr int kVertices = 50000;
constexpr int kColliders = 100;

// A flat grid of 250 columns by 200 rows, with UVs that rise evenly from 0 to just under 1 along
// both axes. Both searches use it, so they go over the same data.
struct MeshScene {
    host::Host h;
    host::ObjectPtr object;
    std::shared_ptr<host::Mesh> mesh;
    MeshScene() {
        host::GraphicsModule::Install(h);
        FrameWork::LMDebuger::SetSink(std::make_shared<spdlog::sinks::null_sink_mt>());
        std::vector<glm::vec3> vertices;
        std::vector<glm::vec2> uvs;
        for (int i = 0; i < kVertices; ++i) {
            vertices.push_back({float(i % 250), float(i / 250), 0});
            // Vertex 15175 is column 175, row 60, and gets (175 / 250, 60 / 200) = (0.7, 0.3),
            // exactly the target. The search therefore has one clear answer.
            uvs.push_back({float(i % 250) / 250, float(i / 250) / 200});
        }
        mesh = std::make_shared<host::Mesh>("bench");
        mesh->SetIndexFormat(host::IndexFormat::UInt32);
        mesh->SetVertices(std::move(vertices));
        // The UVs go into channel 1, and the plain loop must read the same channel.
        mesh->SetUVs(1, std::move(uvs));
        object = h.CreateObject("Mesh");
        object->AddComponent<host::MeshFilter>()->SetSharedMesh(mesh);
    }
    // The sink belongs to the class and not to this scene, so the one set in the constructor is
    // taken out again here.
    ~MeshScene() { FrameWork::LMDebuger::SetSink(nullptr); }
};

const glm::vec2 kTarget{0.7f, 0.3f};
// Results are kept in globals so that the searches have a visible effect and main can print them
// after the runs.
glm::vec3 g_found{0.0f};
size_t g_loopIndex = 0;

void BM_GetMeshUVPosition50000(benchmark::State& state) {
    MeshScene scene;
    for (auto _ : state) g_found = FrameWork::UIHelper::GetMeshUVPosition(scene.object.get(), kTarget, false);
}
BENCHMARK(BM_GetMeshUVPosition50000)->Unit(benchmark::kMicrosecond);

void BM_PlainSquaredDistances50000(benchmark::State& state) {
    MeshScene scene;
    const auto& uvs = scene.mesh->GetUVs(1);
    for (auto _ : state) {
        size_t nearest = 0;
        // Starting from 1 excludes no vertex: the corner farthest from (0.7, 0.3) is near (0, 1),
        // at 0.49 + 0.49 = 0.98 squared.
        float best = 1;
        for (size_t i = 0; i < uvs.size(); ++i) {
            const glm::vec2 d = uvs[i] - kTarget;
            // Squared distances sort in the same order as real ones, so no square root is needed.
            const float squared = d.x * d.x + d.y * d.y;
            if (squared < best) {
                best = squared;
                nearest = i;
            }
        }
        benchmark::DoNotOptimize(nearest);
        g_loopIndex = nearest;
    }
}
BENCHMARK(BM_PlainSquaredDistances50000)->Unit(benchmark::kMicrosecond);

// Puts all the boxes on one ray through the middle of the screen. The resolution is set before the
// ray is made, because (540, 960) is the centre only at 1080 by 1920.
struct RayScene {
    host::Host h;
    host::Ray ray;
    RayScene() {
        host::GraphicsModule::Install(h);
        host::PhysicsModule::Install(h);
        host::Screen::SetResolution(1080, 1920, true);
        auto cameraObject = h.CreateObject("Main");
        // The pick is given no camera, so the scene's one camera carries the main-camera tag.
        cameraObject->SetTag("MainCamera");
        auto camera = cameraObject->AddComponent<host::Camera>();
        ray = camera->ScreenPointToRay({540, 960, 0});
        for (int i = 0; i < kColliders; ++i) {
            // The named target is the last box, at 5 + 5 * 99 = 500 along the ray, so the other 99
            // lie in front of it. Boxes of size 1 placed 5 apart do not overlap.
            auto box = h.CreateObject(i + 1 == kColliders ? "Face" : "Box");
            box->transform().SetPosition(ray.GetPoint(5.0f + 5.0f * float(i)));
            box->AddComponent<host::BoxCollider>()->SetSize({1, 1, 1});
        }
        // One step after the boxes are placed and before any ray is cast, outside the timing.
        h.Step(1.0 / 30);
    }
};

size_t g_hits = 0;
glm::vec2 g_coord{0.0f};

void BM_GetHitPointTextureCoord100(benchmark::State& state) {
    RayScene scene;
    // The same screen point the scene's ray was made from, so the pick and the reference follow
    // the same line.
    for (auto _ : state)
        g_coord = FrameWork::UIHelper::GetHitPointTextureCoord("Face", false, true, {540, 960, 0});
}
BENCHMARK(BM_GetHitPointTextureCoord100)->Unit(benchmark::kMicrosecond);

void BM_RaycastAll100(benchmark::State& state) {
    RayScene scene;
    for (auto _ : state) {
        // A range of 1000 reaches past the farthest box at 500, so all 100 can be hit.
        auto hits = host::Physics::RaycastAll(scene.ray, 1000);
        g_hits = hits.size();
        benchmark::DoNotOptimize(hits.data());
    }
}
BENCHMARK(BM_RaycastAll100)->Unit(benchmark::kMicrosecond);

// The host's main-camera lookup over the same scene: the part of the pick
// the reference leaves out, printed to explain the ratio.
void BM_MainCamera100(benchmark::State& state) {
    RayScene scene;
    for (auto _ : state) benchmark::DoNotOptimize(host::Camera::Main());
}
BENCHMARK(BM_MainCamera100)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double search = reporter.Time("BM_GetMeshUVPosition50000"),
                 loop = reporter.Time("BM_PlainSquaredDistances50000");
    const double pick = reporter.Time("BM_GetHitPointTextureCoord100"),
                 cast = reporter.Time("BM_RaycastAll100");
    // A quick check on the work done: the loop index should read 15175 and the hits 100. Values of
    // a benchmark that a filter left out stay at zero.
    std::printf("nearest vertex x %.0f (loop index %zu), hits on the ray %zu, coordinate (%.2f, %.2f)\n",
                double(g_found.x), g_loopIndex, g_hits, double(g_coord.x), double(g_coord.y));
    const double lookup = reporter.Time("BM_MainCamera100");
    std::printf("of the pick, the main-camera lookup over %d colliders' objects: %.2f us\n", kColliders,
                lookup);
    // Both times of each pair are in microseconds, so they divide directly.
    benchsupport::ReportRatio("GetMeshUVPosition / plain loop", loop > 0 ? search / loop : 0, 1.5);
    benchsupport::ReportRatio("GetHitPointTextureCoord / RaycastAll", cast > 0 ? pick / cast : 0, 1.5);
    benchmark::Shutdown();
    return 0;
}
