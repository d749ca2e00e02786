// Collider fields as templates carry them, a mesh for the mesh colliders as
// bundles carry it, and rays to cast: {"tree": <object tree>, "mesh": <.mesh
// JSON>, "rays": [[ox, oy, oz, dx, dy, dz, maxDistance, layerMask], ...]}.
// A build either succeeds or throws; every query answers without a fault,
// with hits in order, within the distance and on the collider's own layer.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/graphics/GraphicsModule.h"
#include "platform/graphics/Mesh.h"
#include "platform/host/Host.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsModule.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

float Number(const nlohmann::json& ray, size_t at, float fallback) {
    if (at >= ray.size() || !ray[at].is_number()) return fallback;
    // JSON numbers may lie beyond float; those become the largest floats.
    return static_cast<float>(std::clamp(ray[at].get<double>(), -3.0e38, 3.0e38));
}

void Collect(host::SceneObject& object, std::vector<std::shared_ptr<host::MeshCollider>>& out) {
    for (auto& c : object.GetComponents<host::MeshCollider>()) out.push_back(c);
    for (const auto& child : object.transform().Children()) Collect(*child, out);
}

void Cast(const host::Ray& ray, float maxDistance, int mask) {
    auto all = host::Physics::RaycastAll(ray, maxDistance, mask);
    for (size_t i = 0; i < all.size(); ++i) {
        const auto& hit = all[i];
        Check(hit.collider != nullptr);
        Check(hit.distance >= 0 && hit.distance <= maxDistance);
        Check(i == 0 || all[i - 1].distance <= hit.distance);
        const int layer = hit.Object()->Layer();
        Check(layer >= 0 && layer < 32 && ((static_cast<unsigned>(mask) >> layer) & 1u));
    }
    host::RaycastHit nearest;
    const bool found = host::Physics::Raycast(ray, nearest, maxDistance, mask);
    Check(found == !all.empty());
    if (found) Check(nearest.distance == all.front().distance);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return 0;
    host::Host h;
    host::GraphicsModule::Install(h);
    host::PhysicsModule::Install(h);
    host::ObjectPtr root;
    try {
        root = h.InstantiateTree(doc.value("tree", nlohmann::json::object()));
    } catch (const std::exception&) {
        return 0;
    }
    Check(root != nullptr);
    if (doc.contains("mesh")) {
        std::shared_ptr<host::Mesh> mesh;
        try {
            mesh = host::Mesh::Read("fuzz.mesh", doc["mesh"].dump());
        } catch (const std::exception&) {
        }
        std::vector<std::shared_ptr<host::MeshCollider>> colliders;
        Collect(*root, colliders);
        for (auto& c : colliders) c->SetSharedMesh(mesh);
    }
    const auto rays = doc.value("rays", nlohmann::json::array());
    if (!rays.is_array()) return 0;
    for (const auto& r : rays) {
        if (!r.is_array()) continue;
        const host::Ray ray({Number(r, 0, 0), Number(r, 1, 0), Number(r, 2, -10)},
                            {Number(r, 3, 0), Number(r, 4, 0), Number(r, 5, 1)});
        const float maxDistance = Number(r, 6, host::Physics::Unlimited);
        const int mask = r.size() > 7 && r[7].is_number_integer()
                             ? static_cast<int>(r[7].get<int64_t>() & 0xffffffff)
                             : host::Physics::AllLayers;
        Cast(ray, maxDistance, mask);
    }
    return 0;
}
