// Bone chains and their colliders as templates carry them, stepped by the
// host: {"tree": <object tree>, "frames": [dt, ...]}. A build either
// succeeds or throws; stepping, the cloth's collider queries and a drawing
// pass never fault, and no step leaves more than one step in a frame. Cloths
// list only triangles and links of their own particles, and their callers'
// operations (re-binding by name, the tree, the edge and single-particle
// pushes) never read outside their lists, even on a cloth its setup stopped.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include <nlohmann/json.hpp>

#include "character/CharacterBindings.h"
#include "character/DynamicBodyBoneColldier.h"
#include "character/LMSwayBone.h"
#include "character/SwayBone.h"
#include "platform/graphics/GraphicsModule.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/host/DebugDraw.h"
#include "platform/host/Host.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// Counts steps, so a frame can be checked to take at most one.
class CountingSwayBone : public LMPhysics::SwayBone {
public:
    int steps = 0;

protected:
    void UpdateParticles2() override {
        ++steps;
        SwayBone::UpdateParticles2();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return 0;
    host::Host h;
    host::GraphicsModule::Install(h);
    LMPhysics::RegisterCharacterComponents(h.Registry());
    h.Registry().Register<CountingSwayBone>("SwayBone");
    host::ObjectPtr root;
    try {
        root = h.InstantiateTree(doc.value("tree", nlohmann::json::object()));
    } catch (const std::exception&) {
        return 0;
    }
    Check(root != nullptr);
    std::vector<std::shared_ptr<CountingSwayBone>> chains;
    root->GetComponentsInChildren<CountingSwayBone>(chains, true);
    std::vector<std::shared_ptr<LMPhysics::DynamicBodyBoneColldier>> pieces;
    root->GetComponentsInChildren<LMPhysics::DynamicBodyBoneColldier>(pieces, true);

    std::vector<double> frames = {1.0 / 60, 1.0 / 120, 0.1, 1.0 / 30};
    if (doc.contains("frames") && doc["frames"].is_array()) {
        frames.clear();
        for (const auto& f : doc["frames"])
            if (f.is_number() && frames.size() < 64) frames.push_back(std::clamp(f.get<double>(), 0.0, 1.0));
    }
    for (double dt : frames) {
        std::vector<int> before;
        for (const auto& c : chains) before.push_back(c->steps);
        h.Step(dt);
        for (size_t i = 0; i < chains.size(); ++i) Check(chains[i]->steps - before[i] <= 1);
        for (auto& piece : pieces) {
            piece->UpdateCollider();
            glm::vec3 a(0.1f, 0.2f, 0), b(-0.1f, 0.3f, 0.2f), c(0, -0.2f, 0.1f), delta;
            piece->SeparateTriangle(a, b, c, delta);
            piece->CollideEdge(a, b, 0.05f, delta);
            piece->CollideEdge(a, c, glm::vec3(1, 0, 0), 0.05f, delta);
            piece->IntersectTriangle(a, b, c);
        }
    }
    std::vector<std::shared_ptr<LMPhysics::LMSwayBone>> cloths;
    root->GetComponentsInChildren<LMPhysics::LMSwayBone>(cloths, true);
    for (auto& cloth : cloths) {
        const int count = static_cast<int>(cloth->m_Particles.size());
        Check(cloth->tris.size() % 3 == 0);
        for (int i : cloth->tris) Check(i >= 0 && i < count);
        cloth->GetColliders(root.get());
        cloth->BuildBVTTree();
        for (int i = -1; i <= count; ++i) {
            cloth->CollideParticleTriangle(i);
            cloth->CollideParticleEdge(i);
            cloth->AddParticleOffset(i, glm::vec3(0.01f));
        }
        cloth->CollideParticleEdges();
    }
    host::DebugDraw::RunPass(h);
    return 0;
}
