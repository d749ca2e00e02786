// 1,000,000 SetVector/GetVector pairs on a material by property id, against
// a plain std::unordered_map<int, glm::vec4>. Aim: within 1.5x.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "framework/BenchRatio.h"
#include "platform/graphics/Material.h"

namespace {

// Runs the same store-then-read loop over a material and over a bare hash map, with the same ids
// in the same order. The ids are resolved from names before timing, so only access by number is
// measured. Both containers outlive the timed loop, and the values read are summed so that the
// compiler has to keep the reads. main divides the two times, both in milliseconds.
constexpr int kPairs = 1000000;

std::vector<int> Ids() {
    std::vector<int> ids;
    for (int i = 0; i < 16; ++i) ids.push_back(host::Shader::PropertyToID("_Vec" + std::to_string(i)));
    return ids;
}

void BM_MaterialVectorPairs(benchmark::State& state) {
    const auto ids = Ids();
    host::Material material(host::Shader::Find(host::Shader::FallbackName));
    for (auto _ : state) {
        glm::vec4 sum(0.0f);
        for (int i = 0; i < kPairs; ++i) {
            // With 16 ids, i & 15 is the remainder of i by 16, so pair 17 uses id 1. Changing the
            // number of ids means changing this mask and the one in the map loop.
            int id = ids[static_cast<size_t>(i & 15)];
            material.SetVector(id, glm::vec4(static_cast<float>(i)));
            sum += material.GetVector(id);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_MaterialVectorPairs)->Unit(benchmark::kMillisecond);

void BM_PlainMapPairs(benchmark::State& state) {
    const auto ids = Ids();
    std::unordered_map<int, glm::vec4> map;
    for (auto _ : state) {
        glm::vec4 sum(0.0f);
        for (int i = 0; i < kPairs; ++i) {
            int id = ids[static_cast<size_t>(i & 15)];
            // Only the first 16 pairs insert; after that each store overwrites an entry and the
            // map stops growing.
            map[id] = glm::vec4(static_cast<float>(i));
            // The value is looked up afresh instead of reusing the reference from the store, so a
            // pair costs two lookups, one to write and one to read.
            auto it = map.find(id);
            sum += it != map.end() ? it->second : glm::vec4(0.0f);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainMapPairs)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double material = reporter.times["BM_MaterialVectorPairs"], plain = reporter.times["BM_PlainMapPairs"];
    benchsupport::ReportRatio("material SetVector/GetVector / unordered_map", material / plain, 1.5);
    benchmark::Shutdown();
    return 0;
}
