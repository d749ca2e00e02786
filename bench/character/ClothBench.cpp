// One cloth step of a skirt of 12 chains of 11 bones (240 triangles) around
// 8 body pieces, pressed against one of them, against the penetration
// queries the triangle pass makes, called directly with the pass's settings
// on the same triangles and pieces; aim: at most 1.5x, and the step under
// 3 ms.
#include <benchmark/benchmark.h>
#include <ccd/ccd.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "character/ConeCapsule.h"
#include "character/DynamicBodyBoneColldier.h"
#include "character/LMSwayBone.h"
#include "character/Triangle.h"
#include "character/ccd/CcdSepSettings.h"
#include "character/ccdSeparateInvoke.h"
#include "framework/BenchRatio.h"
#include "platform/host/Host.h"

namespace {

// Sets up a hanging skirt among body pieces, lets it settle, and times a simulation step against
// bare libccd calls on the same kind of input. Each benchmark builds its own Scene, whose
// constructor already runs 60 steps, so both begin from a settled state. The step benchmark keeps
// the simulation moving, while the direct one leaves its scene still and reads the particles,
// triangle indices and cones the last step left behind. main divides the two times and checks the
// step against its budget.
constexpr int kChains = 12;
// Neighbouring chains enclose 10 quads between their 11 bones. Closed into a ring that is 12 x 10
// = 120 quads, or 240 triangles and 720 entries in tris.
constexpr int kBones = 11;

// A body piece from `bottom` (radius rb) up to `top` (radius rt).
std::shared_ptr<LMPhysics::DynamicBodyBoneColldier> Piece(host::Host& h, glm::vec3 bottom, float rb,
                                                          glm::vec3 top, float rt) {
    auto own = h.CreateObject("piece");
    own->transform().localPosition = bottom;
    auto end = h.CreateObject("pieceEnd", own.get());
    // The end object is a child of the bottom one, so its position is an offset and not a point in
    // the scene. For the hips, 0.05 - (-0.55) gives 0.6 along y.
    end->transform().localPosition = top - bottom;
    auto piece = own->AddComponent<LMPhysics::DynamicBodyBoneColldier>();
    piece->ChildTransform = end;
    piece->m_BeginRadius = rb;
    piece->m_EndRadius = rt;
    return piece;
}

// The constructor does the whole setup, so a finished Scene is ready to be stepped or read.
// Members are destroyed in reverse order, so the cloth pointer is released before the host that
// created its object.
struct Scene {
    host::Host h;
    std::shared_ptr<LMPhysics::LMSwayBone> cloth;

    Scene() {
        auto root = h.CreateObject("skirt");
        cloth = root->AddComponent<LMPhysics::LMSwayBone>();
        cloth->m_Root = root;
        for (int c = 0; c < kChains; ++c) {
            const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(c) / kChains;
            host::SceneObject* parent = root.get();
            glm::vec3 above(0.0f);
            for (int j = 0; j < kBones; ++j) {
                // The radius grows from 0.2 at the top bone to 0.35 at the eleventh while y drops
                // from 0 to -0.5, which gives a flared skirt.
                const float r = 0.2f + 0.015f * static_cast<float>(j);
                const glm::vec3 at(r * std::cos(angle), -0.05f * static_cast<float>(j), -r * std::sin(angle));
                auto bone = h.CreateObject("bone", parent);
                // Each bone hangs under the one before it, so it stores only the difference. In
                // chain 0, bone 1 sits at (0.215, -0.05, 0) under a parent at (0.2, 0, 0) and gets
                // (0.015, -0.05, 0). For the first bone above is zero, so it keeps its full
                // position under the root.
                bone->transform().localPosition = at - above;
                above = at;
                // Only the top bone of a chain is listed; the other ten are reachable from it as
                // descendants.
                if (j == 0) cloth->m_ChainRoot.push_back(bone);
                parent = bone.get();
            }
        }
        // The hips piece the skirt presses against, then legs, arms, chest
        // and head further away.
        cloth->m_Colliders = {Piece(h, {0, -0.55f, 0}, 0.31f, {0, 0.05f, 0}, 0.17f),
                              Piece(h, {0.1f, -1.2f, 0}, 0.08f, {0.1f, -0.6f, 0}, 0.1f),
                              Piece(h, {-0.1f, -1.2f, 0}, 0.08f, {-0.1f, -0.6f, 0}, 0.1f),
                              Piece(h, {0.6f, 0.4f, 0}, 0.05f, {0.3f, 0.45f, 0}, 0.06f),
                              Piece(h, {-0.6f, 0.4f, 0}, 0.05f, {-0.3f, 0.45f, 0}, 0.06f),
                              Piece(h, {0, 0.1f, 0}, 0.14f, {0, 0.5f, 0}, 0.16f),
                              Piece(h, {0, 0.6f, 0}, 0.05f, {0, 0.7f, 0}, 0.05f),
                              Piece(h, {0, 0.75f, 0}, 0.12f, {0, 0.95f, 0}, 0.1f)};
        cloth->m_Stiffness = 0.5f;
        // The push is along x alone, so it drives the skirt's -x side towards the hips piece on
        // the axis.
        cloth->m_Force = {0.005f, 0, 0};
        cloth->m_UpdateRate = 0;  // a step on every call
        cloth->bEnableSpringConstraint = true;
        // Runs once the chain roots, colliders and settings above are in place, and before the
        // first Step.
        cloth->OnStart();
        // Set before the settling loop, which therefore covers 60 x 1/60 = 1 second. It is not
        // changed afterwards, so the timed steps use the same frame time.
        h.Time().deltaTime = 1.0 / 60.0;
        for (int i = 0; i < 60; ++i) Step();  // pressed against the hips by now
    }
    // One frame of the component: the update call first, then the late update. Settling and timing
    // both go through here, so they run the same sequence.
    void Step() {
        cloth->OnUpdate();
        cloth->OnLateUpdate();
    }
};

void BM_ClothStep(benchmark::State& state) {
    Scene scene;
    // The state carries over from one iteration to the next, so this is the average over a running
    // simulation and not one step repeated from a fixed pose.
    for (auto _ : state) scene.Step();
    benchmark::DoNotOptimize(scene.cloth->m_Particles.back().m_Position);
}
BENCHMARK(BM_ClothStep)->Unit(benchmark::kMillisecond);

void BM_DirectPenetrationQueries(benchmark::State& state) {
    Scene scene;
    // Nothing steps the scene from here on, so each iteration repeats the same 8 x 240 = 1,920
    // queries.
    const auto& s = *scene.cloth;
    for (auto _ : state) {
        for (const auto& c : s.m_Colliders) {
            // The static_cast is unchecked and holds because each entry of m_Colliders was made by
            // Piece. A collider of another type in that list would make it undefined behaviour.
            const auto& cone = *static_cast<const LMPhysics::DynamicBodyBoneColldier&>(*c).mCone;
            // tris is a flat list with three particle indices per triangle, so t moves by 3.
            for (size_t t = 0; t + 2 < s.tris.size(); t += 3) {
                // Built anew for each triangle although the piece stays the same, so the cost of
                // constructing both shapes is part of each query's time.
                LMPhysics::ConeCapsule cap(cone.bottomPoint, cone.bottomRadius, cone.topPoint,
                                           cone.topRadius);
                LMPhysics::Triangle tri(s.m_Particles[static_cast<size_t>(s.tris[t])].m_Position,
                                        s.m_Particles[static_cast<size_t>(s.tris[t + 1])].m_Position,
                                        s.m_Particles[static_cast<size_t>(s.tris[t + 2])].m_Position);
                ccd_t ccd;
                // Fills the struct with the library's defaults, so it has to come before the
                // assignments below or it would undo them.
                CCD_INIT(&ccd);
                ccd.support1 = LMPhysics::ccdSeparateInvoke::SupportOf;
                ccd.support2 = LMPhysics::ccdSeparateInvoke::SupportOf;
                ccd.first_dir = LMPhysics::ccdSeparateInvoke::FirstDirOf;
                ccd.max_iterations = 50;
                ccd.epa_tolerance = ccd.mpr_tolerance = ccd.dist_tolerance =
                    LMPhysics::CcdSepSettings::tolerance;
                // ccd takes shapes as const void*, which drops their type. Converting to the
                // GJKInterface base first settles which address the callbacks receive.
                const LMPhysics::GJKInterface* first = &cap;
                const LMPhysics::GJKInterface* second = &tri;
                // ccd fills in the depth when the shapes intersect. Starting from 0 keeps the
                // value defined for DoNotOptimize on a miss.
                ccd_real_t depth = 0;
                ccd_vec3_t dir, pos;
                int r = ccdGJKPenetration(first, second, &ccd, &depth, &dir, &pos);
                benchmark::DoNotOptimize(r);
                benchmark::DoNotOptimize(depth);
            }
        }
    }
}
BENCHMARK(BM_DirectPenetrationQueries)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double step = reporter.Time("BM_ClothStep"), direct = reporter.Time("BM_DirectPenetrationQueries");
    // Both figures are per iteration: one step over one full set of 1,920 queries. A missing
    // direct time of 0 gives 0 and not a division by zero.
    benchsupport::ReportRatio("cloth step / its penetration queries made directly",
                              direct > 0 ? step / direct : 0, 1.5);
    benchsupport::ReportBudget("cloth step of 12 chains of 11 bones, 8 pieces", step, 3, " ms");
    benchmark::Shutdown();
    return 0;
}
