#pragma once
#include <memory>
#include <vector>

#include "platform/graphics/Mesh.h"
#include "platform/graphics/Renderer.h"

namespace host {

// A renderer of a mesh moved by bones and blend shapes. The bones may be
// fewer than the mesh's bind poses. Blend-shape weights go by the shared
// mesh's shape index; an index outside its shapes throws
// std::invalid_argument and changes nothing. Template fields (beside the
// renderer's): "mesh" (entry path), "bones" and "rootBone" (object refs),
// "updateWhenOffscreen", "localBounds" {"center", "extents"},
// "blendShapeWeights".
class SkinnedMeshRenderer : public Renderer {
public:
    const std::shared_ptr<Mesh>& SharedMesh() const { return m_mesh; }
    // Takes the mesh's bounds as the local bounds and keeps the weights of
    // the shapes it still has.
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);
    std::vector<std::shared_ptr<SceneObject>> Bones() const;
    void SetBones(const std::vector<std::shared_ptr<SceneObject>>& bones);
    std::shared_ptr<SceneObject> RootBone() const { return m_rootBone.lock(); }
    void SetRootBone(const std::shared_ptr<SceneObject>& bone) { m_rootBone = bone; }
    bool updateWhenOffscreen = false;
    host::Bounds localBounds;

    float GetBlendShapeWeight(int index) const;
    void SetBlendShapeWeight(int index, float weight);

    void ReadFields(const nlohmann::json& fields, FieldContext& context) override;
    nlohmann::json WriteFields() const override;

protected:
    host::Bounds LocalBoundsForWorld() const override { return localBounds; }
    glm::mat4 BoundsSpace() const override;

private:
    void CheckShape(int index) const;
    std::shared_ptr<Mesh> m_mesh;
    std::vector<std::weak_ptr<SceneObject>> m_bones;
    std::weak_ptr<SceneObject> m_rootBone;
    std::vector<float> m_weights;
};

}  // namespace host
