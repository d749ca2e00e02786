#pragma once
#include <limits>
#include <vector>

#include "platform/graphics/Ray.h"
#include "platform/physics/RaycastHit.h"

namespace host {

// Ray queries over every collider that is enabled on an active object whose
// layer is in the mask (bit n for layer n). Triggers are hit. Hits come
// nearest first; at equal distances the collider made first comes first.
// A ray that is not one (zero or non-finite direction, non-finite origin)
// and a negative or NaN distance find nothing.
class Physics {
public:
    static constexpr int AllLayers = -1;
    static constexpr float Unlimited = std::numeric_limits<float>::infinity();

    // The nearest hit; on a miss `hit` is left empty.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Unlimited,
                        int layerMask = AllLayers);
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Unlimited,
                                              int layerMask = AllLayers);
    static std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                              float maxDistance = Unlimited, int layerMask = AllLayers);

private:
    // Every collider the query may hit, in creation order.
    template <class Visit>
    static void ForEachCandidate(const Ray& ray, float maxDistance, int layerMask, Visit&& visit);
};

}  // namespace host
