#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/graphics/Bounds.h"
#include "platform/graphics/Ray.h"
#include "platform/host/Component.h"
#include "platform/physics/RaycastHit.h"

namespace host {

class Rigidbody;

// Base of the shapes that rays can hit. A collider belongs to its object's
// layer and is seen by queries while it is enabled on an active, living
// object; a trigger is hit like any other collider. Shapes are given in the
// object's local space and read through its world transform, scale included.
// Template field: "isTrigger".
class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool isTrigger = false;

    // The box the collider covers, in world space.
    host::Bounds Bounds() const;
    // This collider alone: the nearest hit within maxDistance, while it is
    // enabled on an active object (whatever its layer). A ray that
    // starts inside a box, sphere or capsule does not hit it; a ray that is
    // not a ray (zero or non-finite direction, non-finite origin) and a
    // negative or NaN distance hit nothing.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;
    // The rigid body on the same object, if any.
    std::shared_ptr<Rigidbody> AttachedRigidbody() const;

    // Whether queries see it now.
    bool Queryable() const { return IsActiveAndEnabled() && Object() && !Object()->IsDestroyed(); }

    void ReadFields(const nlohmann::json& fields, FieldContext& context) override;
    nlohmann::json WriteFields() const override;

protected:
    // A ray in the collider's local space: p(t) = origin + t * direction,
    // where t is the world distance (the direction is not of unit length
    // once scale is in play).
    struct LocalRay {
        glm::vec3 origin;
        glm::vec3 direction;
    };
    struct LocalHit {
        float t = 0;
        glm::vec3 normal{0.0f};  // local; turned into world space by the caller
        int triangle = -1;
        glm::vec3 barycentric{0.0f};
    };
    // The nearest hit with t in [0, maxT]. `mirrored`: the object's world
    // transform turns space inside out (negative determinant).
    virtual bool CastLocal(const LocalRay& ray, float maxT, bool mirrored, LocalHit& hit) const = 0;
    // The shape's box in local space.
    virtual host::Bounds LocalBounds() const = 0;
    // Fills the surface fields of a hit (texture coordinates) after CastLocal.
    virtual void FillSurface(const LocalHit& local, RaycastHit& hit) const;
    // Changes whenever LocalBounds would answer otherwise; the setters of a
    // shape call ShapeChanged.
    virtual uint64_t ShapeStamp() const { return m_shapeStamp; }
    void ShapeChanged() { ++m_shapeStamp; }
    // For a shape whose ShapeStamp is its own (a mesh's version) rather
    // than the count of ShapeChanged calls.
    void StampFromShape() { m_stampFromShape = true; }

private:
    friend class Physics;
    // Raycast without the checks of the ray and the distance, which the
    // scene queries make once for all colliders.
    bool Cast(const Ray& ray, float maxDistance, RaycastHit& hit) const;
    // Every collider made and not yet freed, in creation order (null: freed).
    static std::vector<Collider*>& Registry();
    static void Compact();

    // What a query reads first stands first, so that turning a collider
    // away touches as little memory as it can.
    struct Placement {
        // A world sphere around the shape: most colliders a ray passes far
        // from are turned away by it before their own test.
        glm::vec3 sphereCentre{0.0f};
        float sphereRadius = 0;
        uint64_t shapeStamp = ~uint64_t{0};
        bool mirrored = false;
        bool usable = true;  // false for a transform that cannot be inverted
        glm::mat4 toWorld{1.0f};
        glm::mat4 toLocal{1.0f};
    };
    // One link of the object's parent chain as it was when the placement was
    // computed; the placement is reused while every link still matches.
    struct Link {
        const SceneObject* object;
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
    };
    const Placement& CurrentPlacement() const;
    bool PlacementCurrent() const;
    static bool Matches(const Link& link, const SceneObject* node);
    uint64_t CurrentShapeStamp() const { return m_stampFromShape ? ShapeStamp() : m_shapeStamp; }

    static bool Reaches(const Placement& place, const Ray& ray, float maxDistance);

    size_t m_slot = 0;
    uint64_t m_shapeStamp = 0;
    bool m_stampFromShape = false;
    // The object itself, then its parents upwards.
    mutable Link m_self{};
    mutable Placement m_placement;
    mutable std::vector<Link> m_ancestors;
};

}  // namespace host
