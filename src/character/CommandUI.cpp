/*
 * Times how long the screen is pressed and asks Lua to open a window once the limit is passed.
 * Each update adds the frame time while mouse button 0 or a touch is down, and a release sets the
 * count back to zero.
 */
#include "character/CommandUI.h"

#include "platform/host/Host.h"
#include "platform/host/JsonFields.h"
#include "script/LuaManager.h"

#ifndef LUMARA_DEVELOPER_TOOLS
#define LUMARA_DEVELOPER_TOOLS 0
#endif

namespace LMPhysics {

bool CommandUI::DeveloperTools = LUMARA_DEVELOPER_TOOLS != 0;

void CommandUI::ReadFields(const nlohmann::json& fields, host::FieldContext& /*context*/) {
    responseTime = host::FloatField(fields, "responseTime", responseTime);
}

void CommandUI::OnUpdate() {
    if (!DeveloperTools) return;
    auto& host = host::Host::Current();
    const auto& input = host.Input();
    if (input.GetMouseButton(0) || input.TouchCount() > 0)
        mPressedTime += static_cast<float>(host.Time().deltaTime);
    else
        mPressedTime = 0;
    // The test is strict: with the default of 3, a total of exactly 3 waits for another held
    // frame.
    if (mPressedTime <= responseTime) return;
    mPressedTime = 0;
    // The scripts' Util.CallLuaMethod path: the window module's functions
    // take an implicit self, hence the nil first.
    if (auto* lua = FrameWork::LuaManager::Instance())
        lua->CallFunction(std::string(WindowModule) + "." + OpenFunction,
                          {luab::Value(), luab::Value(WindowName)});
}

}  // namespace LMPhysics
