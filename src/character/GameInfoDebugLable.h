#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/host/Component.h"
#include "platform/lua/Ref.h"

namespace host {
class Text;
}

namespace FrameWork {
class BaseCommonCallFun;
class LuaManager;
}  // namespace FrameWork

namespace LMPhysics {

// The developer overlay: frame rate, native heap, Lua memory, the build's
// branch and the server time, refreshed every `updateInterval` seconds of
// real time. Every text but `BranchText` may be left out of the template.
class GameInfoDebugLable : public host::Component {
public:
    static constexpr const char* ServerTimeFunction = "GameApp.GetServerTimeStampStringH";

    std::shared_ptr<host::Text> FPSText;
    std::shared_ptr<host::Text> GCText;
    std::shared_ptr<host::Text> LuaMemoryText;
    std::shared_ptr<host::Text> BranchText;
    std::shared_ptr<host::Text> ServerTimeText;
    int32_t clientServerZone = 0;
    bool LockFrame = true;
    luab::Ref GameAppGetServerTimeFun;
    bool starCollectMemory = false;
    float updateInterval = 0.5f;
    double lastInterval = 0;
    int32_t frames = 0;
    float fps = 0;

    // The heap in use, in bytes, as the allocator reports it.
    static uint64_t HeapInUse();

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void OnLuaInit();
    void FetchServerTimeFun(bool warn);
    void Refresh(double now);
    void Unregister();

    // Text references a template names, resolved at creation: a template
    // builds its components parents first, so a child's text element does
    // not exist yet while the overlay's fields are read.
    struct PendingText {
        std::shared_ptr<host::Text> GameInfoDebugLable::*field;
        host::ObjectPtr object;
    };
    std::vector<PendingText> m_pendingTexts;
    // The message set calls the latest registration first, so the handler
    // that loads the game's scripts may run after this overlay's; a lookup
    // that found nothing then tries once more on the next frame.
    bool m_lookupAgain = false;

    // The Lua host the callbacks sit on; they point into this overlay, so
    // they leave with it. Weak, as the host may go first.
    std::weak_ptr<host::Component> m_luaHost;
    std::shared_ptr<FrameWork::BaseCommonCallFun> m_onInit;
    std::shared_ptr<FrameWork::BaseCommonCallFun> m_onDispose;
};

}  // namespace LMPhysics
