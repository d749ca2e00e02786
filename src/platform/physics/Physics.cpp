#include "platform/physics/Physics.h"

#include <algorithm>

#include "platform/physics/Collider.h"

namespace host {

namespace {

bool InMask(const SceneObject& object, int layerMask) {
    const int layer = object.Layer();
    return layer >= 0 && layer < 32 && (static_cast<unsigned>(layerMask) >> layer & 1u) != 0;
}

}  // namespace

template <class Visit>
void Physics::ForEachCandidate(const Ray& ray, float maxDistance, int layerMask, Visit&& visit) {
    if (!ray.Valid() || !(maxDistance >= 0.0f)) return;
    const auto& all = Collider::Registry();
    // By index: a hit's collider handle may be the last one, and dropping it
    // could free a collider and compact the list under a range loop.
    for (size_t i = 0; i < all.size(); ++i) {
        const Collider* collider = all[i];
        if (!collider || !collider->Queryable() || !InMask(*collider->Object(), layerMask)) continue;
        visit(*collider);
    }
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    // The caller's old hit may hold the last handle of a freed collider;
    // dropping it here, before the walk, keeps the list still during it.
    hit = RaycastHit{};
    bool found = false;
    float best = maxDistance;
    RaycastHit candidate;
    ForEachCandidate(ray, maxDistance, layerMask, [&](const Collider& collider) {
        // Strictly nearer only, so the first made wins a tie.
        if (collider.Cast(ray, best, candidate) && (!found || candidate.distance < best)) {
            best = candidate.distance;
            hit = std::move(candidate);
            found = true;
        }
    });
    return found;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
    std::vector<RaycastHit> hits;
    RaycastHit candidate;
    ForEachCandidate(ray, maxDistance, layerMask, [&](const Collider& collider) {
        if (collider.Cast(ray, maxDistance, candidate)) hits.push_back(std::move(candidate));
    });
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

std::vector<RaycastHit> Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                            float maxDistance, int layerMask) {
    return RaycastAll(Ray(origin, direction), maxDistance, layerMask);
}

}  // namespace host
