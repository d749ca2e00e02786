#pragma once
#include <cstdint>
#include <memory>

#include "platform/graphics/Mesh.h"
#include "platform/physics/Collider.h"
#include "platform/physics/TriangleTree.h"

namespace host {

// A collider of a mesh's triangles, read through the object's world
// transform. A triangle is solid from the side its face normal faces; the
// hit reports that normal, the triangle and the texture coordinates there.
// The search tree follows the mesh: it is rebuilt on the first query after
// the mesh's vertices or triangles change. Without a mesh, or with one of
// no triangles, nothing is hit. Template field (beside the collider's):
// "sharedMesh" (entry path).
class MeshCollider : public Collider {
public:
    MeshCollider() { StampFromShape(); }
    const std::shared_ptr<Mesh>& SharedMesh() const { return m_mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { m_mesh = std::move(mesh); }

    void ReadFields(const nlohmann::json& fields, FieldContext& context) override;
    nlohmann::json WriteFields() const override;

protected:
    bool CastLocal(const LocalRay& ray, float maxT, bool mirrored, LocalHit& hit) const override;
    host::Bounds LocalBounds() const override { return Tree().Bounds(); }
    // The mesh's geometry versions differ between meshes and after every
    // change, so they stamp the shape; no mesh is 0.
    uint64_t ShapeStamp() const override {
        return m_mesh && !m_mesh->IsDestroyed() ? m_mesh->GeometryVersion() : 0;
    }
    void FillSurface(const LocalHit& local, RaycastHit& hit) const override;

private:
    const TriangleTree& Tree() const;
    std::shared_ptr<Mesh> m_mesh;
    mutable TriangleTree m_tree;
    mutable const Mesh* m_treeMesh = nullptr;
    mutable uint64_t m_treeVersion = 0;
};

}  // namespace host
