#pragma once
#include <ccd/ccd.h>

#include <memory>
#include <optional>
#include <vector>

#include "character/ConeCapsule.h"
#include "character/LMHalfCone.h"
#include "character/SwayBoneColliderBase.h"
#include "character/Triangle.h"

namespace LMPhysics {

// A tapered body piece between the collider's own bone (radius
// `m_BeginRadius` at `m_Center`) and a child bone (radius `m_EndRadius` at
// `EndVector` in the child's space). Besides pushing particles out it
// separates whole cloth triangles and edges through the current piece
// `mCone`, which `UpdateCollider` keeps up with the bones.
class DynamicBodyBoneColldier : public SwayBoneColliderBase {
public:
    glm::vec3 EndVector{0.0f};
    std::shared_ptr<host::SceneObject> ChildTransform;
    float m_BeginRadius = 0.5f;
    float m_EndRadius = 0.5f;
    std::vector<glm::vec3> tris;
    std::vector<glm::vec3> tris2;
    std::vector<glm::vec3> collidePoint1s;
    std::vector<glm::vec3> collidePoint2s;
    // Made by the first UpdateCollider; until then nothing separates.
    std::optional<LMHalfCone> mCone;

    void Collide(glm::vec3& particlePosition, float particleRadius) override;
    void CollideInDir(glm::vec3& particlePosition, const glm::vec3& collideDir,
                      float particleRadius) override;
    bool CollideEdge(glm::vec3& particlePosition1, glm::vec3& particlePosition2, float particleRadius,
                     glm::vec3& delta) override;
    bool CollideEdge(glm::vec3& particlePosition1, glm::vec3& particlePosition2, const glm::vec3& dir,
                     float particleRadius, glm::vec3& delta) override;
    bool IntersectTriangle(const glm::vec3& v1, const glm::vec3& v2, const glm::vec3& v3) override;
    void SeparateTriangle(glm::vec3& v1, glm::vec3& v2, glm::vec3& v3, glm::vec3& delta) override;
    void UpdateCollider() override;
    std::vector<std::shared_ptr<BVTNode>> CollideBVT(const BVT& tree) override;

    // Whether the segment p0-p1 touches the sphere (c, R): beside an end the
    // limit is R + q, beside the segment R alone; touching needs a distance
    // above 0.
    static bool SphereEdgeIntersect(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& c, float R,
                                    float q);
    // The same against the spheres at the current piece's top and bottom.
    bool TopAndBottomHalfSphereIntersectEdge(const glm::vec3& p0, const glm::vec3& p1, float q) const;

    void OnDrawDebug() override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;

    static inline ConeCapsule collideConeCap;
    static inline Triangle tri;

protected:
    void CachePlacement() override;

private:
    bool HasChild() const { return ChildTransform && !ChildTransform->IsDestroyed(); }
    // The tapered push with radii `begin` at P1 and `end` at P0; `collideDir`
    // set sends a side contact through the axis when it points away.
    void Push(glm::vec3& p, float q, float begin, float end, const glm::vec3* collideDir) const;

    bool m_hasChild = false;
    glm::vec3 m_p0{0.0f};  // child end
    glm::vec3 m_p1{0.0f};  // own end
    float m_scale = 1.0f;
};

}  // namespace LMPhysics
