// CombineMeshes of 12 skinned parts (150,000 vertices, 250 bones, every
// channel) against memcpy of the same arrays into a preallocated buffer.
// Aim: within 3x, under 10 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "framework/ArrayCopy.h"
#include "framework/BenchRatio.h"
#include "platform/graphics/Mesh.h"

namespace {

// Makes a fixed set of skinned parts, merges them into one mesh and compares that with copying the
// same arrays end to end. Both benchmarks build their parts with MakeParts before timing, so they
// handle equal data. The merging side checks its result once after the loop, and the copying side
// works out its buffer size in advance, so neither cost is timed. main reads both times by name,
// in milliseconds.
constexpr int kParts = 12;
constexpr int kVertices = 150000;
constexpr int kBones = 250;

std::vector<std::shared_ptr<host::Mesh>> MakeParts() {
    std::vector<std::shared_ptr<host::Mesh>> parts;
    int bonesLeft = kBones;
    for (int p = 0; p < kParts; ++p) {
        const int n = kVertices / kParts;
        // 250 bones do not divide by 12: the first eleven parts take 20 each and the last takes
        // the remaining 30. The vertices do divide, at 12,500 a part.
        const int bones = p == kParts - 1 ? bonesLeft : kBones / kParts;
        bonesLeft -= bones;
        auto m = std::make_shared<host::Mesh>("part" + std::to_string(p));
        std::vector<glm::vec3> v(static_cast<size_t>(n)), nr(static_cast<size_t>(n), glm::vec3(0, 0, 1));
        std::vector<glm::vec4> c(static_cast<size_t>(n), glm::vec4(1));
        std::vector<glm::vec2> uv(static_cast<size_t>(n));
        std::vector<host::BoneWeight> w(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            // Lays the vertices out in rows of 100, with one depth per part: vertex 250 of part 3
            // lies at (50, 2, 3).
            v[static_cast<size_t>(i)] =
                glm::vec3(static_cast<float>(i % 100), static_cast<float>(i / 100), static_cast<float>(p));
            uv[static_cast<size_t>(i)] = glm::vec2(static_cast<float>(i % 100) / 100.0f, 0.5f);
            // Bone indices count within the part, and the remainder keeps them below its number of
            // bind poses: with 20 bones, vertex 19 uses bones 19 and 0. The weights add up to 1.
            w[static_cast<size_t>(i)].boneIndex = {i % bones, (i + 1) % bones, 0, 0};
            w[static_cast<size_t>(i)].weight = {0.75f, 0.25f, 0, 0};
        }
        m->SetVertices(std::move(v));
        m->SetNormals(std::move(nr));
        m->SetColors(std::move(c));
        // uv serves all four channels, so unlike the other arrays it is not moved away.
        for (int ch = 0; ch < 4; ++ch) m->SetUVs(ch, uv);
        m->SetBoneWeights(std::move(w));
        m->SetBindPoses(std::vector<glm::mat4>(static_cast<size_t>(bones), glm::mat4(1.0f)));
        std::vector<int> tris;
        // Every run of three neighbouring vertices forms a triangle. For 12,500 vertices that is
        // 12,498 triangles, or 37,494 indices, and the bound keeps the last index at n - 1.
        for (int i = 0; i + 2 < n; ++i) tris.insert(tris.end(), {i, i + 1, i + 2});
        m->SetTriangles(std::move(tris));
        parts.push_back(std::move(m));
    }
    return parts;
}

void BM_CombineSkinnedParts(benchmark::State& state) {
    auto parts = MakeParts();
    std::vector<host::CombineInstance> entries;
    for (const auto& p : parts) entries.push_back({p, 0, glm::mat4(1.0f)});
    host::Mesh out("body");
    // The result has 150,000 vertices, more than the 65,536 a 16-bit index can tell apart.
    out.SetIndexFormat(host::IndexFormat::UInt32);
    for (auto _ : state) {
        out.CombineMeshes(entries, true, false);
        benchmark::DoNotOptimize(out.Vertices().data());
    }
    // Checked after timing: the vertices must total 150,000 and the bind poses 11 * 20 + 30 = 250.
    // SkipWithError marks the run as failed, so a merge that lost data does not pass for a fast
    // one.
    if (out.VertexCount() != kVertices || out.BindPoses().size() != static_cast<size_t>(kBones))
        state.SkipWithError("wrong combined mesh");
}
BENCHMARK(BM_CombineSkinnedParts)->Unit(benchmark::kMillisecond);

void BM_MemcpySameArrays(benchmark::State& state) {
    auto parts = MakeParts();
    size_t bytes = 0;
    for (const auto& p : parts) {
        size_t n = static_cast<size_t>(p->VertexCount());
        // The vertex channels other than the bone weights take 72 bytes: two vec3 (24), one vec4
        // (16) and four vec2 (32). This sum has to name the same arrays as the copy loop below; a
        // channel added to one must be added to the other, or the buffer no longer fits.
        bytes += n * (sizeof(glm::vec3) * 2 + sizeof(glm::vec4) + 4 * sizeof(glm::vec2) +
                      sizeof(host::BoneWeight));
        bytes += p->GetIndices(0).size() * sizeof(int) + p->BindPoses().size() * sizeof(glm::mat4);
    }
    std::vector<char> buffer(bytes);
    for (auto _ : state) {
        // The offset restarts at 0 on each pass and is carried from one copy to the next, so the
        // arrays lie one after another in the same buffer every time.
        size_t at = 0;
        for (const auto& p : parts) {
            at = benchsupport::CopyInto(buffer, at, p->Vertices());
            at = benchsupport::CopyInto(buffer, at, p->Normals());
            at = benchsupport::CopyInto(buffer, at, p->Colors());
            for (int ch = 0; ch < 4; ++ch) at = benchsupport::CopyInto(buffer, at, p->GetUVs(ch));
            at = benchsupport::CopyInto(buffer, at, p->BoneWeights());
            at = benchsupport::CopyInto(buffer, at, p->GetIndices(0));
            at = benchsupport::CopyInto(buffer, at, p->BindPoses());
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpySameArrays)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double combine = reporter.times["BM_CombineSkinnedParts"], copy = reporter.times["BM_MemcpySameArrays"];
    benchsupport::ReportRatio("CombineMeshes / memcpy", combine / copy, 3);
    benchsupport::ReportBudget("CombineMeshes of 12 skinned parts", combine, 10, " ms");
    benchmark::Shutdown();
    return 0;
}
