#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "platform/host/Component.h"
#include "platform/host/Contacts2D.h"
#include "platform/lua/Ref.h"
#include "story/LuaDisposeHook.h"

namespace Lumara {

class TriggerEventLua2D;

// The numbers of the component on the other side of a contact, as last
// reported.
struct CacheData {
    std::weak_ptr<TriggerEventLua2D> triggerEventLua;
    int32_t type = 0;
    int32_t index = 0;
    int32_t flag = 0;
};

// Tells a Lua function of the 2D contacts of its object with objects that
// carry this component too, with the other side's three numbers, and again
// when those change while the contact lasts.
class TriggerEventLua2D : public host::Component, public host::ContactReceiver2D {
public:
    luab::Ref luaTable;
    luab::Ref luaTriggerEnterFunction;
    int32_t type = 0;
    int32_t index = 0;
    int32_t flag = 0;
    bool disableTrigger = false;
    // The objects in contact, by the other object's instance id.
    std::map<int, CacheData> _collsions;

    void OnTriggerEnter2D(host::SceneObject& other) override;
    void OnTriggerStay2D(host::SceneObject& other) override;
    void OnTriggerExit2D(host::SceneObject& other) override;

    void OnCreate() override;
    void OnDestroy() override;

private:
    bool Reporting() const { return !disableTrigger && luaTriggerEnterFunction.IsPresent(); }
    void Report(const CacheData& data);
    void ReleaseScriptState();

    LuaDisposeHook m_onLuaDispose;
};

}  // namespace Lumara
