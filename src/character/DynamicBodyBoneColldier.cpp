/*
 * Pushes particles, cloth edges and triangles out of a tapered piece stretched between two bones.
 * Particle calls refresh the placement themselves and work from the cached end points. Triangle,
 * edge and tree queries read `mCone` instead, so UpdateCollider has to run after the bones move
 * and before those queries. Without a live child bone, particles are left alone and `mCone` keeps
 * its last shape.
 */
#include "character/DynamicBodyBoneColldier.h"

#include <algorithm>
#include <cmath>

#include "character/Capsule.h"
#include "character/GJK.h"
#include "character/ParticlePush.h"
#include "character/RigFields.h"
#include "character/ccdSeparateInvoke.h"
#include "platform/host/JsonFields.h"
#include "platform/physics/ShapeFields.h"

namespace LMPhysics {

// With no child the old points and scale stay cached, so callers must test m_hasChild before using
// them. The x scale of the collider's own bone serves both radii.
void DynamicBodyBoneColldier::CachePlacement() {
    m_hasChild = HasChild();
    if (!m_hasChild) return;
    const host::Transform& own = transform();
    m_p0 = ChildTransform->transform().TransformPoint(EndVector);
    m_p1 = own.TransformPoint(m_Center);
    // Not made absolute: a mirrored parent turns the radii negative.
    m_scale = own.LossyScale().x;
}

// `at.t` runs from 0 at the child end to `at.l` at the own end, and `at.offset` points from the
// axis to the particle. Beyond either end the piece acts as a sphere, where `q` widens the radius
// and `collideDir` plays no part.
void DynamicBodyBoneColldier::Push(glm::vec3& p, float q, float begin, float end,
                                   const glm::vec3* collideDir) const {
    const bool inside = m_Bound == Bound::Inside;
    particlepush::SegmentPlace at = particlepush::PlaceOnSegment(p, m_p0, m_p1);
    if (at.t <= 0.0f || at.t >= at.l) {
        const glm::vec3& c = at.t <= 0.0f ? m_p0 : m_p1;
        float r = (at.t <= 0.0f ? end : begin) + q;
        inside ? particlepush::IntoSphere(p, c, r) : particlepush::OutOfSphere(p, c, r);
        return;
    }
    if (at.l <= 0.0f) return;
    float u = at.t / at.l;
    // The radius is blended along the axis: with end 0.2, begin 0.4 and u = 0.25 it is 0.2 + 0.2 *
    // 0.25 = 0.25.
    float r = end + (begin - end) * (inside ? u : std::clamp(u, 0.0f, 1.0f));
    float len2 = glm::dot(at.offset, at.offset);
    if (inside) {
        if (len2 > r * r) particlepush::ToDistance(p, at.offset, len2, r);
        return;
    }
    // A particle exactly on the axis has no direction to be pushed in and stays put; this also
    // keeps the division by `len` below from dividing by zero.
    if (!(len2 > 0.0f && len2 < r * r)) return;
    if (!collideDir || glm::dot(*collideDir, at.offset) > 0.0f) {
        particlepush::ToDistance(p, at.offset, len2, r);
    } else {
        float len = std::sqrt(len2);
        // Carries the particle through the axis to the surface opposite: with r = 0.5 and len =
        // 0.2 the factor is 3.5, a move of 0.7 that ends 0.5 beyond the axis.
        p -= at.offset * ((r + len) / len);
    }
}

void DynamicBodyBoneColldier::Collide(glm::vec3& particlePosition, float particleRadius) {
    Place();
    if (!m_hasChild) return;
    Push(particlePosition, particleRadius, m_BeginRadius * m_scale, m_EndRadius * m_scale, nullptr);
}

void DynamicBodyBoneColldier::CollideInDir(glm::vec3& particlePosition, const glm::vec3& collideDir,
                                           float particleRadius) {
    if (m_Bound != Bound::Outside) return;
    Place();
    if (!m_hasChild) return;
    Push(particlePosition, particleRadius, m_BeginRadius, m_EndRadius, &collideDir);
}

void DynamicBodyBoneColldier::UpdateCollider() {
    Place();
    if (!m_hasChild) return;
    const float s = m_scale;
    // The top is always the end whose unscaled radius is the smaller.
    glm::vec3 top = m_p0, bottom = m_p1;
    float topRadius = s * m_EndRadius, bottomRadius = s * m_BeginRadius;
    // Unscaled radii are compared so that a negative scale cannot flip the choice. With begin 0.2,
    // end 0.5 and scale 2, the own end becomes the top with radius 0.4 and the child end the
    // bottom with 1.0.
    if (m_BeginRadius < m_EndRadius) {
        std::swap(top, bottom);
        topRadius = s * m_BeginRadius;
        bottomRadius = s * m_EndRadius;
    }
    if (mCone)
        mCone->UpdatePos(top, topRadius, bottom, bottomRadius);
    else
        mCone.emplace(top, topRadius, bottom, bottomRadius);
}

void DynamicBodyBoneColldier::SeparateTriangle(glm::vec3& v1, glm::vec3& v2, glm::vec3& v3,
                                               glm::vec3& delta) {
    delta = glm::vec3(0.0f);
    if (!mCone) return;
    // Starting at -1 makes a result that was not filled in count as failure.
    int code = -1;
    delta = ccdSeparateInvoke::GetConecapTriSepVector(
        mCone->bottomPoint, mCone->bottomRadius, mCone->topPoint, mCone->topRadius, v1, v2, v3, code, 15);
    // Only code 0 moves the triangle, and all corners get the same shift, so its shape is kept. On
    // another code `delta` still holds what the call returned.
    if (code != 0) return;
    v1 += delta;
    v2 += delta;
    v3 += delta;
}

bool DynamicBodyBoneColldier::CollideEdge(glm::vec3& particlePosition1, glm::vec3& particlePosition2, float,
                                          glm::vec3& delta) {
    delta = glm::vec3(0.0f);
    if (!mCone) return false;
    int code = -1;
    delta = ccdSeparateInvoke::Instance().GetConecapLineSegSepVector(
        mCone->bottomPoint, mCone->bottomRadius, mCone->topPoint, mCone->topRadius, particlePosition1,
        particlePosition2, code, 20);
    // Unlike in SeparateTriangle, `delta` is not added to the points here; the caller should use
    // it only when this returns true.
    return code == 0;
}

bool DynamicBodyBoneColldier::CollideEdge(glm::vec3& particlePosition1, glm::vec3& particlePosition2,
                                          const glm::vec3&, float, glm::vec3& delta) {
    delta = glm::vec3(0.0f);
    if (!mCone) return false;
    int code = -1;
    delta = ccdSeparateInvoke::GetConecapLineSegmentSepVector(mCone->bottomPoint, mCone->bottomRadius,
                                                              mCone->topPoint, mCone->topRadius,
                                                              particlePosition1, particlePosition2, code, 20);
    return code == 0;
}

bool DynamicBodyBoneColldier::IntersectTriangle(const glm::vec3& v1, const glm::vec3& v2,
                                                const glm::vec3& v3) {
    if (!mCone) return false;
    // Both shapes are static and shared by all colliders, so they are refilled before each test
    // and calls must not overlap across threads.
    tri.Init(v1, v2, v3);
    collideConeCap.Init(mCone->bottomPoint, mCone->bottomRadius, mCone->topPoint, mCone->topRadius);
    return GJK::GJKIntersect(tri, collideConeCap);
}

std::vector<std::shared_ptr<BVTNode>> DynamicBodyBoneColldier::CollideBVT(const BVT& tree) {
    if (!mCone || !tree.root) return {};
    // The wider bottom radius is used for the whole length, so the capsule encloses the taper and
    // the leaves found are candidates rather than exact hits.
    return tree.GetIntersectLeafNodes(Capsule(mCone->bottomPoint, mCone->topPoint, mCone->bottomRadius));
}

bool DynamicBodyBoneColldier::SphereEdgeIntersect(const glm::vec3& p0, const glm::vec3& p1,
                                                  const glm::vec3& c, float R, float q) {
    particlepush::SegmentPlace at = particlepush::PlaceOnSegment(c, p0, p1);
    glm::vec3 d = at.offset;
    float limit = R;
    // With R = 0.5 and q = 0.1, a centre 0.55 from an end point counts as touching, but one 0.55
    // beside the segment does not.
    if (at.t <= 0.0f || at.t >= at.l) {
        d = c - (at.t <= 0.0f ? p0 : p1);
        limit = R + q;
    }
    float len2 = glm::dot(d, d);
    return len2 > 0.0f && len2 < limit * limit;
}

bool DynamicBodyBoneColldier::TopAndBottomHalfSphereIntersectEdge(const glm::vec3& p0, const glm::vec3& p1,
                                                                  float q) const {
    if (!mCone) return false;
    return SphereEdgeIntersect(p0, p1, mCone->topPoint, mCone->topRadius, q) ||
           SphereEdgeIntersect(p0, p1, mCone->bottomPoint, mCone->bottomRadius, q);
}

void DynamicBodyBoneColldier::OnDrawDebug() {
    DrawCollider();
    if (mCone) mCone->DrawCollideInfo();
}

void DynamicBodyBoneColldier::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    SwayBoneColliderBase::ReadFields(fields, context);
    EndVector = host::shapefields::Vec3(fields, "EndVector", EndVector);
    ChildTransform = rigfields::ObjectRef(fields, "ChildTransform", context, ChildTransform);
    m_BeginRadius = host::FloatField(fields, "m_BeginRadius", m_BeginRadius);
    m_EndRadius = host::FloatField(fields, "m_EndRadius", m_EndRadius);
}

}  // namespace LMPhysics
