/*
 * Walks the transform hierarchy depth first, using one colour set before the walk and one cube
 * size read from the fields.
 */
#include "character/DrawBone.h"

#include "platform/host/JsonFields.h"
#include "platform/host/Transform.h"

namespace LMPhysics {

void DrawBone::ReadFields(const nlohmann::json& fields, host::FieldContext& /*context*/) {
    auto it = fields.find("size");
    // Anything but a three-element array keeps the current size.
    if (it == fields.end() || !it->is_array() || it->size() != 3) return;
    for (int i = 0; i < 3; ++i) size[i] = host::FloatField((*it)[i], "size");
}

void DrawBone::OnDrawDebug() {
    host::DebugDraw::SetColor({1.0f, 0.0f, 0.0f, 1.0f});
    DrawChildren(rootBone());
}

// The recursion ends at bones without children; the root itself gets no cube.
void DrawBone::DrawChildren(const host::Transform& bone) const {
    const glm::vec3 from = bone.Position();
    for (const auto& child : bone.Children()) {
        const auto& childBone = child->transform();
        host::DebugDraw::DrawCube(childBone.Position(), size);
        host::DebugDraw::DrawLine(from, childBone.Position());
        DrawChildren(childBone);
    }
}

}  // namespace LMPhysics
