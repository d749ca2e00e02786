// Separation of seeded intersecting rig-scale pairs: the rig's query (libccd
// with its iteration cap and tolerance) per call, p50, p99 and max, against
// libccd's penetration query with its default settings on the same pairs.
#include <ccd/ccd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "character/ConeCapsule.h"
#include "character/Triangle.h"
#include "character/ccdSeparateInvoke.h"
#include "framework/BenchRatio.h"
#include "support/RigPairs.h"

namespace {

// Collects pairs that are known to intersect, then times a separation query on each pair one at a
// time. Two benchmarks pass their query to the shared TimeEach, which leaves the percentiles in
// g_ours or g_theirs as a side result next to the library's own average. main reads those globals
// after the run, so they are meaningful only once RunSpecifiedBenchmarks has returned.
constexpr int kContacts = 3000;

// Draws seeded pairs and keeps those for which GetConecapTriSepVector reports code 0, until there
// are 3,000. The choice thus rests on that query's verdict, and the libccd benchmark times the
// same selection. The list is built once and shared.
const std::vector<rigpairs::Pair>& Contacts() {
    static const std::vector<rigpairs::Pair> pairs = [] {
        std::vector<rigpairs::Pair> out;
        rigpairs::Generator gen(99);
        while (out.size() < kContacts) {
            rigpairs::Pair p = gen.Next();
            // Starts at a value other than 0, so a pair is kept only if the query itself sets the
            // code to 0.
            int code = -1;
            LMPhysics::ccdSeparateInvoke::GetConecapTriSepVector(p.bottom, p.bottomRadius, p.top, p.topRadius,
                                                                 p.p0, p.p1, p.p2, code, 15);
            if (code == 0) out.push_back(p);
        }
        return out;
    }();
    return pairs;
}

struct Percentiles {
    double p50 = 0, p99 = 0, max = 0;
};
// Benchmark functions return nothing, so the percentiles travel to main through these. The library
// may call a benchmark several times while it looks for an iteration count; the last call's values
// stay.
Percentiles g_ours, g_theirs;

// Takes the list by value because sorting would otherwise reorder the caller's samples. It needs
// at least one entry. With 3,000 samples p50 is index 1500 and p99 is index 2970, which leaves 29
// slower calls above it.
Percentiles Of(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back()};
}

template <class Query>
void TimeEach(benchmark::State& state, Percentiles& out, Query query) {
    // Fetched before the timed loop, since the first call has to search for the pairs.
    const auto& pairs = Contacts();
    // One slot per pair, overwritten on each pass, so the percentiles describe the last pass while
    // the benchmark's own time averages over the passes.
    std::vector<double> ms(pairs.size());
    for (auto _ : state) {
        for (size_t i = 0; i < pairs.size(); ++i) {
            // The clock is read twice per pair inside the benchmark loop. Those reads add to the
            // whole-pass time of both benchmarks.
            auto start = std::chrono::steady_clock::now();
            query(pairs[i]);
            ms[i] =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
    }
    out = Of(ms);
}

void BM_GetConecapTriSepVector(benchmark::State& state) {
    TimeEach(state, g_ours, [](const rigpairs::Pair& p) {
        int code = -1;
        auto v = LMPhysics::ccdSeparateInvoke::GetConecapTriSepVector(
            p.bottom, p.bottomRadius, p.top, p.topRadius, p.p0, p.p1, p.p2, code, 15);
        benchmark::DoNotOptimize(v);
    });
}
BENCHMARK(BM_GetConecapTriSepVector)->Unit(benchmark::kMillisecond);

void BM_CcdPenetrationDefaults(benchmark::State& state) {
    TimeEach(state, g_theirs, [](const rigpairs::Pair& p) {
        // The shapes are built inside the query, so their construction counts towards each call,
        // as it does for a query that takes raw points and radii.
        LMPhysics::ConeCapsule cone(p.bottom, p.bottomRadius, p.top, p.topRadius);
        LMPhysics::Triangle tri(p.p0, p.p1, p.p2);
        ccd_t ccd;
        // Apart from the three callbacks nothing is changed after this, so the iteration limit and
        // tolerances stay at the library's defaults.
        CCD_INIT(&ccd);
        ccd.support1 = LMPhysics::ccdSeparateInvoke::SupportOf;
        ccd.support2 = LMPhysics::ccdSeparateInvoke::SupportOf;
        ccd.first_dir = LMPhysics::ccdSeparateInvoke::FirstDirOf;
        ccd_real_t depth;
        ccd_vec3_t dir, pos;
        int r = ccdGJKPenetration(&cone, &tri, &ccd, &depth, &dir, &pos);
        benchmark::DoNotOptimize(r);
    });
}
BENCHMARK(BM_CcdPenetrationDefaults)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("BM_GetConecapTriSepVector"),
                 theirs = reporter.Time("BM_CcdPenetrationDefaults");
    // The last figure compares whole passes, not single calls, and prints 0 if the libccd time is
    // missing.
    std::printf(
        "GetConecapTriSepVector per call: p50 %.4f ms; libccd defaults: p50 %.4f ms, p99 %.4f ms, max %.4f "
        "ms; "
        "whole pass %.2fx libccd's\n",
        g_ours.p50, g_theirs.p50, g_theirs.p99, g_theirs.max, theirs > 0 ? ours / theirs : 0.0);
    // The tail is held to two limits: 0.2 ms for p99 and a looser 5 ms for the single slowest call
    // of the last pass.
    benchsupport::ReportBudget("GetConecapTriSepVector p99", g_ours.p99, 0.2, " ms");
    benchsupport::ReportBudget("GetConecapTriSepVector max", g_ours.max, 5, " ms");
    benchmark::Shutdown();
    return 0;
}
