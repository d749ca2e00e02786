// One CombineSkinMeshRender of a dressed character (12 parts: 9 body, 3
// cloth; 150,000 vertices; 250 bones on the skeleton) against memcpy of the
// same vertex, weight, bind-pose and index arrays into a preallocated buffer.
// Aim: within 3x of the copy, and under one 30 fps frame (33 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "character/ClothMeshCombine.h"
#include "framework/ArrayCopy.h"
#include "framework/BenchRatio.h"
#include "platform/graphics/Shader.h"
#include "platform/host/Host.h"

namespace {

// Builds one synthetic character through the host API and times two jobs on it: the combine
// itself, and a plain copy of the arrays the combine starts from. Each benchmark calls
// MakeCharacter outside its timed loop, so setup costs stay out of both figures. The combine
// benchmark also checks the shape of its result once the loop ends. main then looks both times up
// by benchmark name, so the strings there must match the registered functions, and turns them into
// a ratio and a frame budget.
constexpr int kParts = 12;
constexpr int kBodyParts = 9;
constexpr int kVertices = 150000;
constexpr int kBones = 250;
// 12 x 21 = 252 is two more than the 250 skeleton bones, so the last part wraps: part 11 starts at
// Bone231 and its slots 19 and 20 are Bone0 and Bone1 again.
constexpr int kBonesPerPart = 21;

struct Character {
    host::Host host;
    host::ObjectPtr skeleton;
    std::vector<host::ObjectPtr> bones;  // the skeleton's, in order
    LMPhysics::SkinnedRenderers body, cloth;
    std::shared_ptr<LMPhysics::ClothMeshCombine> combine;
    std::shared_ptr<host::Material> skin =
        std::make_shared<host::Material>(host::Shader::Find(host::Shader::FallbackName), "skin");
};

// Part p uses its own run of the skeleton's bones, each on its own copy of
// the skeleton (a flat list of same-named objects under the part's root).
std::unique_ptr<Character> MakeCharacter() {
    auto c = std::make_unique<Character>();
    c->skeleton = c->host.CreateObject("Root");
    for (int b = 0; b < kBones; ++b)
        c->bones.push_back(c->host.CreateObject("Bone" + std::to_string(b), c->skeleton.get()));
    // 150,000 / 12 = 12,500 with no remainder. The vertex check in BM_CombineSkinMeshRender
    // compares with kVertices, so kParts has to divide it.
    const int n = kVertices / kParts;
    for (int p = 0; p < kParts; ++p) {
        auto root = c->host.CreateObject("Part" + std::to_string(p));
        std::vector<host::ObjectPtr> own;
        for (int b = 0; b < kBonesPerPart; ++b)
            own.push_back(
                c->host.CreateObject("Bone" + std::to_string((p * kBonesPerPart + b) % kBones), root.get()));
        auto mesh = std::make_shared<host::Mesh>("part" + std::to_string(p));
        mesh->SetIndexFormat(host::IndexFormat::UInt32);
        std::vector<glm::vec3> v(static_cast<size_t>(n));
        std::vector<host::BoneWeight> w(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            // A grid 100 vertices wide and 125 rows high, with the part number as z. Vertex 250 of
            // part 3 lands at (50, 2, 3).
            v[static_cast<size_t>(i)] =
                glm::vec3(static_cast<float>(i % 100), static_cast<float>(i / 100), static_cast<float>(p));
            // Two neighbouring bones per vertex, in the part's own numbering from 0 to 20, so
            // vertex 20 uses bones 20 and 0. The weights add up to 1 and the two unused slots
            // point at bone 0 with weight 0.
            w[static_cast<size_t>(i)].boneIndex = {i % kBonesPerPart, (i + 1) % kBonesPerPart, 0, 0};
            w[static_cast<size_t>(i)].weight = {0.75f, 0.25f, 0, 0};
        }
        mesh->SetVertices(std::move(v));
        mesh->SetBoneWeights(std::move(w));
        // One bind pose for each entry of the bone list given to SetBones below; the two lists are
        // matched by index and must keep the same length.
        mesh->SetBindPoses(std::vector<glm::mat4>(kBonesPerPart, glm::mat4(1.0f)));
        std::vector<int> tris;
        // Each run of three consecutive vertices becomes a triangle: 12,498 triangles or 37,494
        // indices per part. The i + 2 < n bound keeps the last index at n - 1.
        for (int i = 0; i + 2 < n; ++i) tris.insert(tris.end(), {i, i + 1, i + 2});
        mesh->SetTriangles(std::move(tris));
        auto renderer = root->AddComponent<host::SkinnedMeshRenderer>();
        renderer->SetSharedMesh(mesh);
        renderer->SetBones(own);
        (p < kBodyParts ? c->body : c->cloth).push_back(renderer);
    }
    c->combine = c->skeleton->AddComponent<LMPhysics::ClothMeshCombine>();
    // Init gets the same skeleton object that the benchmark later passes to CombineSkinMeshRender,
    // and runs before the first combine.
    c->combine->Init(c->skeleton.get());
    return c;
}

void BM_CombineSkinMeshRender(benchmark::State& state) {
    auto c = MakeCharacter();
    for (auto _ : state) {
        // The same skeleton is used in each iteration, so from the second one on it already
        // carries the renderer left by the combine before.
        c->combine->CombineSkinMeshRender(c->skeleton.get(), c->body, c->cloth, c->skin);
        benchmark::DoNotOptimize(c->skeleton->GetComponent<host::SkinnedMeshRenderer>()->SharedMesh().get());
    }
    // Checked after the loop so it costs no timed work. The expected result is 150,000 vertices,
    // 252 bones (repeats across parts are not merged) and 1 + 12 - 9 = 4 submeshes, which is one
    // for the body parts together and one per cloth part.
    auto renderer = c->skeleton->GetComponent<host::SkinnedMeshRenderer>();
    if (renderer->SharedMesh()->VertexCount() != kVertices ||
        renderer->Bones().size() != static_cast<size_t>(kParts * kBonesPerPart) ||
        renderer->SharedMesh()->SubMeshCount() != 1 + kParts - kBodyParts)
        state.SkipWithError("wrong combined character");
}
BENCHMARK(BM_CombineSkinMeshRender)->Unit(benchmark::kMillisecond);

void BM_MemcpySameArrays(benchmark::State& state) {
    auto c = MakeCharacter();
    std::vector<std::shared_ptr<host::Mesh>> meshes;
    for (const auto* list : {&c->body, &c->cloth})
        for (const auto& r : *list) meshes.push_back(r->SharedMesh());
    // The sum must cover exactly the arrays copied in the timed loop. An array added there but not
    // here would leave the buffer too small.
    size_t bytes = 0;
    for (const auto& m : meshes)
        bytes += m->Vertices().size() * sizeof(glm::vec3) +
                 m->BoneWeights().size() * sizeof(host::BoneWeight) +
                 m->BindPoses().size() * sizeof(glm::mat4) + m->GetIndices(0).size() * sizeof(int);
    std::vector<char> buffer(bytes);
    for (auto _ : state) {
        // The offset starts over for each pass, and each CopyInto hands back the position where
        // the next array goes, so the arrays lie end to end in the one buffer.
        size_t at = 0;
        for (const auto& m : meshes) {
            at = benchsupport::CopyInto(buffer, at, m->Vertices());
            at = benchsupport::CopyInto(buffer, at, m->BoneWeights());
            at = benchsupport::CopyInto(buffer, at, m->BindPoses());
            at = benchsupport::CopyInto(buffer, at, m->GetIndices(0));
        }
        // The buffer is never read, so these two calls make the compiler treat the written bytes
        // as observed; without them it could drop the copies.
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
    const double combine = reporter.Time("BM_CombineSkinMeshRender");
    const double copy = reporter.Time("BM_MemcpySameArrays");
    // A copy time of 0 gives a ratio of 0 instead of a division by zero.
    benchsupport::ReportRatio("CombineSkinMeshRender / memcpy", copy > 0 ? combine / copy : 0, 3);
    // The time is passed on unconverted with the label ms, so the kMillisecond unit in the
    // registration and this label have to change together.
    benchsupport::ReportBudget("CombineSkinMeshRender of 12 parts", combine, 33, " ms");
    benchmark::Shutdown();
    return 0;
}
