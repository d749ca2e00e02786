// Rebuilding the draw calls of one panel of 2,000 sprites on two atlases
// (every sprite filled again, sorted by depth and batched into meshes)
// against std::sort of 2,000 depth keys plus memcpy of the same vertex
// arrays; aim: within 4x, one rebuild under 2 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "framework/BenchRatio.h"
#include "platform/graphics/GraphicsModule.h"
#include "platform/host/Host.h"
#include "platform/uikit/UIDrawCall.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UISprite.h"
#include "platform/uikit/UikitModule.h"

namespace {

// Compares a full panel rebuild with the least work it could be made of: sorting the depths and
// copying the vertex data. ShuffledDepths gives both benchmarks the same disorder. The sprites are
// created and drawn once before timing; then each iteration marks all of them as changed and
// updates the panels under a new frame number. The number of draw calls is checked at the end,
// since the comparison assumes that the sprites batch by atlas.
constexpr int kSprites = 2000;

// Lays out 16 sprites, s0 to s15, as a 4 by 4 grid of 64-pixel cells that exactly fills the
// 256-pixel texture. Sprite s6 starts at x 128, y 64. The benchmark builds the same names, so the
// two must change together.
std::shared_ptr<uikit::UISpriteAtlas> MakeAtlas(const char* name) {
    auto atlas = std::make_shared<uikit::UISpriteAtlas>(name, std::make_shared<host::Texture>(256, 256));
    for (int i = 0; i < 16; ++i) {
        uikit::UISpriteData s;
        s.name = "s";
        s.name += std::to_string(i);
        s.x = (i % 4) * 64;
        s.y = (i / 4) * 64;
        s.width = 64;
        s.height = 64;
        atlas->AddSprite(s);
    }
    return atlas;
}

// Returns each depth from 0 to 1999 exactly once, so no two sprites tie. The fixed seed makes the
// order the same on every call.
std::vector<int> ShuffledDepths() {
    std::vector<int> depths(kSprites);
    std::iota(depths.begin(), depths.end(), 0);
    std::shuffle(depths.begin(), depths.end(), std::mt19937(7));
    return depths;
}

size_t g_drawCalls = 0;

void BM_RebuildPanelOf2000Sprites(benchmark::State& state) {
    host::Host h;
    host::GraphicsModule::Install(h);
    uikit::Install(h);
    auto panel = h.CreateObject("Panel")->AddComponent<uikit::UIPanel>();
    const auto a = MakeAtlas("A");
    const auto b = MakeAtlas("B");
    std::vector<std::shared_ptr<uikit::UISprite>> sprites;
    // Made in shuffled depth order, so the rebuild has sorting to do; the
    // lower half of the depths uses one atlas, the upper half the other.
    for (int depth : ShuffledDepths()) {
        auto s = h.CreateObject("S", panel->Object())->AddComponent<uikit::UISprite>();
        // Sorted by depth, the sprites form one unbroken run per atlas, which is what allows two
        // draw calls; alternating atlases would split the batches.
        s->SetAtlas(depth < kSprites / 2 ? a : b);
        std::string name(1, 's');
        // Depth 1003 uses atlas B and sprite s11, since 1003 % 16 is 11, and is placed at (30,
        // 25).
        name += std::to_string(depth % 16);
        s->SetSpriteName(name);
        s->SetDimensions(64, 64);
        s->transform().localPosition = {static_cast<float>(depth % 40) * 10.0f,
                                        static_cast<float>(depth / 40), 0};
        s->SetDepth(depth);
        sprites.push_back(s);
    }
    int frame = 0;
    // The first build happens here, outside the timing, so the loop measures rebuilds only.
    uikit::UIPanel::UpdateAll(++frame);
    for (auto _ : state) {
        // Every sprite is marked, so that each iteration refills all 2,000 and not just a part.
        for (auto& s : sprites) s->MarkAsChanged();
        uikit::UIPanel::UpdateAll(++frame);
        benchmark::DoNotOptimize(panel->DrawCalls().data());
    }
    g_drawCalls = panel->DrawCalls().size();
    if (g_drawCalls != 2) state.SkipWithError("the sprites did not batch into two draw calls");
}
BENCHMARK(BM_RebuildPanelOf2000Sprites)->Unit(benchmark::kMicrosecond);

void BM_SortKeysAndCopyVertices(benchmark::State& state) {
    const auto depths = ShuffledDepths();
    // Four vertices a sprite make 8,000 entries per array. The outputs are allocated once, so the
    // loop times only the copying.
    std::vector<glm::vec3> verts(kSprites * 4, glm::vec3(1.0f)), vertsOut(verts.size());
    std::vector<glm::vec2> uvs(kSprites * 4, glm::vec2(0.5f)), uvsOut(uvs.size());
    std::vector<glm::vec4> cols(kSprites * 4, glm::vec4(1.0f)), colsOut(cols.size());
    for (auto _ : state) {
        // The sort works in place, so each iteration starts from a fresh copy; otherwise every
        // pass after the first would sort keys already in order.
        std::vector<int> keys = depths;
        std::sort(keys.begin(), keys.end());
        std::memcpy(vertsOut.data(), verts.data(), verts.size() * sizeof(glm::vec3));
        std::memcpy(uvsOut.data(), uvs.data(), uvs.size() * sizeof(glm::vec2));
        std::memcpy(colsOut.data(), cols.data(), cols.size() * sizeof(glm::vec4));
        // Nothing reads the results, so these calls keep the compiler from removing the sort and
        // the copies.
        benchmark::DoNotOptimize(keys.data());
        benchmark::DoNotOptimize(vertsOut.data());
        benchmark::DoNotOptimize(uvsOut.data());
        benchmark::DoNotOptimize(colsOut.data());
    }
}
BENCHMARK(BM_SortKeysAndCopyVertices)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double rebuild = reporter.Time("BM_RebuildPanelOf2000Sprites"),
                 reference = reporter.Time("BM_SortKeysAndCopyVertices");
    std::printf("draw calls: %zu\n", g_drawCalls);
    benchsupport::ReportRatio("panel rebuild / sort and memcpy", reference > 0 ? rebuild / reference : 0, 4);
    // Times are in microseconds: 1,500 is reported as 1.5 ms against the limit of 2.
    benchsupport::ReportBudget("one rebuild of 2,000 sprites", rebuild / 1000.0, 2, " ms");
    benchmark::Shutdown();
    return 0;
}
