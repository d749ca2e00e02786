/*
 * Keeps a renderer's mesh, bones, root bone and blend-shape weights consistent with each other,
 * and carries them to and from JSON template fields. Setting the mesh resizes the weight list and
 * replaces the local bounds, so reading applies the mesh before the fields that refine them. Bones
 * and root bone are held weakly, and one that has gone reads back as null. Weight access goes
 * through one index check against the current mesh.
 */
#include "platform/graphics/SkinnedMeshRenderer.h"

#include <stdexcept>

#include "platform/graphics/AssetFields.h"

namespace host {

void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    m_mesh = std::move(mesh);
    // Weights at indices that remain are kept and new ones start at 0: going from 4 shapes to 2
    // drops the last two, and a null mesh leaves none.
    m_weights.resize(m_mesh ? static_cast<size_t>(m_mesh->BlendShapeCount()) : 0, 0.0f);
    localBounds = m_mesh ? m_mesh->GetBounds() : host::Bounds{};
}

std::vector<std::shared_ptr<SceneObject>> SkinnedMeshRenderer::Bones() const {
    std::vector<std::shared_ptr<SceneObject>> out;
    out.reserve(m_bones.size());
    // A destroyed bone stays in the list as null, so the bones after it keep their index.
    for (const auto& b : m_bones) out.push_back(b.lock());
    return out;
}

void SkinnedMeshRenderer::SetBones(const std::vector<std::shared_ptr<SceneObject>>& bones) {
    m_bones.assign(bones.begin(), bones.end());
}

void SkinnedMeshRenderer::CheckShape(int index) const {
    // Without a mesh the count is 0, so every index throws.
    int count = m_mesh ? m_mesh->BlendShapeCount() : 0;
    if (index < 0 || index >= count)
        throw std::invalid_argument("Failed to reach blend shape " + std::to_string(index) + " of '" +
                                    (Object() ? Name() : std::string()) + "': the mesh has " +
                                    std::to_string(count) + ".");
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    CheckShape(index);
    size_t i = static_cast<size_t>(index);
    // The check uses the mesh's current count, which can exceed the stored weights; a shape with
    // no stored weight reads as 0.
    return i < m_weights.size() ? m_weights[i] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    CheckShape(index);
    size_t i = static_cast<size_t>(index);
    // The shared mesh may have gained shapes since it was set.
    if (i >= m_weights.size()) m_weights.resize(i + 1, 0.0f);
    m_weights[i] = weight;
}

glm::mat4 SkinnedMeshRenderer::BoundsSpace() const {
    // The bounds follow the root bone while it lives; once it is unset or gone, the base
    // renderer's space applies.
    if (auto root = m_rootBone.lock()) return root->transform().LocalToWorld();
    return Renderer::BoundsSpace();
}

void SkinnedMeshRenderer::ReadFields(const nlohmann::json& fields, FieldContext& context) {
    Renderer::ReadFields(fields, context);
    // Must come before the bounds and weights below: it overwrites localBounds and sizes
    // m_weights, which bounds the loop that reads the weights.
    if (fields.contains("mesh")) SetSharedMesh(AssetFields::Read<Mesh>(fields["mesh"], context));
    if (fields.contains("bones")) {
        const auto& list = fields["bones"];
        if (!list.is_array()) throw std::runtime_error("Failed to build: 'bones' must be an array.");
        std::vector<std::shared_ptr<SceneObject>> bones;
        for (const auto& ref : list) {
            // A null entry is a legitimate empty slot, as WriteFields produces, and holds its
            // place so later bones keep their index.
            if (ref.is_null()) {
                bones.push_back(nullptr);
                continue;
            }
            auto bone = context.ResolveObject(ref);
            // Throwing here leaves the previous bones in place, since SetBones runs only after the
            // whole list has resolved; a mesh read above stays set.
            if (!bone)
                throw std::runtime_error("Failed to build: bone '" + ref.dump() + "' is not in the tree.");
            bones.push_back(bone);
        }
        SetBones(bones);
    }
    if (fields.contains("rootBone")) SetRootBone(context.ResolveObject(fields["rootBone"]));
    if (fields.contains("updateWhenOffscreen") && fields["updateWhenOffscreen"].is_boolean())
        updateWhenOffscreen = fields["updateWhenOffscreen"].get<bool>();
    if (fields.contains("localBounds")) {
        const auto& b = fields["localBounds"];
        // Anything but an array of three numbers leaves the target alone, so that half of the
        // bounds keeps its earlier value, such as the mesh's own.
        auto vec = [](const nlohmann::json& v, glm::vec3& out) {
            if (v.is_array() && v.size() == 3 && v[0].is_number() && v[1].is_number() && v[2].is_number())
                out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
        };
        if (b.is_object() && b.contains("center")) vec(b["center"], localBounds.center);
        if (b.is_object() && b.contains("extents")) vec(b["extents"], localBounds.extents);
    }
    if (fields.contains("blendShapeWeights") && fields["blendShapeWeights"].is_array()) {
        const auto& list = fields["blendShapeWeights"];
        // Weights past the mesh's shapes are ignored, and an entry that is not a number leaves its
        // weight as it was.
        for (size_t i = 0; i < list.size() && i < m_weights.size(); ++i)
            if (list[i].is_number()) m_weights[i] = list[i].get<float>();
    }
}

nlohmann::json SkinnedMeshRenderer::WriteFields() const {
    nlohmann::json out = Renderer::WriteFields();
    out["mesh"] = AssetFields::Write(m_mesh);
    // Bones are written as paths from this renderer's object, which a clone
    // resolves from its root: exact when the renderer sits on the cloned
    // root (the usual rig). Bones outside that subtree are written as null.
    nlohmann::json bones = nlohmann::json::array();
    SceneObject* self = Object();
    // Climbs from the bone to this object, putting each parent's name in front: Hand under Arm
    // under this object gives "Arm/Hand". This object's own name is left out.
    auto pathFrom = [self](const std::shared_ptr<SceneObject>& bone) -> nlohmann::json {
        if (!bone || !self) return nullptr;
        if (bone.get() == self) return {{"ref", "."}};
        std::string path;
        for (SceneObject* o = bone.get(); o; o = o->transform().Parent()) {
            if (o == self) return {{"ref", path}};
            path = path.empty() ? o->Name() : o->Name() + "/" + path;
        }
        return nullptr;
    };
    for (const auto& b : m_bones) bones.push_back(pathFrom(b.lock()));
    out["bones"] = bones;
    out["rootBone"] = pathFrom(m_rootBone.lock());
    out["updateWhenOffscreen"] = updateWhenOffscreen;
    out["localBounds"] = {{"center", {localBounds.center.x, localBounds.center.y, localBounds.center.z}},
                          {"extents", {localBounds.extents.x, localBounds.extents.y, localBounds.extents.z}}};
    out["blendShapeWeights"] = m_weights;
    return out;
}

}  // namespace host
