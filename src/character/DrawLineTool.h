#pragma once
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/host/Component.h"
#include "platform/host/Gui.h"

namespace host {
class Material;
}

namespace LMPhysics {

// Draws the path of a pointer drag over the screen: points at least
// `interval` pixels apart, in normalized screen coordinates, joined by
// lines of `lineMaterial` while the drag lasts.
class DrawLineTool : public host::Component, public host::GuiReceiver {
public:
    bool beginDraw = false;
    float interval = 0;
    std::vector<glm::vec3> posList;
    glm::vec3 curPos{0.0f};
    std::shared_ptr<host::Material> lineMaterial;

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    void OnGUI(host::Gui& gui) override;
    void OnLateUpdate() override;

private:
    void DrawLines() const;
};

}  // namespace LMPhysics
