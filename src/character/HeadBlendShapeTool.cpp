/*
 * Collects a head's skinned renderers at start, then sets blend weights on them and turns both
 * eyes. The shape list comes from the first renderer alone, yet setBlend passes the same index to
 * each renderer, so the meshes need matching shape orders.
 */
#include "character/HeadBlendShapeTool.h"

#include <stdexcept>

#include "platform/host/ComponentRegistry.h"
#include "platform/host/SceneObject.h"

namespace LMPhysics {

void HeadBlendShapeTool::OnStart() {
    std::vector<std::shared_ptr<host::SkinnedMeshRenderer>> found;
    Object()->GetComponentsInChildren(found);
    if (found.empty())
        throw std::runtime_error("HeadBlendShapeTool on '" + Object()->Name() +
                                 "' found no active skinned renderer.");
    // Assigned after the empty check, so a throw leaves the earlier list in place.
    smRenders = std::move(found);
    const auto& mesh = smRenders.front()->SharedMesh();
    if (!mesh) return;
    for (int i = 0; i < mesh->BlendShapeCount(); ++i)
        blendDatas.push_back({mesh->GetBlendShapeName(i), i, 0});
}

void HeadBlendShapeTool::setBlend(int index, int value) {
    for (const auto& renderer : smRenders)
        if (renderer && !renderer->IsDestroyed())
            renderer->SetBlendShapeWeight(index, static_cast<float>(value));
}

void HeadBlendShapeTool::TurnEyes(const glm::vec3& worldAxis, int degrees) {
    for (const auto& eye : {LeftEye, rightEye})
        if (eye && !eye->IsDestroyed()) eye->transform().Rotate(worldAxis, static_cast<float>(degrees));
}

void HeadBlendShapeTool::RotateY(int degress) {
    // Rotate adds to the current pose, so just the difference is passed: RotateY(30) and then
    // RotateY(10) turn the eyes by 30 and then by -20 degrees.
    TurnEyes({0, 1, 0}, degress - preY);
    preY = degress;
}

void HeadBlendShapeTool::RotateX(int degress) {
    TurnEyes({1, 0, 0}, degress - preX);
    preX = degress;
}

void HeadBlendShapeTool::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    if (fields.contains("LeftEye")) LeftEye = context.ResolveObject(fields["LeftEye"]);
    if (fields.contains("rightEye")) rightEye = context.ResolveObject(fields["rightEye"]);
}

}  // namespace LMPhysics
