/*
 * Collects pointer positions during a drag and draws them as a line strip. OnGUI updates the state
 * and draws after each event, OnLateUpdate draws the same state again, and releasing the button
 * empties it.
 */
#include "character/DrawLineTool.h"

#include <glm/geometric.hpp>

#include "platform/graphics/Material.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/host/Host.h"
#include "platform/host/JsonFields.h"
#include "platform/host/LineDrawing.h"

namespace LMPhysics {

void DrawLineTool::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    interval = host::FloatField(fields, "interval", interval);
    if (auto it = fields.find("lineMaterial"); it != fields.end() && it->is_string())
        lineMaterial = std::dynamic_pointer_cast<host::Material>(
            context.LoadAsset(it->get<std::string>(), host::AssetKind::Material));
}

void DrawLineTool::OnGUI(host::Gui& gui) {
    const host::GuiEvent& event = gui.Current();
    switch (event.type) {
        case host::GuiEventType::MouseDown:
            beginDraw = true;
            break;
        case host::GuiEventType::MouseDrag:
            // Spacing is measured in pixels from the last stored point: with interval 5 and a
            // point at (100, 100), (103, 104) is exactly 5 away and skipped, while (104, 104) is
            // stored.
            if (glm::distance(glm::vec3(event.position, 0.0f), curPos) > interval) {
                const auto& app = host::Host::Current().App();
                // Dividing by the screen size gives fractions: x = 480 on a 1920 wide screen is
                // stored as 0.25.
                posList.emplace_back(event.position.x / static_cast<float>(app.screenWidth),
                                     event.position.y / static_cast<float>(app.screenHeight), 0.0f);
                curPos = glm::vec3(event.position, 0.0f);
            }
            break;
        case host::GuiEventType::MouseUp:
            beginDraw = false;
            posList.clear();
            curPos = glm::vec3(0.0f);
            break;
        case host::GuiEventType::Repaint:
            break;
    }
    DrawLines();
}

void DrawLineTool::OnLateUpdate() {
    DrawLines();
}

void DrawLineTool::DrawLines() const {
    if (!beginDraw || !lineMaterial) return;
    host::LineDrawing::DrawLineStrip(*lineMaterial, 0, posList);
}

}  // namespace LMPhysics
