/*
 * Shows runtime figures in text elements and keeps one reference to a Lua function that supplies
 * the server time. Text objects named by the template wait in m_pendingTexts until OnCreate turns
 * them into components. OnStart hooks the Lua start and dispose messages and opens the first
 * measuring window; OnUpdate counts frames and calls Refresh once the window is longer than
 * updateInterval. The message callbacks capture this object, so Unregister has to run before it
 * goes away.
 */
#include "character/GameInfoDebugLable.h"

#include <malloc.h>

#include <utility>

#include <fmt/format.h>

#include "framework/CommonCShaperCallFun.h"
#include "framework/GameConfig.h"
#include "framework/LMDebuger.h"
#include "platform/graphics/QualitySettings.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/host/Host.h"
#include "platform/host/JsonFields.h"
#include "platform/host/Text.h"
#include "platform/lua/State.h"
#include "script/LuaManager.h"

namespace LMPhysics {

using FrameWork::LuaManager;

namespace {

void Show(const std::shared_ptr<host::Text>& text, std::string value) {
    if (text) text->text = std::move(value);
}

}  // namespace

// Adds the blocks malloc maps separately (hblkhd) to those in use within its arenas (uordblks), as
// large allocations appear in the first figure alone.
uint64_t GameInfoDebugLable::HeapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<uint64_t>(info.uordblks) + static_cast<uint64_t>(info.hblkhd);
}

void GameInfoDebugLable::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    // Pairs each template key with a pointer to the member it fills, so one loop serves all the
    // texts and OnCreate can assign through the same pointer.
    const std::pair<const char*, std::shared_ptr<host::Text> GameInfoDebugLable::*> texts[] = {
        {"FPSText", &GameInfoDebugLable::FPSText},
        {"GCText", &GameInfoDebugLable::GCText},
        {"LuaMemoryText", &GameInfoDebugLable::LuaMemoryText},
        {"BranchText", &GameInfoDebugLable::BranchText},
        {"ServerTimeText", &GameInfoDebugLable::ServerTimeText}};
    for (const auto& [key, field] : texts)
        if (auto it = fields.find(key); it != fields.end())
            if (auto object = context.ResolveObject(*it))
                m_pendingTexts.push_back({field, std::move(object)});
    clientServerZone = host::IntegerField<int32_t>(fields, "clientServerZone", clientServerZone);
    if (auto it = fields.find("LockFrame"); it != fields.end() && it->is_boolean())
        LockFrame = it->get<bool>();
    updateInterval = host::FloatField(fields, "updateInterval", updateInterval);
}

void GameInfoDebugLable::OnCreate() {
    for (const auto& pending : m_pendingTexts)
        this->*pending.field = pending.object->GetComponent<host::Text>();
    m_pendingTexts.clear();
    // With LockFrame set, the frame rate settings stay as they are. Otherwise the high target and
    // the disabled vertical sync keep them from capping the rate being measured.
    if (LockFrame) return;
    host::Host::Current().App().targetFrameRate = 1000;
    host::QualitySettings::SetVSyncCount(0);
}

void GameInfoDebugLable::OnStart() {
    if (!BranchText) {
        FrameWork::LMDebuger::LogError("GameInfoDebugLable: BranchText is not set on " + Name());
    } else if (auto* config = FrameWork::GameConfig::Config()) {
        BranchText->text = config->PlatformBranchName(config->PlatformBranchl());
    }
    if (auto* lua = LuaManager::Instance()) {
        // Callbacks left from an earlier start must go first, since the members that hold them are
        // about to be overwritten and could no longer be used to remove them.
        Unregister();
        m_luaHost = lua->weak_from_this();
        // A VM that is already complete has sent its start message, so waiting for it would leave
        // the overlay without Lua figures.
        if (lua->IsLuaVMComplete()) {
            OnLuaInit();
        } else {
            m_onInit =
                std::make_shared<FrameWork::CommonCShaperCallFun>([this](const std::any&) { OnLuaInit(); });
            lua->RegisterMsg(LuaManager::MSG_LuaInit, m_onInit);
        }
        // The function belongs to the VM that is closing; calling it later
        // would reach a closed state.
        m_onDispose = std::make_shared<FrameWork::CommonCShaperCallFun>([this](const std::any&) {
            m_lookupAgain = false;
            GameAppGetServerTimeFun.Release();
            GameAppGetServerTimeFun = {};
        });
        lua->RegisterMsg(LuaManager::MSG_LuaDispos, m_onDispose);
    }
    frames = 0;
    lastInterval = host::Host::Current().Time().realtimeSinceStartup;
}

// Runs once the VM is usable, from OnStart, from the start message or from the check in OnUpdate.
// The flag set here also tells OnUpdate that this step has been taken.
void GameInfoDebugLable::OnLuaInit() {
    starCollectMemory = true;
    // The scripts may not be loaded yet (see m_lookupAgain): a miss here is
    // not worth a warning; the one retry warns.
    FetchServerTimeFun(false);
    m_lookupAgain = !GameAppGetServerTimeFun;
}

// Leaves an empty reference when there is no manager or no open state, which makes Refresh skip
// the server time.
void GameInfoDebugLable::FetchServerTimeFun(bool warn) {
    GameAppGetServerTimeFun.Release();
    GameAppGetServerTimeFun = {};
    auto* lua = LuaManager::Instance();
    luab::State* state = lua ? lua->GetState() : nullptr;
    if (state && state->IsOpen()) GameAppGetServerTimeFun = state->GetFunction(ServerTimeFunction, warn);
}

void GameInfoDebugLable::OnUpdate() {
    if (m_onInit && !starCollectMemory) {
        // An asynchronous start fires "LUAINIT" a frame before it reports
        // the VM complete; an overlay started in between waits for a message
        // that already went. Take the step as soon as the VM reports in.
        auto host = m_luaHost.lock();
        // The manager that took the registration must still be the current one; another manager's
        // VM does not count.
        if (host && host.get() == LuaManager::Instance() && LuaManager::Instance()->IsLuaVMComplete())
            OnLuaInit();
    }
    if (m_lookupAgain) {
        m_lookupAgain = false;
        FetchServerTimeFun(true);
    }
    ++frames;
    const double now = host::Host::Current().Time().realtimeSinceStartup;
    if (lastInterval + updateInterval < now) Refresh(now);
}

void GameInfoDebugLable::Refresh(double now) {
    // 30 frames over 0.6 seconds show as 50.00FPS. The elapsed time is used rather than
    // updateInterval, because a window closes on the first frame after the interval has passed.
    fps = static_cast<float>(frames / (now - lastInterval));
    frames = 0;
    lastInterval = now;
    Show(FPSText, fmt::format("{:.2f}FPS", fps));
    if (starCollectMemory && LuaMemoryText) {
        auto* lua = LuaManager::Instance();
        Show(LuaMemoryText, "Lua: " + std::to_string(lua ? lua->LuaMemory() : 0) + " KB");
    }
    Show(GCText, fmt::format("GC:{:.3f}MB", static_cast<double>(HeapInUse()) / 1024.0 / 1024.0));
    if (GameAppGetServerTimeFun && ServerTimeText) {
        auto results = GameAppGetServerTimeFun.Call({luab::Value(clientServerZone)});
        // A call that returns nothing blanks the text rather than leaving an old time on display.
        Show(ServerTimeText, results.empty() ? std::string() : results.front().AsString());
    }
}

// Removes the callbacks if the manager still lives, then drops the pointers either way. A second
// call finds them null and does nothing.
void GameInfoDebugLable::Unregister() {
    auto host = std::dynamic_pointer_cast<LuaManager>(m_luaHost.lock());
    if (host) {
        if (m_onInit) host->RemoveMsg(LuaManager::MSG_LuaInit, m_onInit);
        if (m_onDispose) host->RemoveMsg(LuaManager::MSG_LuaDispos, m_onDispose);
    }
    m_onInit.reset();
    m_onDispose.reset();
    m_luaHost.reset();
}

void GameInfoDebugLable::OnDestroy() {
    Unregister();
    GameAppGetServerTimeFun.Release();
    GameAppGetServerTimeFun = {};
}

}  // namespace LMPhysics
