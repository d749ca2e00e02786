/*
 * Casts rays against a mesh through a cached triangle tree in the mesh's local space. CastLocal
 * refreshes that tree by way of Tree() and records the triangle and its weights; FillSurface later
 * turns these into texture and lightmap coordinates, so it must follow a successful CastLocal on
 * the same mesh.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/graphics/AssetFields.h"
#include "platform/graphics/Renderer.h"

namespace host {

namespace {

glm::vec2 Interpolate(const std::vector<glm::vec2>& set, const int* corners, const glm::vec3& weights) {
    glm::vec2 out(0.0f);
    for (int k = 0; k < 3; ++k) {
        const size_t i = static_cast<size_t>(corners[k]);
        // A mesh may have no such texture set, or a shorter one; the answer is then zero, not a
        // partial sum.
        if (i >= set.size()) return glm::vec2(0.0f);
        out += set[i] * weights[k];
    }
    return out;
}

}  // namespace

const TriangleTree& MeshCollider::Tree() const {
    static const TriangleTree empty;
    if (!m_mesh || m_mesh->IsDestroyed()) return empty;
    // The tree is a mutable cache, so even a const query or LocalBounds may rebuild it here.
    if (m_treeMesh != m_mesh.get() || m_treeVersion != m_mesh->GeometryVersion()) {
        m_tree = TriangleTree(m_mesh->Vertices(), m_mesh->Triangles());
        m_treeMesh = m_mesh.get();
        m_treeVersion = m_mesh->GeometryVersion();
    }
    return m_tree;
}

bool MeshCollider::CastLocal(const LocalRay& ray, float maxT, bool mirrored, LocalHit& hit) const {
    const TriangleTree& tree = Tree();
    TriangleTree::Hit found;
    if (!tree.Cast(ray.origin, ray.direction, maxT, mirrored, found)) return false;
    hit.t = found.t;
    hit.triangle = found.triangle;
    // Weights of corners 0, 1 and 2, adding up to 1: u = 0.2 and v = 0.3 give (0.5, 0.2, 0.3).
    hit.barycentric = {1.0f - found.u - found.v, found.u, found.v};
    // Turned inside out, the world face normal is the opposite of the
    // local one carried through the inverse transpose.
    hit.normal = mirrored ? -found.normal : found.normal;
    return true;
}

void MeshCollider::FillSurface(const LocalHit& local, RaycastHit& hit) const {
    // The triangle index belongs to the tree CastLocal has just searched, so m_tree is read as it
    // stands.
    const int* corners = m_tree.Corners(local.triangle);
    hit.textureCoord = Interpolate(m_mesh->GetUVs(0), corners, local.barycentric);
    hit.textureCoord2 = Interpolate(m_mesh->GetUVs(1), corners, local.barycentric);
    glm::vec4 scaleOffset(1.0f, 1.0f, 0.0f, 0.0f);
    if (auto renderer = GetComponent<Renderer>()) scaleOffset = renderer->lightmapScaleOffset;
    hit.lightmapCoord =
        hit.textureCoord2 * glm::vec2(scaleOffset.x, scaleOffset.y) + glm::vec2(scaleOffset.z, scaleOffset.w);
}

void MeshCollider::ReadFields(const nlohmann::json& fields, FieldContext& context) {
    Collider::ReadFields(fields, context);
    if (fields.contains("sharedMesh")) SetSharedMesh(AssetFields::Read<Mesh>(fields["sharedMesh"], context));
}

nlohmann::json MeshCollider::WriteFields() const {
    auto fields = Collider::WriteFields();
    fields["sharedMesh"] = AssetFields::Write(m_mesh);
    return fields;
}

}  // namespace host
