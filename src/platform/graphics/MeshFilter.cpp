/*
 * Keeps an object's mesh and a flag for whether the object owns it; an owned copy is destroyed
 * when replaced or when the filter goes, while a shared mesh is left to its other users.
 */
#include "platform/graphics/MeshFilter.h"

#include "platform/graphics/AssetFields.h"

namespace host {

MeshFilter::~MeshFilter() {
    ReleaseOwned();
}

void MeshFilter::ReleaseOwned() {
    if (m_owned && m_mesh) m_mesh->Destroy();
    // Clearing the flag keeps OnDestroy followed by the destructor from destroying the mesh twice.
    m_owned = false;
}

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    // Setting the owned copy again must not release it.
    if (mesh == m_mesh) return;
    ReleaseOwned();
    m_mesh = std::move(mesh);
}

std::shared_ptr<Mesh> MeshFilter::GetMesh() {
    if (m_owned && m_mesh && !m_mesh->IsDestroyed()) return m_mesh;
    std::shared_ptr<Mesh> copy;
    if (m_mesh) {
        copy = std::make_shared<Mesh>(*m_mesh);
        copy->SetName(m_mesh->Name() + " Instance");
    } else {
        copy = std::make_shared<Mesh>();
    }
    m_mesh = std::move(copy);
    m_owned = true;
    return m_mesh;
}

void MeshFilter::OnDestroy() {
    ReleaseOwned();
}

void MeshFilter::ReadFields(const nlohmann::json& fields, FieldContext& context) {
    Component::ReadFields(fields, context);
    if (!fields.contains("mesh")) return;
    SetSharedMesh(AssetFields::Read<Mesh>(fields["mesh"], context));
    if (m_mesh && AssetFields::WantsCopy(fields["mesh"])) {
        // The copy is owned at once, so a later GetMesh returns it instead of copying again.
        m_mesh = std::make_shared<Mesh>(*m_mesh);
        m_owned = true;
    }
}

nlohmann::json MeshFilter::WriteFields() const {
    return {{"mesh", AssetFields::Write(m_mesh, m_owned)}};
}

}  // namespace host
