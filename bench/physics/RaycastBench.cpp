// Two hot paths of the picking code:
// - one Raycast against a 50,000-triangle mesh collider (tree built
//   beforehand) against the same ray-triangle test over every triangle;
//   aim: at most a tenth of the brute force, one ray under 20 us, and the
//   tree built in under 20 ms;
// - RaycastAll against 1,000 boxes on mixed layers against a plain loop of
//   slab tests over the same 1,000 world boxes followed by std::sort of the
//   hits; aim: within 1.5x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "framework/BenchRatio.h"
#include "platform/host/Host.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/TriangleTree.h"

namespace {

constexpr int kColumns = 250;
constexpr int kRows = 100;  // 250 x 100 quads: 50,000 triangles
// The rays are made before the timing and used in rotation, ray 256 being ray 0 again.
constexpr int kRays = 256;

// A bumpy sheet facing +z, hit from above.
std::shared_ptr<host::Mesh> Sheet() {
    // A fixed seed gives the tree, the brute force and the build benchmark the same sheet.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> bump(-0.5f, 0.5f);
    std::vector<glm::vec3> vertices;
    // Vertices are stored row by row, 251 to a row and 101 rows, over an area of 25 by 10 units
    // with heights from -0.5 to 0.5.
    for (int y = 0; y <= kRows; ++y)
        for (int x = 0; x <= kColumns; ++x)
            vertices.push_back({static_cast<float>(x) * 0.1f, static_cast<float>(y) * 0.1f, bump(random)});
    std::vector<int> triangles;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            // i is the quad's corner with the lowest x and y, and both triangles share the
            // diagonal from it. For x = 2, y = 1, i is 253 and the triangles are (253, 254, 505)
            // and (253, 505, 504), anticlockwise when seen from +z.
            const int i = y * (kColumns + 1) + x;
            triangles.insert(triangles.end(),
                             {i, i + 1, i + kColumns + 2, i, i + kColumns + 2, i + kColumns + 1});
        }
    auto mesh = std::make_shared<host::Mesh>("sheet");
    mesh->SetIndexFormat(host::IndexFormat::UInt32);
    mesh->SetVertices(std::move(vertices));
    mesh->SetTriangles(std::move(triangles));
    return mesh;
}

std::vector<host::Ray> SheetRays() {
    std::mt19937 random(5);
    // Kept off the edges, so that every slanted ray lands on the sheet.
    std::uniform_real_distribution<float> x(3.0f, kColumns * 0.1f - 3.0f), y(3.0f, kRows * 0.1f - 3.0f),
        tilt(-0.2f, 0.2f);
    // Rays start at z = 10 and go down. The lowest point of the sheet is at -0.5, so a tilt of 0.2
    // moves a ray by at most 10.5 x 0.2 = 2.1 units sideways, less than the margin of 3.
    std::vector<host::Ray> rays;
    for (int i = 0; i < kRays; ++i)
        rays.emplace_back(glm::vec3(x(random), y(random), 10), glm::vec3(tilt(random), tilt(random), -1));
    return rays;
}

void BM_MeshRaycastTree(benchmark::State& state) {
    host::Host h;
    auto collider = h.CreateObject("sheet")->AddComponent<host::MeshCollider>();
    collider->SetSharedMesh(Sheet());
    const auto rays = SheetRays();
    host::RaycastHit hit;
    collider->Raycast(rays[0], hit, 100);  // builds the tree
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        // i counts the rays cast as well as choosing the next one, which is what the check after
        // the loop relies on.
        hits += host::Physics::Raycast(rays[i++ % kRays], hit, 100) ? 1 : 0;
        benchmark::DoNotOptimize(hit.distance);
    }
    // Every ray is aimed to land on the sheet, so a single miss means that the two benchmarks are
    // not measuring the same work, and the run is marked as failed.
    if (hits != i) state.SkipWithError("a ray missed the sheet");
}
BENCHMARK(BM_MeshRaycastTree)->Unit(benchmark::kMicrosecond);

void BM_MeshRaycastBruteForce(benchmark::State& state) {
    const auto mesh = Sheet();
    const auto& vertices = mesh->Vertices();
    const auto triangles = mesh->Triangles();
    const auto rays = SheetRays();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const host::Ray& ray = rays[i++ % kRays];
        // best starts at the same reach of 100 that the tree version passes, and shrinks to the
        // nearest hit found so far. Every triangle is tested, with no early exit, as a later one
        // may be nearer.
        float best = 100;
        int found = -1;
        for (size_t t = 0; t * 3 < triangles.size(); ++t) {
            const glm::vec3& a = vertices[static_cast<size_t>(triangles[3 * t])];
            const glm::vec3& b = vertices[static_cast<size_t>(triangles[3 * t + 1])];
            const glm::vec3& c = vertices[static_cast<size_t>(triangles[3 * t + 2])];
            float at = 0, u = 0, v = 0;
            // The test takes one corner and the two edges leaving it. at is compared only after
            // the test has reported a hit.
            if (host::TriangleTree::CastTriangle(ray.origin, ray.direction, a, b - a, c - a, false, at, u,
                                                 v) &&
                at < best) {
                best = at;
                found = static_cast<int>(t);
            }
        }
        hits += found >= 0 ? 1 : 0;
        benchmark::DoNotOptimize(best);
    }
    if (hits != i) state.SkipWithError("a ray missed the sheet");
}
BENCHMARK(BM_MeshRaycastBruteForce)->Unit(benchmark::kMicrosecond);

// The mesh and its index list are prepared outside the loop. Each iteration builds a tree and
// destroys it again, so both are timed.
void BM_MeshTreeBuild(benchmark::State& state) {
    const auto mesh = Sheet();
    const auto triangles = mesh->Triangles();
    for (auto _ : state) {
        host::TriangleTree tree(mesh->Vertices(), triangles);
        benchmark::DoNotOptimize(tree.TriangleCount());
    }
}
BENCHMARK(BM_MeshTreeBuild)->Unit(benchmark::kMillisecond);

// 1,000 boxes on a 10 x 10 x 10 grid, on four layers in turn; rays run
// along the grid's x rows with a little slant, so each meets a handful.
constexpr int kGrid = 10;
const int kLayers[] = {0, 8, 9, 31};

// Rays start at x = -5, outside the boxes, and cross a grid that ends at 18.75. The slant moves
// them sideways by less than 1.2 units on the way. Some can start beyond the outermost row or run
// along a gap, so unlike the sheet rays they are not required to hit.
std::vector<host::Ray> GridRays() {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> across(0.0f, kGrid * 2.0f), slant(-0.05f, 0.05f);
    std::vector<host::Ray> rays;
    for (int i = 0; i < kRays; ++i)
        rays.emplace_back(glm::vec3(-5, across(random), across(random)),
                          glm::vec3(1, slant(random), slant(random)));
    return rays;
}

struct BoxScene {
    host::Host h;
    std::vector<std::shared_ptr<host::BoxCollider>> boxes;
    BoxScene() {
        for (int i = 0; i < kGrid * kGrid * kGrid; ++i) {
            auto object = h.CreateObject("box");
            // The index is split into digits: i = 123 gives (3, 2, 1) and so the position (6, 4,
            // 2). With centres 2 apart and boxes 1.5 wide, a gap of 0.5 remains between
            // neighbours.
            object->transform().localPosition =
                glm::vec3(i % kGrid, i / kGrid % kGrid, i / (kGrid * kGrid)) * 2.0f;
            object->SetLayer(kLayers[i % 4]);
            auto box = object->AddComponent<host::BoxCollider>();
            box->SetSize(glm::vec3(1.5f));
            boxes.push_back(box);
        }
    }
};

// These carry the average hits per ray to main, which prints them side by side to show whether
// both methods find a similar number.
size_t g_boxHits = 0, g_slabHits = 0;

void BM_RaycastAll1000Boxes(benchmark::State& state) {
    BoxScene scene;
    const auto rays = GridRays();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        // All layers are included, so the layer mask excludes none of the boxes, as in the plain
        // loop.
        auto found = host::Physics::RaycastAll(rays[i++ % kRays], 1000, host::Physics::AllLayers);
        hits += found.size();
        benchmark::DoNotOptimize(found.data());
    }
    // The lower bound of 1 prevents a division by zero when no iteration ran. The division drops
    // the fraction: 1,300 hits over 256 rays are shown as 5.
    g_boxHits = hits / std::max<size_t>(i, 1);
}
BENCHMARK(BM_RaycastAll1000Boxes)->Unit(benchmark::kMicrosecond);

void BM_SlabLoopAndSort1000Boxes(benchmark::State& state) {
    BoxScene scene;
    std::vector<host::Bounds> world;
    // The world boxes are worked out before the timing, so the loop below does nothing but slab
    // tests and sorting.
    for (const auto& box : scene.boxes) world.push_back(box->Bounds());
    const auto rays = GridRays();
    struct Hit {
        float distance;
        int box;
    };
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const host::Ray& ray = rays[i++ % kRays];
        const glm::vec3 inverse = 1.0f / ray.direction;
        std::vector<Hit> found;
        for (size_t b = 0; b < world.size(); ++b) {
            // These are the distances along the ray to the two planes on each axis. With a
            // negative direction the Max plane is met first, so the pairs are put in order. For a
            // box from 5.25 to 6.75 in x and a ray from -5 with direction 1, they are 10.25 and
            // 11.75.
            const glm::vec3 t1 = (world[b].Min() - ray.origin) * inverse;
            const glm::vec3 t2 = (world[b].Max() - ray.origin) * inverse;
            const glm::vec3 lo = glm::min(t1, t2), hi = glm::max(t1, t2);
            // The ray is inside the box once it has entered on all three axes and until it leaves
            // on the first, so there is a hit when enter does not exceed leave.
            const float enter = std::max(lo.x, std::max(lo.y, lo.z));
            const float leave = std::min(hi.x, std::min(hi.y, hi.z));
            // A negative enter means that the box begins behind the origin, and 1,000 is the reach
            // that RaycastAll is given.
            if (enter <= leave && enter >= 0 && enter <= 1000) found.push_back({enter, static_cast<int>(b)});
        }
        std::sort(found.begin(), found.end(),
                  [](const Hit& a, const Hit& b) { return a.distance < b.distance; });
        hits += found.size();
        benchmark::DoNotOptimize(found.data());
    }
    g_slabHits = hits / std::max<size_t>(i, 1);
}
BENCHMARK(BM_SlabLoopAndSort1000Boxes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double tree = reporter.Time("BM_MeshRaycastTree"),
                 brute = reporter.Time("BM_MeshRaycastBruteForce");
    const double build = reporter.Time("BM_MeshTreeBuild");
    const double all = reporter.Time("BM_RaycastAll1000Boxes"),
                 slab = reporter.Time("BM_SlabLoopAndSort1000Boxes");
    // A zero reference time gives a ratio of 0 and avoids dividing by it. A tree ray of 3 us
    // against 60 us gives 0.05, within the limit of 0.1.
    benchsupport::ReportRatio("mesh Raycast / brute force", brute > 0 ? tree / brute : 0, 0.1);
    // The unit in each budget has to agree with the Unit chosen at registration: microseconds for
    // the ray and milliseconds for the build.
    benchsupport::ReportBudget("one mesh ray on 50,000 triangles", tree, 20, " us");
    benchsupport::ReportBudget("mesh tree build", build, 20, " ms");
    std::printf("hits a ray: %zu and %zu\n", g_boxHits, g_slabHits);
    benchsupport::ReportRatio("RaycastAll / slab loop and sort", slab > 0 ? all / slab : 0, 1.5);
    benchmark::Shutdown();
    return 0;
}
