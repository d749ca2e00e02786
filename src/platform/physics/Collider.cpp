/*
 * Runs ray queries against one collider and keeps the registry of live colliders. Raycast
 * validates the query, then Cast fetches the cached placement, rejects distant rays with a
 * bounding sphere, and hands a local-space ray to the shape's CastLocal. The local result is
 * turned back into a world-space hit. The placement cache is checked on every use against the
 * transforms of the object and its ancestors, and the sphere also against a shape stamp.
 */
#include "platform/physics/Collider.h"

#include <cmath>

#include "platform/host/ComponentRegistry.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeFields.h"

namespace host {

namespace {

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Finite(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

// Counts the registry slots emptied since the last compaction.
size_t g_freed = 0;

}  // namespace

ObjectPtr RaycastHit::Object() const {
    return collider ? collider->ObjectPtr() : nullptr;
}

std::vector<Collider*>& Collider::Registry() {
    // Never freed: a collider may outlive every other static at exit.
    static auto* list = new std::vector<Collider*>();
    return *list;
}

Collider::Collider() {
    auto& list = Registry();
    m_slot = list.size();
    list.push_back(this);
}

Collider::~Collider() {
    // The slot is emptied, not erased, so the positions stored in other colliders stay right. Code
    // walking the registry must skip nulls.
    Registry()[m_slot] = nullptr;
    ++g_freed;
    // Compacts only when over half the slots are empty, so the cost is spread over many
    // destructions: 100 freed of 199 slots triggers it, 100 of 200 does not.
    if (g_freed > 64 && g_freed * 2 > Registry().size()) Compact();
}

void Collider::Compact() {
    auto& list = Registry();
    size_t kept = 0;
    for (Collider* c : list)
        if (c) {
            // Each survivor must learn its new slot, or its destructor would clear another
            // collider's entry. Writing in place works because kept never passes the read
            // position.
            c->m_slot = kept;
            list[kept++] = c;
        }
    list.resize(kept);
    g_freed = 0;
}

// Compares exactly, so even the smallest change to a transform invalidates the placement.
bool Collider::Matches(const Link& link, const SceneObject* node) {
    const Transform& t = node->transform();
    return link.object == node && link.position == t.localPosition && link.rotation == t.localRotation &&
           link.scale == t.localScale;
}

bool Collider::PlacementCurrent() const {
    const SceneObject* node = Object();
    if (!node || !Matches(m_self, node)) return false;
    size_t depth = 0;
    for (node = node->transform().Parent(); node; node = node->transform().Parent(), ++depth)
        if (depth >= m_ancestors.size() || !Matches(m_ancestors[depth], node)) return false;
    // Catches a chain that has become shorter than the recorded one; the loop itself catches
    // longer or altered chains.
    return depth == m_ancestors.size();
}

// Refreshes in two stages: a moved object rebuilds the matrices and the sphere, while a changed
// shape rebuilds only the sphere.
const Collider::Placement& Collider::CurrentPlacement() const {
    if (!PlacementCurrent()) {
        const SceneObject* object = Object();
        auto linkOf = [](const SceneObject* node) {
            const Transform& t = node->transform();
            return Link{node, t.localPosition, t.localRotation, t.localScale};
        };
        m_self = object ? linkOf(object) : Link{};
        m_ancestors.clear();
        if (object)
            for (const SceneObject* node = object->transform().Parent(); node;
                 node = node->transform().Parent())
                m_ancestors.push_back(linkOf(node));
        m_placement.toWorld = object ? transform().LocalToWorld() : glm::mat4(1.0f);
        // The sign tells whether the transform mirrors: scale (-1, 1, 1) gives a negative
        // determinant, while mirroring two axes gives a positive one.
        const float det = glm::determinant(glm::mat3(m_placement.toWorld));
        m_placement.toLocal = glm::inverse(m_placement.toWorld);
        m_placement.mirrored = det < 0.0f;
        // A transform scaled to nothing in some axis has no inside to hit.
        m_placement.usable = det != 0.0f && std::isfinite(det) && Finite(m_placement.toLocal);
        // Forces the sphere to be rebuilt below, as it depends on the matrix that just changed.
        m_placement.shapeStamp = ~uint64_t{0};
    }
    const uint64_t stamp = CurrentShapeStamp();
    if (stamp != m_placement.shapeStamp) {
        const host::Bounds world = LocalBounds().Transformed(m_placement.toWorld);
        m_placement.sphereCentre = world.center;
        // Extents are half sizes, so their length reaches the corners: (1, 2, 2) gives radius 3.
        m_placement.sphereRadius = glm::length(world.extents);
        m_placement.shapeStamp = stamp;
    }
    return m_placement;
}

// Expects a unit direction, which makes along a distance. The squared gap between ray line and
// centre is then the squared length of toCentre minus along squared.
bool Collider::Reaches(const Placement& place, const Ray& ray, float maxDistance) {
    const glm::vec3 toCentre = place.sphereCentre - ray.origin;
    const float along = glm::dot(toCentre, ray.direction);
    // A little slack, so that rounding never turns away a shape the ray grazes.
    const float radius = place.sphereRadius * 1.0001f + 1e-5f;
    if (along < -radius || along - radius > maxDistance) return false;
    return glm::dot(toCentre, toCentre) - along * along <= radius * radius;
}

host::Bounds Collider::Bounds() const {
    return LocalBounds().Transformed(CurrentPlacement().toWorld);
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    // The negated comparison rejects a NaN distance as well as a negative one, and infinity
    // passes. Cast does not repeat these checks.
    if (!ray.Valid() || !(maxDistance >= 0.0f) || !Queryable()) return false;
    return Cast(ray, maxDistance, hit);
}

bool Collider::Cast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    const Placement& place = CurrentPlacement();
    if (!place.usable || !Reaches(place, ray, maxDistance)) return false;
    const glm::mat3 linear(place.toLocal);
    // The local direction is deliberately not normalized, so t means the same on both rays. Under
    // a uniform scale of 2 the local direction and the local distance both halve, and t stays put.
    const LocalRay local{glm::vec3(place.toLocal * glm::vec4(ray.origin, 1.0f)), linear * ray.direction};
    if (!Finite(local.origin) || !Finite(local.direction)) return false;
    LocalHit found;
    if (!CastLocal(local, maxDistance, place.mirrored, found)) return false;
    // Reached only on a hit, so a miss leaves the caller's hit untouched.
    hit = RaycastHit{};
    hit.collider =
        std::static_pointer_cast<Collider>(std::const_pointer_cast<Component>(weak_from_this().lock()));
    hit.distance = found.t;
    hit.point = ray.GetPoint(found.t);
    // Normals turn with the inverse transpose, which keeps them upright on
    // the surface under non-uniform scale.
    glm::vec3 normal = glm::transpose(linear) * found.normal;
    const float length = glm::length(normal);
    // Shapes may return normals of any length; a zero one is kept as it is to avoid dividing by
    // zero.
    hit.normal = length > 0.0f ? normal / length : normal;
    hit.triangleIndex = found.triangle;
    hit.barycentricCoordinate = found.barycentric;
    FillSurface(found, hit);
    return true;
}

// Called last in Cast, when the other hit fields are already set; this base version adds nothing.
void Collider::FillSurface(const LocalHit&, RaycastHit&) const {}

std::shared_ptr<Rigidbody> Collider::AttachedRigidbody() const {
    return GetComponent<Rigidbody>();
}

void Collider::ReadFields(const nlohmann::json& fields, FieldContext& context) {
    Component::ReadFields(fields, context);
    isTrigger = shapefields::Bool(fields, "isTrigger", isTrigger);
}

nlohmann::json Collider::WriteFields() const {
    return {{"isTrigger", isTrigger}};
}

}  // namespace host
