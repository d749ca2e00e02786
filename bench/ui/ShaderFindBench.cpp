// The shader lookup of one draw-call material (its three candidate names,
// the last a UI shader in a loaded content bundle) through the UI shader
// manager, against the host's lookup of the same names in the same run.
// Aim: under 5 microseconds a material; the ratio is printed beside it.
#include <benchmark/benchmark.h>

#include <string>

#include "../content/ResBenchContent.h"
#include "framework/BenchRatio.h"
#include "platform/graphics/Shader.h"
#include "ui/ShaderManager.h"

namespace {

constexpr int kMaterials = 10000;
const char* const kNames[] = {"Hidden/ui/Foo 1", "ui/Foo 1", "ui/Foo"};

benchsupport::ResBenchContent& Content() {
    static benchsupport::ResBenchContent content(
        {{"art/shader/uihotupdate/ui/Foo.shader",
          R"({"name": "ui/Foo", "queue": 3000, "lod": 100, "passes": 1})"}},
        nlohmann::json::array({{{"path", "/"}}}));
    return content;
}

void BM_HostShaderFind(benchmark::State& state) {
    Content();
    for (auto _ : state)
        for (int i = 0; i < kMaterials; ++i)
            for (const char* name : kNames) benchmark::DoNotOptimize(host::Shader::Find(name));
}
BENCHMARK(BM_HostShaderFind)->Unit(benchmark::kMillisecond);

void BM_ShaderManagerFind(benchmark::State& state) {
    Content();
    auto probe = FrameWork::ShaderManager::Find("ui/Foo");
    if (!probe || probe->DeclaredName() != "ui/Foo") state.SkipWithError("the bundle's shader is not found");
    for (auto _ : state) {
        for (int i = 0; i < kMaterials; ++i)
            for (const char* name : kNames) benchmark::DoNotOptimize(FrameWork::ShaderManager::Find(name));
        // The lookups are noted on the host; keep the journal from growing.
        state.PauseTiming();
        Content().driver->Host().Records().Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShaderManagerFind)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double host = reporter.Time("BM_HostShaderFind");
    const double ours = reporter.Time("BM_ShaderManagerFind");
    benchsupport::ReportRatio("ShaderManager.Find / Shader::Find, three names of a material",
                              host > 0 ? ours / host : 0, 10.0);
    // Milliseconds for 10,000 materials, so microseconds a material is x 1000 / 10,000.
    benchsupport::ReportFigure("ShaderManager.Find of one material", ours * 1000.0 / kMaterials, -INFINITY,
                               5.0, " us");
    benchmark::Shutdown();
    return 0;
}
