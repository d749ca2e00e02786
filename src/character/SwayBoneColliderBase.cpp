/*
 * Gives colliders neutral answers for the queries they do not override: positions stay untouched,
 * tests report no hit and deltas are zero. It also runs the placement cache that subclasses fill
 * through `CachePlacement` and read after `Place`.
 */
#include "character/SwayBoneColliderBase.h"

#include "character/RigFields.h"
#include "platform/physics/ShapeFields.h"

namespace LMPhysics {

void SwayBoneColliderBase::Collide(glm::vec3&, float) {}
void SwayBoneColliderBase::CollideInDir(glm::vec3&, const glm::vec3&, float) {}

bool SwayBoneColliderBase::CollideEdge(glm::vec3&, glm::vec3&, float, glm::vec3& delta) {
    // Written even without a hit, so a caller that applies the delta does not pick up a stale
    // value.
    delta = glm::vec3(0.0f);
    return false;
}

bool SwayBoneColliderBase::CollideEdge(glm::vec3&, glm::vec3&, const glm::vec3&, float, glm::vec3& delta) {
    delta = glm::vec3(0.0f);
    return false;
}

void SwayBoneColliderBase::DrawCollider() {}

bool SwayBoneColliderBase::IntersectTriangle(const glm::vec3&, const glm::vec3&, const glm::vec3&) {
    return false;
}

void SwayBoneColliderBase::SeparateTriangle(glm::vec3&, glm::vec3&, glm::vec3&, glm::vec3& delta) {
    delta = glm::vec3(0.0f);
}

void SwayBoneColliderBase::UpdateCollider() {}

std::vector<std::shared_ptr<BVTNode>> SwayBoneColliderBase::CollideBVT(const BVT&) {
    return {};
}

void SwayBoneColliderBase::BeginStep() {
    m_placementPinned = false;
    // The pin is set only after this fill, so queries up to `EndStep` reuse the placement and miss
    // later transform changes.
    CachePlacement();
    m_placementPinned = true;
}

glm::vec3 SwayBoneColliderBase::LocalAxis() const {
    glm::vec3 axis(0.0f);
    // The enum values double as component indexes: `Z` is 2 and gives (0, 0, 1).
    axis[static_cast<int>(m_Direction)] = 1.0f;
    return axis;
}

void SwayBoneColliderBase::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    m_Direction = rigfields::EnumField(fields, "m_Direction", m_Direction, 2);
    m_Center = host::shapefields::Vec3(fields, "m_Center", m_Center);
    m_Bound = rigfields::EnumField(fields, "m_Bound", m_Bound, 1);
}

}  // namespace LMPhysics
