#pragma once
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "character/BVT.h"
#include "character/BVTNode.h"
#include "platform/host/Component.h"
#include "platform/host/DebugDraw.h"

namespace LMPhysics {

// Base of the colliders that keep bone-chain particles, cloth triangles and
// cloth edges out of the character's body. Every collision is a virtual
// operation so a chain or cloth holds a plain list of colliders.
class SwayBoneColliderBase : public host::Component, public host::DebugDrawTarget {
public:
    enum class Direction { X = 0, Y = 1, Z = 2 };
    enum class Bound { Outside = 0, Inside = 1 };

    Direction m_Direction = Direction::Y;
    glm::vec3 m_Center{0.0f};
    Bound m_Bound = Bound::Outside;

    virtual void Collide(glm::vec3& particlePosition, float particleRadius);
    virtual void CollideInDir(glm::vec3& particlePosition, const glm::vec3& collideDir, float particleRadius);
    virtual bool CollideEdge(glm::vec3& particlePosition1, glm::vec3& particlePosition2, float particleRadius,
                             glm::vec3& delta);
    virtual bool CollideEdge(glm::vec3& particlePosition1, glm::vec3& particlePosition2, const glm::vec3& dir,
                             float particleRadius, glm::vec3& delta);
    virtual void DrawCollider();
    virtual bool IntersectTriangle(const glm::vec3& v1, const glm::vec3& v2, const glm::vec3& v3);
    virtual void SeparateTriangle(glm::vec3& v1, glm::vec3& v2, glm::vec3& v3, glm::vec3& delta);
    virtual void UpdateCollider();
    virtual std::vector<std::shared_ptr<BVTNode>> CollideBVT(const BVT& tree);

    // A chain pins the collider's world placement for the particles of one
    // step, so each particle query is arithmetic only; outside a pinned step
    // every query reads the placement afresh.
    void BeginStep();
    void EndStep() { m_placementPinned = false; }

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    void OnDrawDebug() override { DrawCollider(); }

protected:
    // Fills the subclass's cached placement from the transforms.
    virtual void CachePlacement() {}
    // Refreshes the placement unless a step has pinned it.
    void Place() {
        if (!m_placementPinned) CachePlacement();
    }
    // The collider's axis `m_Direction` in its own space.
    glm::vec3 LocalAxis() const;

private:
    bool m_placementPinned = false;
};

}  // namespace LMPhysics
