/*
 * Exposes rays, hits, colliders, the rigid body and the scene queries to Lua as the module "host".
 * Queries take a shared ray and fill a RaycastHit on the stack; Found and Shared then move the
 * results into shared objects that scripts can keep. A nil ray is answered here as a miss and is
 * never dereferenced, while the other checks of rays and distances are left to Physics and
 * Collider.
 */
#include "platform/physics/PhysicsBindings.h"

#include <memory>
#include <tuple>
#include <vector>

#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace host {

namespace {

using RayPtr = std::shared_ptr<Ray>;
using HitPtr = std::shared_ptr<RaycastHit>;
using TransformPtr = std::shared_ptr<Transform>;

// The scripts read a hit the way they read a found object: nil for none.
std::tuple<bool, HitPtr> Found(bool found, RaycastHit& hit) {
    // The hit is moved out only on success, which leaves the caller's local one emptied; on a miss
    // nothing is allocated and the second value is null.
    return {found, found ? std::make_shared<RaycastHit>(std::move(hit)) : nullptr};
}

// Each hit gets its own shared object, in the order given, so the nearest-first order of
// RaycastAll carries over to the script's list.
std::vector<HitPtr> Shared(std::vector<RaycastHit> hits) {
    std::vector<HitPtr> out;
    out.reserve(hits.size());
    for (auto& hit : hits) out.push_back(std::make_shared<RaycastHit>(std::move(hit)));
    return out;
}

void BindRaysAndHits(luab::Module& module) {
    // A new direction goes through the Ray constructor, just as in a freshly made ray, so both
    // ways of setting it are treated alike; the origin is written in place.
    module.Class<Ray>("Ray")
        .Constructor(
            [](glm::vec3 origin, glm::vec3 direction) { return std::make_shared<Ray>(origin, direction); })
        .Property("origin", &Ray::origin)
        .Property(
            "direction", [](const Ray& r) { return r.direction; },
            [](Ray& r, glm::vec3 d) { r = Ray(r.origin, d); })
        .Method("GetPoint", [](const Ray& r, float distance) { return r.GetPoint(distance); });

    using H = RaycastHit;
    // Every property has a getter alone, so scripts can read a hit but not alter it. The values
    // are those of the moment of the cast and do not follow the object afterwards.
    module.Class<RaycastHit>("RaycastHit")
        .Property("collider", [](const H& h) { return h.collider; })
        .Property("transform",
                  [](const H& h) {
                      auto object = h.Object();
                      // The transform is held inside its object, so this pointer shares the
                      // object's ownership while pointing at the transform: a script that keeps
                      // only the transform still keeps the object's memory alive.
                      return object ? TransformPtr(object, &object->transform()) : nullptr;
                  })
        .Property("point", [](const H& h) { return h.point; })
        .Property("normal", [](const H& h) { return h.normal; })
        .Property("distance", [](const H& h) { return h.distance; })
        .Property("triangleIndex", [](const H& h) { return h.triangleIndex; })
        .Property("barycentricCoordinate", [](const H& h) { return h.barycentricCoordinate; })
        .Property("textureCoord", [](const H& h) { return h.textureCoord; })
        .Property("textureCoord2", [](const H& h) { return h.textureCoord2; })
        .Property("lightmapCoord", [](const H& h) { return h.lightmapCoord; });
}

void BindColliders(luab::Module& module) {
    module.Class<Collider, Component>("Collider")
        .Property("isTrigger", &Collider::isTrigger)
        .Property("attachedRigidbody", [](const Collider& c) { return c.AttachedRigidbody(); })
        .Method("Raycast", [](const Collider& c, RayPtr ray, float maxDistance) {
            RaycastHit hit;
            // The test of the ray comes first, so a nil ray gives false and nil without a cast.
            // Unlike the scene queries, this method has no default distance and takes no layer
            // mask.
            return Found(ray && c.Raycast(*ray, hit, maxDistance), hit);
        });
    module.Class<BoxCollider, Collider>("BoxCollider")
        .Property(
            "center", [](const BoxCollider& c) { return c.Center(); },
            [](BoxCollider& c, glm::vec3 v) { c.SetCenter(v); })
        .Property(
            "size", [](const BoxCollider& c) { return c.Size(); },
            [](BoxCollider& c, glm::vec3 v) { c.SetSize(v); });
    // Centre and radius go through their setters, not straight to fields, because the setters also
    // call ShapeChanged, which changes the shape's stamp. A negative or non-finite radius throws
    // out of SetRadius and the old one stays.
    module.Class<SphereCollider, Collider>("SphereCollider")
        .Property(
            "center", [](const SphereCollider& c) { return c.Center(); },
            [](SphereCollider& c, glm::vec3 v) { c.SetCenter(v); })
        .Property("radius", &SphereCollider::Radius, &SphereCollider::SetRadius);
    module.Class<CapsuleCollider, Collider>("CapsuleCollider")
        .Property(
            "center", [](const CapsuleCollider& c) { return c.Center(); },
            [](CapsuleCollider& c, glm::vec3 v) { c.SetCenter(v); })
        .Property("radius", &CapsuleCollider::Radius, &CapsuleCollider::SetRadius)
        .Property("height", &CapsuleCollider::Height, &CapsuleCollider::SetHeight)
        .Property("direction", &CapsuleCollider::Direction, &CapsuleCollider::SetDirection);
    // Assigning a mesh only swaps the pointer; the search tree is rebuilt when it is next asked
    // for.
    module.Class<MeshCollider, Collider>("MeshCollider")
        .Property(
            "sharedMesh", [](const MeshCollider& c) { return c.SharedMesh(); },
            [](MeshCollider& c, std::shared_ptr<Mesh> m) { c.SetSharedMesh(std::move(m)); });
    // Position is read and written through the object's transform, so a script that sets it moves
    // the object at once.
    module.Class<Rigidbody, Component>("Rigidbody")
        .Property("isKinematic", &Rigidbody::isKinematic)
        .Property("position", &Rigidbody::Position, &Rigidbody::SetPosition);
}

void BindQueries(luab::Module& module) {
    // The defaults fill the last two parameters: without them a query has unlimited reach and sees
    // every layer. A mask of 5 has bits 0 and 2 set and so sees layers 0 and 2 only.
    module.StaticClass("Physics")
        .StaticMethod(
            "Raycast",
            [](RayPtr ray, float maxDistance, int layerMask) {
                RaycastHit hit;
                return Found(ray && Physics::Raycast(*ray, hit, maxDistance, layerMask), hit);
            },
            luab::WithDefaults(Physics::Unlimited, Physics::AllLayers))
        .StaticMethod(
            "RaycastAll",
            [](RayPtr ray, float maxDistance, int layerMask) {
                // A nil ray gives an empty list, the same answer as a ray that meets nothing, so
                // scripts can loop over the result without a check.
                return ray ? Shared(Physics::RaycastAll(*ray, maxDistance, layerMask))
                           : std::vector<HitPtr>{};
            },
            luab::WithDefaults(Physics::Unlimited, Physics::AllLayers))
        .StaticMethod(
            "RaycastAll",
            [](glm::vec3 origin, glm::vec3 direction, float maxDistance, int layerMask) {
                // There is no ray pointer to test in this form; a zero direction makes an invalid
                // ray, which finds nothing and also ends in an empty list.
                return Shared(Physics::RaycastAll(origin, direction, maxDistance, layerMask));
            },
            luab::WithDefaults(Physics::Unlimited, Physics::AllLayers));
}

}  // namespace

void RegisterPhysicsBindings(luab::State& state) {
    luab::Module module(state, "host");
    BindRaysAndHits(module);
    BindColliders(module);
    BindQueries(module);
}

}  // namespace host
