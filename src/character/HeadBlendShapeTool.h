#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/SkinnedMeshRenderer.h"
#include "platform/host/Component.h"

namespace LMPhysics {

struct BlendData {
    std::string name;
    int index = 0;
    // A weight slot for the editing tools; nothing here writes it.
    int value = 0;
};

// A face aid on a head object: lists the head meshes' blend shapes, sets one
// shape on all of them at once and turns the eyes. Template fields:
// "LeftEye", "rightEye" (object refs).
class HeadBlendShapeTool : public host::Component {
public:
    std::vector<BlendData> blendDatas;
    host::ObjectPtr LeftEye;
    int preX = 0;
    int preY = 0;
    host::ObjectPtr rightEye;
    std::vector<std::shared_ptr<host::SkinnedMeshRenderer>> smRenders;

    // Throws std::runtime_error, listing nothing, when the object carries no
    // active skinned renderer.
    void OnStart() override;
    void setBlend(int index, int value);
    // Each call sets the eyes' turn from where they started to `degress`
    // about the world up (x) axis, rather than adding to the last turn.
    void RotateY(int degress);
    void RotateX(int degress);

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;

private:
    void TurnEyes(const glm::vec3& worldAxis, int degrees);
};

}  // namespace LMPhysics
