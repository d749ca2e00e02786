// Bone chains and their colliders:
// - one frame's late step of 50 chains of 10 bones (500 particles, no
//   collider), per particle, against a plain Verlet loop over the same
//   number of particles; aim: at most 100x, and the frame under 0.25 ms;
// - one particle against a capsule and against a tapered body piece, per
//   particle and collider, with the placement taken once per step, against
//   the bare closest-point-on-segment arithmetic for the same points; aim:
//   at most 5x each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <glm/geometric.hpp>

#include "character/DynamicBodyBoneColldier.h"
#include "character/SwayBone.h"
#include "character/SwayBoneCollider.h"
#include "framework/BenchRatio.h"
#include "platform/host/Host.h"

namespace {

// Measures two things about bone chains, each against a minimal hand-written loop: the late step
// of many chains, and the cost of colliding points with a single collider. The collider benchmarks
// share CollideLoop and, with the bare loop, the same seeded points, so their times can be divided
// directly. The chain benchmark and the plain loop share only the particle count. Results are in
// microseconds, and main converts where a budget is in milliseconds.
constexpr int kChains = 50;
constexpr int kBones = 10;
constexpr int kParticles = kChains * kBones;
constexpr int kPoints = 1024;

void BM_SwayBoneLateStep(benchmark::State& state) {
    host::Host h;
    std::vector<std::shared_ptr<LMPhysics::SwayBone>> chains;
    for (int c = 0; c < kChains; ++c) {
        auto object = h.CreateObject("chain");
        // Chains stand one unit apart along z, so they start from different places.
        object->transform().localPosition = {0, 0, static_cast<float>(c)};
        host::SceneObject* parent = object.get();
        host::ObjectPtr root;
        for (int b = 0; b < kBones; ++b) {
            auto bone = h.CreateObject("bone", parent);
            // The first bone stays at the chain object's origin; each later one is offset from its
            // parent, so the ninth link ends at (2.7, -0.45, 0).
            if (b > 0) bone->transform().localPosition = {0.3f, -0.05f, 0};
            if (!root) root = bone;
            parent = bone.get();
        }
        auto sway = object->AddComponent<LMPhysics::SwayBone>();
        sway->m_Root = root;
        sway->m_Gravity = {0, -0.05f, 0};
        sway->m_Force = {0.01f, 0, 0.02f};
        sway->m_UpdateRate = 0;  // a step on every call
        // Called directly once the root and forces are set; the timed loop then calls nothing but
        // OnLateUpdate.
        sway->SetupParticles();
        chains.push_back(sway);
    }
    // Set once for the host that the chains share, before the first step.
    h.Time().deltaTime = 1.0 / 60.0;
    // One iteration steps all 50 chains, so the reported time is for a whole frame of 500
    // particles.
    for (auto _ : state)
        for (auto& sway : chains) sway->OnLateUpdate();
    benchmark::DoNotOptimize(chains.front()->m_Particles.back().m_Position);
}
BENCHMARK(BM_SwayBoneLateStep)->Unit(benchmark::kMicrosecond);

struct PlainParticle {
    glm::vec3 position, previous;
};

void BM_PlainVerlet(benchmark::State& state) {
    std::vector<PlainParticle> particles(kParticles);
    // Particles start 0.3 apart along x, with a previous position 0.01 higher, which gives each a
    // starting motion of -0.01 in y.
    for (int i = 0; i < kParticles; ++i)
        particles[static_cast<size_t>(i)] = {glm::vec3(static_cast<float>(i) * 0.3f, 0, 0),
                                             glm::vec3(static_cast<float>(i) * 0.3f, 0.01f, 0)};
    // The sum of the gravity and force given to the chains in BM_SwayBoneLateStep: (0, -0.05, 0) +
    // (0.01, 0, 0.02).
    const glm::vec3 force(0.01f, -0.05f, 0.02f);
    for (auto _ : state) {
        for (auto& p : particles) {
            // The velocity is implied by the last two positions, so it must be taken before
            // previous is overwritten. In the first step v is (0, -0.01, 0) and the particle moves
            // by 0.9 v + force = (0.01, -0.059, 0.02).
            glm::vec3 v = p.position - p.previous;
            p.previous = p.position;
            p.position += v * 0.9f + force;
        }
        benchmark::DoNotOptimize(particles.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainVerlet)->Unit(benchmark::kMicrosecond);

// Points around a piece from the origin to (0, 2, 0), about half of them
// inside it.
std::vector<glm::vec3> Points() {
    // A generator with a fixed seed is made on each call, so each benchmark gets the same 1,024
    // points. The braces below evaluate left to right, which fixes the draw order as x, y, z.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> across(-0.6f, 0.6f), along(-0.5f, 2.5f);
    std::vector<glm::vec3> points;
    for (int i = 0; i < kPoints; ++i) points.push_back({across(random), along(random), across(random)});
    return points;
}

template <class Collider>
void CollideLoop(benchmark::State& state, Collider& collider) {
    const std::vector<glm::vec3> points = Points();
    std::vector<glm::vec3> work(points.size());
    for (auto _ : state) {
        // Collide moves the points in place. Without a fresh copy, later iterations would work on
        // points already pushed out and take a different path.
        std::copy(points.begin(), points.end(), work.begin());
        // BeginStep and EndStep enclose the whole batch, so their cost is spread over 1,024
        // points.
        collider.BeginStep();
        for (auto& p : work) collider.Collide(p, 0.05f);
        collider.EndStep();
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    // Lets the library print points per second next to the time per pass.
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_CapsuleCollide(benchmark::State& state) {
    host::Host h;
    auto collider = h.CreateObject("capsule")->AddComponent<LMPhysics::SwayBoneCollider>();
    // With the height counted from cap to cap, 2.6 - 2 x 0.3 leaves a core of length 2 centred on
    // y = 1, the same length as the segment in BM_BareSegmentPush.
    collider->m_Center = {0, 1, 0};
    collider->m_Radius = 0.3f;
    collider->m_Height = 2.6f;
    CollideLoop(state, *collider);
}
BENCHMARK(BM_CapsuleCollide)->Unit(benchmark::kMicrosecond);

void BM_BodyPieceCollide(benchmark::State& state) {
    host::Host h;
    auto own = h.CreateObject("body");
    auto child = h.CreateObject("child", own.get());
    // Puts the far end at (0, 2, 0), so the piece spans the segment of the bare loop. Its radii of
    // 0.4 and 0.2 average 0.3.
    child->transform().localPosition = {0, 2, 0};
    auto collider = own->AddComponent<LMPhysics::DynamicBodyBoneColldier>();
    collider->ChildTransform = child;
    collider->m_BeginRadius = 0.4f;
    collider->m_EndRadius = 0.2f;
    CollideLoop(state, *collider);
}
BENCHMARK(BM_BodyPieceCollide)->Unit(benchmark::kMicrosecond);

// The closest point of the segment and a push to the radius, nothing else.
void BM_BareSegmentPush(benchmark::State& state) {
    const std::vector<glm::vec3> points = Points();
    std::vector<glm::vec3> work(points.size());
    const glm::vec3 a(0, 0, 0), b(0, 2, 0);
    // Equals the capsule's radius of 0.3 plus the 0.05 passed to Collide.
    const float r = 0.35f;
    for (auto _ : state) {
        std::copy(points.begin(), points.end(), work.begin());
        // Worked out once per pass, like the collider's placement. a and b differ, so l is 4 and
        // the division below is defined.
        const glm::vec3 ab = b - a;
        const float l = glm::dot(ab, ab);
        for (auto& p : work) {
            // The clamp keeps the closest point on the segment: a point at y = 2.5 gives 5 / 4 =
            // 1.25 and is measured from the top end.
            float t = std::clamp(glm::dot(p - a, ab) / l, 0.0f, 1.0f);
            glm::vec3 d = p - (a + ab * t);
            float len2 = glm::dot(d, d);
            // A point exactly on the axis has no direction to be pushed in and stays put, which
            // also avoids dividing by zero. For (0.1, 1, 0) the factor is (0.35 - 0.1) / 0.1 =
            // 2.5, which moves it to x = 0.35.
            if (len2 > 0.0f && len2 < r * r) p += d * ((r - std::sqrt(len2)) / std::sqrt(len2));
        }
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_BareSegmentPush)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Both per frame over the same number of particles.
    const double step = reporter.Time("BM_SwayBoneLateStep"), verlet = reporter.Time("BM_PlainVerlet");
    benchsupport::ReportRatio("late step per particle / plain Verlet per particle",
                              verlet > 0 ? step / verlet : 0, 100);
    // The benchmark reports microseconds and the budget is in milliseconds, hence the division by
    // 1000.
    benchsupport::ReportBudget("late step of 50 chains of 10 bones", step / 1000.0, 0.25, " ms");
    // Shared divisor of the next two ratios; the three loops each handle 1,024 points per
    // iteration, so no scaling is needed.
    const double bare = reporter.Time("BM_BareSegmentPush");
    benchsupport::ReportRatio("capsule Collide / bare segment push",
                              bare > 0 ? reporter.Time("BM_CapsuleCollide") / bare : 0, 5);
    benchsupport::ReportRatio("body piece Collide / bare segment push",
                              bare > 0 ? reporter.Time("BM_BodyPieceCollide") / bare : 0, 5);
    benchmark::Shutdown();
    return 0;
}
