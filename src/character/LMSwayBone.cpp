/*
 * Simulates a cloth made of bone chains laid side by side, on top of the particles that SwayBone
 * keeps. Setup walks the chains in m_ChainRoot and derives links, edges and triangles, which refer
 * to particles by pointer or by index and so must be rebuilt whenever m_Particles is.
 * UpdateParticles2 runs one step: shape, links, collisions, then lengths. The collision passes
 * share sumPos and sumCnt, which gather pushes per particle so that they can be applied together
 * after the colliders have been visited. The methods after the frame section serve callers that
 * collide single particles, save collider names or copy settings.
 */
#include "character/LMSwayBone.h"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include <glm/geometric.hpp>

#include "character/AABB.h"
#include "character/RigFields.h"
#include "character/RigVector.h"
#include "character/ccdSeparateInvoke.h"
#include "framework/Util.h"
#include "platform/host/JsonFields.h"
#include "platform/physics/ShapeFields.h"

namespace LMPhysics {

namespace {

// As a threshold on squared lengths this rejects little more than an exact zero.
constexpr float kSmallestFloat = std::numeric_limits<float>::denorm_min();

bool Live(const std::shared_ptr<host::SceneObject>& object) {
    return object && !object->IsDestroyed();
}

// The passes of UpdateParticles2 use this test, so a disabled collider has no effect there.
// CollideParticleTriangle, CollideParticleEdge and CollideParticleEdges skip just the null and
// destroyed ones.
bool LiveCollider(const std::shared_ptr<SwayBoneColliderBase>& c) {
    return c && !c->IsDestroyed() && c->Enabled();
}

// A chain follows first children, so side branches get no links or triangles. SetupEdge, in
// contrast, visits all children.
host::SceneObject* FirstChild(host::SceneObject* node) {
    const auto& children = node->transform().Children();
    return children.empty() ? nullptr : children.front().get();
}

bool HasChild(host::SceneObject* node) {
    return node && FirstChild(node) != nullptr;
}

// The bone's name followed by those of all its ancestors, nearest first.
std::string BonePath(host::SceneObject* bone) {
    std::string path;
    for (host::SceneObject* at = bone; at; at = at->transform().Parent()) path += at->Name();
    return path;
}

// The pushes of one pass capped at `limit`: a longer push moves by the cap
// along its direction.
glm::vec3 Capped(const glm::vec3& push, float limit) {
    return glm::dot(push, push) > limit * limit ? unit(push) * limit : push;
}

// A missing key keeps the fallback, while an explicit null gives an empty list. Anything but an
// array of strings is reported through ThrowFieldError.
std::vector<std::string> StringList(const nlohmann::json& fields, const char* key,
                                    std::vector<std::string> fallback) {
    auto it = fields.find(key);
    if (it == fields.end()) return fallback;
    std::vector<std::string> out;
    if (it->is_null()) return out;
    if (!it->is_array()) host::ThrowFieldError(key, *it, "an array of names");
    for (const auto& name : *it) {
        if (!name.is_string()) host::ThrowFieldError(key, name, "a name");
        out.push_back(name.get<std::string>());
    }
    return out;
}

}  // namespace

// ------------------------------------------------------------------ setup

void LMSwayBone::OnStart() {
    collideDelta = 0.1f;
    // The cloth setup looks bones up among the particles, so these must exist first.
    SetupParticles();
    SetupCloth();
    // Cached for ApplyForce; a timestep of 0.02 gives 0.0004.
    tssq = timestep * timestep;
}

// Before the start there is no cloth to refresh, as OnStart runs the same setup.
void LMSwayBone::OnValidate() {
    SwayBone::OnValidate();
    // The particles were made again: links and triangles must follow them.
    if (Started()) SetupCloth();
}

// Each of the three clears its own table first, so the whole can be run again. Links come before
// triangles because the link setup logs a broken chain, and the triangle setup relies on that
// report.
void LMSwayBone::SetupCloth() {
    SetupEdge();
    SetupSpringEdges();
    SetupTriangles();
}

// A linear search that answers -1 for an unknown bone. CollideBoneMeshs calls it for each bone it
// visits on each step, so its cost grows with both counts.
int LMSwayBone::FindParticle(const host::SceneObject* trans) const {
    if (!trans) return -1;  // end particles have no bone of their own
    for (size_t i = 0; i < m_Particles.size(); ++i)
        if (m_Particles[i].m_Transform.get() == trans) return static_cast<int>(i);
    return -1;
}

void LMSwayBone::SetupEdge() {
    m_EdgePoints.clear();
    for (const auto& root : m_LineColliderRoot)
        if (Live(root)) BFSSetupEdge(root.get());
}

// Writes flat index pairs, parent then child, going down into each child before its next sibling.
// A bone without a particle is stored as -1, which keeps the pairs aligned; CollideParticleEdge
// checks both ends before using them.
void LMSwayBone::BFSSetupEdge(host::SceneObject* node) {
    const int from = FindParticle(node);
    for (const auto& child : node->transform().Children()) {
        m_EdgePoints.push_back(from);
        m_EdgePoints.push_back(FindParticle(child.get()));
        BFSSetupEdge(child.get());
    }
}

void LMSwayBone::SetupSpringEdges() {
    m_Links.clear();
    const size_t chains = m_ChainRoot.size();
    for (size_t i = 0; i < chains; ++i) {
        host::SceneObject* a = m_ChainRoot[i].get();
        // The modulo closes the ring: with four chains the pairs are 0-1, 1-2, 2-3 and 3-0. A
        // single chain is paired with itself, and its links have no rest length to act on.
        host::SceneObject* b = m_ChainRoot[(i + 1) % chains].get();
        // Both bones need a child, so the walk ends at the shorter chain and the last bone of a
        // chain starts no link.
        while (HasChild(a) && HasChild(b)) {
            const int ia = FindParticle(a);
            if (ia < 0) {
                SetEnabled(false);
                FrameWork::Util::LogFirebaseException("LMSwayBone Error: " + BonePath(a));
                break;
            }
            Particle& pa = m_Particles[static_cast<size_t>(ia)];
            if (const int ib = FindParticle(b); ib >= 0) {
                Particle& pb = m_Particles[static_cast<size_t>(ib)];
                // Neighbour, child and link pointers go straight into m_Particles. Anything that
                // makes that vector reallocate leaves them dangling until the setup has run again.
                pa.neighbour = &pb;
                // The link measures its rest length from the positions at this moment and takes
                // its own copy of the stiffness. A later change to m_Stiffness reaches it when the
                // links are next rebuilt.
                m_Links.emplace_back(&pa, &pb, m_Stiffness);
            }
            host::SceneObject* ca = FirstChild(a);
            if (const int ic = FindParticle(ca); ic >= 0) {
                pa.child = &m_Particles[static_cast<size_t>(ic)];
                a = ca;
            }
            b = FirstChild(b);
        }
    }
}

void LMSwayBone::SetupTriangles() {
    tris.clear();
    const size_t chains = m_ChainRoot.size();
    for (size_t i = 0; i < chains; ++i) {
        host::SceneObject* a = m_ChainRoot[i].get();
        host::SceneObject* b = m_ChainRoot[(i + 1) % chains].get();
        while (HasChild(a) && HasChild(b)) {
            host::SceneObject* ca = FirstChild(a);
            host::SceneObject* cb = FirstChild(b);
            const int ia = FindParticle(a), ib = FindParticle(b);
            const int ica = FindParticle(ca), icb = FindParticle(cb);
            // The quad between two bones and their children becomes two triangles. With particles
            // 1 and 2 on one chain and 5 and 6 on the next, they are (1,2,5) and (2,6,5). Both
            // wind the same way, which matters because CollideParticleTriangles pushes along the
            // normal.
            AppendParticleToTris(ia, ica, ib);
            AppendParticleToTris(ica, icb, ib);
            a = ca;
            b = cb;
        }
    }
}

void LMSwayBone::AppendParticleToTris(int a, int b, int c) {
    // A triangle with a bone that is no particle would leave indices that
    // point nowhere; the cloth is unusable then, so it stops, without a
    // report (the link setup has given one for a broken chain).
    if (a < 0 || b < 0 || c < 0) {
        SetEnabled(false);
        return;
    }
    // Other methods use these values to index m_Particles, so a particle's idx has to equal its
    // place in that list.
    for (int i : {a, b, c}) tris.push_back(m_Particles[static_cast<size_t>(i)].idx);
}

// ------------------------------------------------------------------ frame

void LMSwayBone::UpdateParticles2() {
    ReleaseQueryScratch();
    UpdateColliders();
    KeepShapes();
    if (bEnableSpringConstraint) ResolveLinks();
    // CollideParticleTriangles resets the sums itself, but with that pass switched off this call
    // keeps the last step's offsets from being read as current.
    ClearSums();
    if (bEnableTriangleCollide) CollideParticleTriangles();
    if (bEnableBoneMeshCollide) CollideBoneMeshs();
    ConstrainParticles();
    if (bEnableSpringConstraint) ResolveLinks();
}

// libccd frees its polytope inside every penetration query, so nothing of
// the previous step is left to release.
void LMSwayBone::ReleaseQueryScratch() {}

void LMSwayBone::UpdateColliders() {
    for (const auto& c : m_Colliders)
        if (LiveCollider(c)) c->UpdateCollider();
}

void LMSwayBone::KeepShapes() {
    // Starts at 1: particle 0 is left out here, as it is in ConstrainParticles and
    // AddParticleOffset.
    for (size_t i = 1; i < m_Particles.size(); ++i) KeepShape(i, true);
}

void LMSwayBone::ResolveLinks() {
    for (LMLinks& link : m_Links) link.Resolve();
}

void LMSwayBone::ClearSums() {
    ResetSums();
}

void LMSwayBone::ResetSums() {
    sumPos.clear();
    sumCnt.clear();
}

void LMSwayBone::ConstrainParticles() {
    const bool collide = bEnableParticleCollide && !m_Colliders.empty();
    for (size_t i = 1; i < m_Particles.size(); ++i) {
        Particle& p = m_Particles[i];
        // Taken before the colliders move the particle and restored by KeepLength at the end.
        // Length keeping comes last, so it has the final say over a collision push.
        const float restLen = RestLength(i);
        if (collide) {
            const float radius = p.m_Radius * m_ObjectScale;
            for (const auto& c : m_Colliders)
                if (LiveCollider(c)) c->Collide(p.m_Position, radius);
        }
        FreezeOnAxis(i);
        KeepLength(i, restLen);
    }
}

// Gathers a push for each corner of each triangle over all live colliders, then moves the
// particles in a second loop. No m_Position changes during the first loop, so the result of one
// triangle does not shift the stored positions the next one starts from.
void LMSwayBone::CollideParticleTriangles() {
    ResetSums();
    if (m_Colliders.empty()) return;
    for (const auto& c : m_Colliders) {
        if (!LiveCollider(c)) continue;
        // Comparing t + 2 with the size copes with an empty list, where size() - 2 would wrap
        // round to a huge unsigned number.
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            const std::array<int, 3> v{tris[t], tris[t + 1], tris[t + 2]};
            glm::vec3 a = Offsetted(v[0]), b = Offsetted(v[1]), cc = Offsetted(v[2]);
            const glm::vec3 n = unit(glm::cross(b - a, cc - a));
            glm::vec3 delta(0.0f);
            c->SeparateTriangle(a, b, cc, delta);
            // The depth counts, not the direction: the triangle leaves the
            // body along its own normal, the side the chain order faces.
            const glm::vec3 push = n * glm::length(delta);
            // Contacts without depth stay out of the count; otherwise they would dilute the
            // average taken below.
            const bool counts = glm::dot(push, push) > kSmallestFloat;
            for (int i : v) {
                sumPos[i] += push;
                if (counts) ++sumCnt[i];
            }
        }
    }
    if (sumPos.empty()) return;
    for (const auto& [i, count] : sumCnt) {
        if (count == 0 || !ValidParticle(i)) continue;
        auto s = sumPos.find(i);
        if (s == sumPos.end()) continue;
        glm::vec3& position = m_Particles[static_cast<size_t>(i)].m_Position;
        // The cap is tested against the sum, not the average. With collideDelta at 0.1, two pushes
        // of 0.03 in one direction sum to 0.06 and move the particle by their mean, 0.03; two of
        // 0.08 sum to 0.16 and move it by 0.1.
        if (glm::dot(s->second, s->second) > collideDelta * collideDelta)
            position += unit(s->second) * collideDelta;
        else
            position += s->second / static_cast<float>(count);
    }
}

// Walks the bone trees with an explicit stack and lets each partner cloth push this cloth's
// particles. Positions change at once, so a later partner sees what an earlier one did.
void LMSwayBone::CollideBoneMeshs() {
    std::vector<host::SceneObject*> stack;
    for (const auto& root : collideBoneMeshRoot) {
        if (!Live(root)) continue;
        stack.assign(1, root.get());
        while (!stack.empty()) {
            host::SceneObject* node = stack.back();
            stack.pop_back();
            // An inactive bone takes its whole subtree out of the pass, since its children are
            // never put on the stack.
            if (!node->ActiveInHierarchy()) continue;
            const auto& children = node->transform().Children();
            // Pushed in reverse so that the first child is popped first. This happens before the
            // particle lookup, so bones below one without a particle are still visited.
            for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(it->get());
            const int idx = FindParticle(node);
            if (idx < 0) continue;  // not a bone of this cloth: nothing to push
            for (const auto& weak : boneMeshColliders)
                if (auto partner = weak.lock(); partner && !partner->IsDestroyed())
                    partner->CollideParticle(m_Particles[static_cast<size_t>(idx)].m_Position, m_Radius);
        }
    }
}

// Here this cloth is the obstacle and `pos` belongs to the cloth that calls. Triangle corners are
// read from the bones' transforms, falling back to the particle position where a particle has no
// live bone.
void LMSwayBone::CollideParticle(glm::vec3& pos, float radius) {
    auto bonePosition = [this](int i) {
        const Particle& p = m_Particles[static_cast<size_t>(i)];
        return Live(p.m_Transform) ? p.m_Transform->transform().Position() : p.m_Position;
    };
    glm::vec3 sum(0.0f);
    int count = 0;
    auto& invoke = ccdSeparateInvoke::Instance();
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        int code = -1;
        const glm::vec3 v = invoke.GetTriSphereSepVector(bonePosition(tris[t]), bonePosition(tris[t + 1]),
                                                         bonePosition(tris[t + 2]), pos, radius, code, 20);
        // Code 0 marks a usable separation vector; other results are left out of both the sum and
        // the count.
        if (code != 0) continue;
        sum += v;
        ++count;
    }
    if (count == 0) return;
    // Averaged first and capped afterwards: pushes of 0.3 and 0.1 along one direction average 0.2,
    // which a collideDelta of 0.1 cuts to 0.1.
    pos += Capped(sum / static_cast<float>(count), collideDelta);
}

// ------------------------------------------------------ callers' operations

void LMSwayBone::GetColliders(host::SceneObject* t) {
    if (!t || t->IsDestroyed()) return;
    m_Colliders.clear();
    for (const auto& name : m_ColliderNames)
        if (auto found = FrameWork::Util::RecursiveFindChild(t, name))
            for (auto& c : found->GetComponents<SwayBoneColliderBase>()) m_Colliders.push_back(c);
    boneMeshColliders.clear();
    for (const auto& name : m_MeshColliderNames)
        if (auto found = FrameWork::Util::RecursiveFindChild(t, name))
            for (auto& cloth : found->GetComponents<LMSwayBone>()) boneMeshColliders.push_back(cloth);
}

void LMSwayBone::SaveColliderNames() {
    m_ColliderNames.clear();
    for (const auto& c : m_Colliders)
        if (c && !c->IsDestroyed()) m_ColliderNames.push_back(c->Object()->Name());
    m_MeshColliderNames.clear();
    for (const auto& weak : boneMeshColliders)
        if (auto cloth = weak.lock(); cloth && !cloth->IsDestroyed())
            m_MeshColliderNames.push_back(cloth->Object()->Name());
}

// Copies the damping, elasticity, stiffness and inert values with their distributions; radius,
// colliders and cloth settings stay as they are.
void LMSwayBone::CopyConfig(const SwayBone* p) {
    if (!p) return;
    m_DampingDistrib = p->m_DampingDistrib;
    m_ElasticityDistrib = p->m_ElasticityDistrib;
    m_StiffnessDistrib = p->m_StiffnessDistrib;
    m_InertDistrib = p->m_InertDistrib;
    m_Damping = p->m_Damping;
    m_Elasticity = p->m_Elasticity;
    m_Stiffness = p->m_Stiffness;
    m_Inert = p->m_Inert;
}

// Makes one leaf per triangle, holding its bounding box and its three particle indices. The boxes
// come from the positions at the time of the call and do not follow the cloth afterwards.
void LMSwayBone::BuildBVTTree() {
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const std::array<glm::vec3, 3> corners{m_Particles[static_cast<size_t>(tris[t])].m_Position,
                                               m_Particles[static_cast<size_t>(tris[t + 1])].m_Position,
                                               m_Particles[static_cast<size_t>(tris[t + 2])].m_Position};
        leafNodes.push_back(std::make_shared<BVTNode>(AABB::MinimalEnclosingAABB(corners),
                                                      std::vector<int>{tris[t], tris[t + 1], tris[t + 2]}));
    }
    bvt = BVT::BuildBVT(leafNodes, BVT::BuildMode::minAABBMode);
}

// Forces add up in acc until ApplyForce uses them and sets it back to zero.
void LMSwayBone::AddForce(int particleIdx, const glm::vec3& forceDir) {
    if (ValidParticle(particleIdx)) m_Particles[static_cast<size_t>(particleIdx)].acc += forceDir;
}

void LMSwayBone::ApplyForce(Particle& p) {
    p.m_Position += (p.m_Position - p.lastPos) * 0.99f + p.acc * tssq;
    p.lastPos = p.m_Position;
    p.acc = glm::vec3(0.0f);
}

// Looks the index up with find, so asking about a particle without a push adds no entry.
glm::vec3 LMSwayBone::GetParticleOffset(int idx) const {
    auto it = sumPos.find(idx);
    return it == sumPos.end() ? glm::vec3(0.0f) : it->second;
}

// Records a push without moving the particle; applying the sums is left to the calling pass. Index
// 0 and indices out of range are ignored.
void LMSwayBone::AddParticleOffset(int i, const glm::vec3& offset) {
    if (i <= 0 || static_cast<size_t>(i) >= m_Particles.size()) return;
    sumPos[i] += offset;
    ++sumCnt[i];
}

// Handles the triangles that contain this particle and moves it alone, leaving the other corners
// where they are. The pushes are summed and capped, not averaged.
void LMSwayBone::CollideParticleTriangle(int particleIdx) {
    if (!ValidParticle(particleIdx)) return;
    glm::vec3 sum(0.0f);
    for (const auto& c : m_Colliders) {
        if (!c || c->IsDestroyed()) continue;
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            if (tris[t] != particleIdx && tris[t + 1] != particleIdx && tris[t + 2] != particleIdx) continue;
            glm::vec3 a = Offsetted(tris[t]), b = Offsetted(tris[t + 1]), cc = Offsetted(tris[t + 2]);
            glm::vec3 delta(0.0f);
            c->SeparateTriangle(a, b, cc, delta);
            // Drops a push that points against the triangle's normal, where
            // CollideParticleTriangles would turn its depth on to the normal.
            if (glm::dot(delta, glm::cross(b - a, cc - a)) >= 0.0f) sum += delta;
        }
    }
    m_Particles[static_cast<size_t>(particleIdx)].m_Position += Capped(sum, collideDelta);
}

// Collides the edges from SetupEdge that touch this particle and adds each push to both ends. No
// position changes here and the sums are not reset, so offsets build up over calls until a caller
// clears them or reads them through GetParticleOffset.
void LMSwayBone::CollideParticleEdge(int particleIdx) {
    for (const auto& c : m_Colliders) {
        if (!c || c->IsDestroyed()) continue;
        for (size_t e = 0; e + 1 < m_EdgePoints.size(); e += 2) {
            const int first = m_EdgePoints[e], second = m_EdgePoints[e + 1];
            if (!ValidParticle(first) || !ValidParticle(second)) continue;
            if (first != particleIdx && second != particleIdx) continue;
            glm::vec3 p = Offsetted(first), q = Offsetted(second);
            glm::vec3 delta(0.0f);
            const Particle& end = m_Particles[static_cast<size_t>(first)];
            if (end.m_ParentIndex >= 0 && end.neighbour) {
                const glm::vec3& parent = m_Particles[static_cast<size_t>(end.m_ParentIndex)].m_Position;
                // The cloth's normal at this end, from the chain direction and the offset to the
                // next chain: (0,-1,0) crossed with (1,0,0) gives (0,0,1). Without a parent or a
                // neighbour there is no such normal, and the collider picks the direction.
                const glm::vec3 dir =
                    glm::cross(end.m_Position - parent, end.neighbour->m_Position - end.m_Position);
                c->CollideEdge(p, q, dir, m_Radius, delta);
            } else {
                c->CollideEdge(p, q, m_Radius, delta);
            }
            if (delta != glm::vec3(0.0f)) {
                AddParticleOffset(first, delta);
                AddParticleOffset(second, delta);
            }
        }
    }
}

// Covers the cloth's grid through the child and neighbour pointers rather than m_EdgePoints, so it
// depends on SetupSpringEdges having run.
void LMSwayBone::CollideParticleEdges() {
    ResetSums();
    for (const auto& c : m_Colliders) {
        if (!c || c->IsDestroyed()) continue;
        for (size_t i = 0; i < m_Particles.size(); ++i) {
            const Particle& p = m_Particles[i];
            const int self = static_cast<int>(i);
            if (p.child) {
                glm::vec3 a = Offsetted(self), b = Offsetted(p.child->idx);
                glm::vec3 delta(0.0f);
                if (c->CollideEdge(a, b, m_Radius, delta) && glm::dot(delta, delta) > kSmallestFloat) {
                    AddParticleOffset(self, delta);
                    AddParticleOffset(p.child->idx, delta);
                }
            }
            if (p.neighbour) {
                glm::vec3 a = Offsetted(self), b = Offsetted(p.neighbour->idx);
                glm::vec3 delta(0.0f);
                if (c->CollideEdge(a, b, m_Radius, delta)) {
                    AddParticleOffset(self, delta);
                    AddParticleOffset(p.neighbour->idx, delta);
                }
            }
        }
    }
    // The full sum is applied, neither averaged nor capped, so a particle shared by several pushed
    // edges moves by all their pushes together.
    for (const auto& [i, offset] : sumPos)
        if (ValidParticle(i)) m_Particles[static_cast<size_t>(i)].m_Position += offset;
}

void LMSwayBone::CollideLineSegmentV0(const glm::vec3&, const glm::vec3&, glm::vec3& delta) {
    delta = glm::vec3(0.0f);
}

// ---------------------------------------------------------------- drawing

void LMSwayBone::OnDrawDebug() {
    if (!Live(m_Root)) return;
    for (const auto& c : m_Colliders)
        if (c && !c->IsDestroyed()) c->DrawCollider();
}

// ------------------------------------------------------------- templates

void LMSwayBone::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    SwayBone::ReadFields(fields, context);
    using host::FloatField;
    using rigfields::ObjectRef;
    using rigfields::ObjectRefs;
    namespace sf = host::shapefields;
    // ObjectRefs is called only when the key is present, so a template without it keeps the
    // current list.
    if (fields.contains("m_ChainRoot")) m_ChainRoot = ObjectRefs(fields, "m_ChainRoot", context);
    if (fields.contains("m_LineColliderRoot"))
        m_LineColliderRoot = ObjectRefs(fields, "m_LineColliderRoot", context);
    // The member is moved in as the fallback and comes back unchanged when the key is missing.
    m_ColliderNames = StringList(fields, "m_ColliderNames", std::move(m_ColliderNames));
    m_MeshColliderNames = StringList(fields, "m_MeshColliderNames", std::move(m_MeshColliderNames));
    bEnableBoneMeshCollide = sf::Bool(fields, "bEnableBoneMeshCollide", bEnableBoneMeshCollide);
    if (fields.contains("boneMeshColliders"))
        m_partnerObjects = ObjectRefs(fields, "boneMeshColliders", context);
    if (fields.contains("collideBoneMeshRoot"))
        collideBoneMeshRoot = ObjectRefs(fields, "collideBoneMeshRoot", context);
    m_copyObject = ObjectRef(fields, "copyParaSwayBone", context, m_copyObject);
    collideForce = FloatField(fields, "collideForce", collideForce);
    label = ObjectRef(fields, "label", context, label);
    collideDelta = FloatField(fields, "collideDelta", collideDelta);
    bEnableParticleCollide = sf::Bool(fields, "bEnableParticleCollide", bEnableParticleCollide);
    bEnableSpringConstraint = sf::Bool(fields, "bEnableSpringConstraint", bEnableSpringConstraint);
    m_SpringConstraintStiff = FloatField(fields, "m_SpringConstraintStiff", m_SpringConstraintStiff);
    bEnableTriangleCollide = sf::Bool(fields, "bEnableTriangleCollide", bEnableTriangleCollide);
    bEnableEdgeCollide = sf::Bool(fields, "bEnableEdgeCollide", bEnableEdgeCollide);
    timestep = FloatField(fields, "timestep", timestep);
}

void LMSwayBone::OnCreate() {
    SwayBone::OnCreate();
    // Partner cloths and the copy source are components of objects of the
    // same tree, which exist only once it is built.
    for (const auto& object : std::exchange(m_partnerObjects, {}))
        boneMeshColliders.push_back(object ? object->GetComponent<LMSwayBone>() : nullptr);
    if (auto object = std::exchange(m_copyObject, nullptr))
        copyParaSwayBone = object->GetComponent<SwayBone>();
}

}  // namespace LMPhysics
