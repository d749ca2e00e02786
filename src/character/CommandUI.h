#pragma once

#include "platform/host/Component.h"

namespace LMPhysics {

// Opens the developer command window after the screen has been held for
// `responseTime` seconds, and again for every further `responseTime` held.
// It acts only while `DeveloperTools` is on: a template that carries it into
// a player build must not hand every player that window.
class CommandUI : public host::Component {
public:
    static constexpr const char* WindowModule = "uiManager";
    static constexpr const char* OpenFunction = "OpenWndByName";
    static constexpr const char* WindowName = "CommandUI";

    // On in debug and test builds, off in release builds (the build option
    // LUMARA_DEVELOPER_TOOLS); not reachable from the scripts.
    static bool DeveloperTools;

    float mPressedTime = 0;
    float responseTime = 3;

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    void OnUpdate() override;
};

}  // namespace LMPhysics
