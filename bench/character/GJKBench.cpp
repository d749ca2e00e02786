// The rig's boolean GJK against libccd's on the same seeded rig-scale
// cone-capsule and triangle pairs.
#include <ccd/ccd.h>

#include <cstdio>
#include <vector>

#include "character/ConeCapsule.h"
#include "character/GJK.h"
#include "character/Triangle.h"
#include "character/ccdSeparateInvoke.h"
#include "framework/BenchRatio.h"
#include "support/RigPairs.h"

namespace {

// Counts intersections over one million prepared shape pairs with two GJK implementations and
// compares their speed. The pairs are generated once and shared, so both loops read identical
// shapes in the same order and shape construction stays untimed. One benchmark iteration is a pass
// over the full set, which lets main compare the two pass times directly.
constexpr int kPairs = 1000000;

struct Shapes {
    std::vector<LMPhysics::ConeCapsule> cones;
    std::vector<LMPhysics::Triangle> tris;
};

// Built on the first call and kept until the program ends. Both benchmarks call it ahead of their
// timed loop, so whichever runs first pays for the generation outside its measurement. Entry i of
// cones belongs with entry i of tris.
const Shapes& Pairs() {
    static const Shapes shapes = [] {
        Shapes s;
        // The fixed seed makes each run of the program draw the same pairs.
        rigpairs::Generator gen(4242);
        s.cones.reserve(kPairs);
        s.tris.reserve(kPairs);
        for (int i = 0; i < kPairs; ++i) {
            rigpairs::Pair p = gen.Next();
            s.cones.emplace_back(p.bottom, p.bottomRadius, p.top, p.topRadius);
            s.tris.emplace_back(p.p0, p.p1, p.p2);
        }
        return s;
    }();
    return shapes;
}

void BM_GJKIntersect(benchmark::State& state) {
    const Shapes& s = Pairs();
    for (auto _ : state) {
        int hits = 0;
        // Summing the hits and handing the total to DoNotOptimize keeps the compiler from
        // discarding the calls.
        for (int i = 0; i < kPairs; ++i) hits += LMPhysics::GJK::GJKIntersect(s.cones[i], s.tris[i]) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_GJKIntersect)->Unit(benchmark::kMillisecond);

void BM_CcdGJKIntersect(benchmark::State& state) {
    const Shapes& s = Pairs();
    ccd_t ccd;
    CCD_INIT(&ccd);
    ccd.support1 = LMPhysics::ccdSeparateInvoke::SupportOf;
    ccd.support2 = LMPhysics::ccdSeparateInvoke::SupportOf;
    ccd.first_dir = LMPhysics::ccdSeparateInvoke::FirstDirOf;
    // CCD_INIT sets no practical limit on iterations, so this caps the work one pair can take.
    ccd.max_iterations = 100;
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < kPairs; ++i) hits += ccdGJKIntersect(&s.cones[i], &s.tris[i], &ccd) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_CcdGJKIntersect)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("BM_GJKIntersect"), theirs = reporter.Time("BM_CcdGJKIntersect");
    // The rate is the inverse of the time, so the quotient is turned round: with 100 ms for
    // GJKIntersect and 200 ms for ccd the result is 2.0, and a higher value means GJKIntersect is
    // faster.
    benchsupport::ReportRatio("GJKIntersect rate / ccdGJKIntersect rate", ours > 0 ? theirs / ours : 0, 1.5,
                              false);
    benchmark::Shutdown();
    return 0;
}
