#pragma once
#include <memory>

#include "platform/graphics/Mesh.h"
#include "platform/host/Component.h"

namespace host {

// Holds the mesh an object shows. `GetMesh` gives the object its own copy
// on first access ("<name> Instance"), which it destroys with itself;
// `SharedMesh` never copies. Template field: "mesh" (entry path).
class MeshFilter : public Component {
public:
    ~MeshFilter() override;
    const std::shared_ptr<Mesh>& SharedMesh() const { return m_mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);
    std::shared_ptr<Mesh> GetMesh();
    void SetMesh(std::shared_ptr<Mesh> mesh) { SetSharedMesh(std::move(mesh)); }

    void OnDestroy() override;
    void ReadFields(const nlohmann::json& fields, FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    void ReleaseOwned();
    std::shared_ptr<Mesh> m_mesh;
    bool m_owned = false;
};

}  // namespace host
