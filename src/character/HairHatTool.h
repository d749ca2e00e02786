#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "character/DiyShowTool.h"
#include "platform/host/Component.h"

namespace LMPhysics {

// Beside a DiyShowTool: takes the preview's current hat and hair.
class HairHatTool : public host::Component {
public:
    host::ObjectPtr hair;
    host::ObjectPtr hat;
    std::shared_ptr<DiyShowTool> diyShowTool;
    // Held for the editor; nothing reads them.
    glm::vec3 mHatOffSet{0.0f};
    glm::vec3 mHatRotation{0.0f};
    glm::vec3 mHatScale{0.0f};

    // Logs, and stops there, when the tool, its hat or its hair is missing.
    void SaveCurConfig();
};

}  // namespace LMPhysics
