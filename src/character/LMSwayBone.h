#pragma once
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "character/BVT.h"
#include "character/BVTNode.h"
#include "character/LMLinks.h"
#include "character/Sphere.h"
#include "character/SwayBone.h"
#include "character/Triangle.h"

namespace LMPhysics {

// A cloth made of the parallel bone chains of one cloth part (the strands of
// a skirt or cape below one root): neighbouring chains, closed into a ring,
// are tied by springs, the quads between them are split into triangles, and
// whole triangles are pushed out of the body colliders along their own
// normals, the pushes averaged per particle and capped. The constraint step
// of the chain is replaced; integration and write-back stay the chain's.
class LMSwayBone : public SwayBone {
public:
    std::vector<std::shared_ptr<host::SceneObject>> m_ChainRoot;
    std::vector<std::shared_ptr<host::SceneObject>> m_LineColliderRoot;
    std::vector<std::vector<int>> m_ParticleChain;
    std::vector<int> tris;
    std::vector<int> m_EdgePoints;
    std::vector<int> m_SpringEdges;
    std::vector<std::string> m_ColliderNames;
    std::vector<std::string> m_MeshColliderNames;
    std::map<int, glm::vec3> sumPos;
    std::map<int, int> sumCnt;
    bool bEnableBoneMeshCollide = true;
    // Not owned: partner cloths name each other, and a cloth may name itself.
    std::vector<std::weak_ptr<LMSwayBone>> boneMeshColliders;
    std::vector<std::shared_ptr<host::SceneObject>> collideBoneMeshRoot;
    std::queue<float> costQueue;
    std::weak_ptr<SwayBone> copyParaSwayBone;
    float collideForce = 0.5f;
    std::shared_ptr<host::SceneObject> label;
    float collideDelta = 1.0f;
    bool bEnableParticleCollide = false;
    bool bEnableSpringConstraint = false;
    float m_SpringConstraintStiff = 0.5f;
    bool bEnableTriangleCollide = true;
    bool bEnableEdgeCollide = true;
    std::vector<LMLinks> m_Links;
    std::vector<std::shared_ptr<BVTNode>> leafNodes;
    std::shared_ptr<BVT> bvt;
    float tssq = 0.0f;
    float timestep = 1.0f;
    Triangle staticT;
    Sphere staticSphere;

    // Binds the colliders and partner cloths again by object name below `t`
    // (`t` included, breadth first); names not found are skipped.
    void GetColliders(host::SceneObject* t);
    void SaveColliderNames();
    void CopyConfig(const SwayBone* p);
    void BuildBVTTree();
    void AddForce(int particleIdx, const glm::vec3& forceDir);
    void ApplyForce(Particle& p);
    void CollideParticleTriangle(int particleIdx);
    void CollideParticleEdge(int particleIdx);
    void CollideParticleEdges();
    void CollideLineSegmentV0(const glm::vec3& v0, const glm::vec3& v1, glm::vec3& delta);
    glm::vec3 GetParticleOffset(int idx) const;
    void AddParticleOffset(int i, const glm::vec3& offset);
    // The first particle whose bone is `trans`, or -1.
    int FindParticle(const host::SceneObject* trans) const;
    // The bone-mesh push of a sphere against this cloth's triangles.
    void CollideParticle(glm::vec3& pos, float radius);

    void SetupEdge();
    void SetupSpringEdges();
    void SetupTriangles();

    // The triangle push rule over every triangle and live collider.
    virtual void CollideParticleTriangles();
    virtual void CollideBoneMeshs();

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    void OnCreate() override;
    void OnStart() override;
    void OnValidate() override;
    void OnDrawDebug() override;

protected:
    void UpdateParticles2() override;

    // The steps of UpdateParticles2 besides the two passes above, in order.
    virtual void ReleaseQueryScratch();
    virtual void UpdateColliders();
    virtual void KeepShapes();
    virtual void ResolveLinks();
    virtual void ClearSums();
    virtual void ConstrainParticles();

private:
    void SetupCloth();
    void BFSSetupEdge(host::SceneObject* node);
    bool ValidParticle(int i) const { return i >= 0 && static_cast<size_t>(i) < m_Particles.size(); }
    void AppendParticleToTris(int a, int b, int c);
    // A position of this pass: the particle's plus the push found so far.
    glm::vec3 Offsetted(int i) const {
        return m_Particles[static_cast<size_t>(i)].m_Position + GetParticleOffset(i);
    }
    // The passes' own clearing of the sums, apart from the step's.
    void ResetSums();

    std::vector<std::shared_ptr<host::SceneObject>> m_partnerObjects;
    std::shared_ptr<host::SceneObject> m_copyObject;
};

}  // namespace LMPhysics
