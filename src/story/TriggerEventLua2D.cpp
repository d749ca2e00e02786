/*
 * Tells a Lua function when another object carrying this component touches this one, passing the
 * other's type, index and flag. The values last reported are cached per contact under the other
 * object's instance id, so a continuing contact is reported again only when one of them changes,
 * and the end of the contact drops the entry.
 */
#include "story/TriggerEventLua2D.h"

#include <exception>
#include <string>

#include "framework/LMDebuger.h"
#include "platform/lua/Function.h"
#include "platform/lua/StackDelegate.h"

namespace Lumara {

void TriggerEventLua2D::OnCreate() {
    m_onLuaDispose.Hook([this] { ReleaseScriptState(); });
}

void TriggerEventLua2D::OnDestroy() {
    // Unhooked first, because the hook captured this object and must not run after it is gone.
    m_onLuaDispose.Unhook();
    ReleaseScriptState();
    _collsions.clear();
}

void TriggerEventLua2D::ReleaseScriptState() {
    luaTable.Release();
    luaTriggerEnterFunction.Release();
}

void TriggerEventLua2D::OnTriggerEnter2D(host::SceneObject& other) {
    if (!Reporting()) return;
    const int id = other.GetInstanceID();
    if (_collsions.count(id)) {
        FrameWork::LMDebuger::LogWarning("TriggerEventLua2D: a second contact begin with " +
                                         std::to_string(id) + " is ignored.");
        return;
    }
    auto trigger = other.GetComponent<TriggerEventLua2D>();
    if (!trigger) return;
    CacheData data{trigger, trigger->type, trigger->index, trigger->flag};
    // Stored before the call, so the entry already exists while the script runs.
    _collsions[id] = data;
    Report(data);
}

void TriggerEventLua2D::OnTriggerStay2D(host::SceneObject& other) {
    if (!Reporting()) return;
    const auto found = _collsions.find(other.GetInstanceID());
    if (found == _collsions.end()) return;
    // The entry does not keep the other component alive, so it may be gone by now.
    auto trigger = found->second.triggerEventLua.lock();
    if (!trigger) return;
    CacheData& cached = found->second;
    if (cached.type == trigger->type && cached.index == trigger->index && cached.flag == trigger->flag)
        return;
    cached.type = trigger->type;
    cached.index = trigger->index;
    cached.flag = trigger->flag;
    // The call may change this component's cache: report from a copy.
    const CacheData data = cached;
    Report(data);
}

void TriggerEventLua2D::OnTriggerExit2D(host::SceneObject& other) {
    // Runs without the Reporting check, so contacts that end while reporting is off are forgotten
    // too.
    _collsions.erase(other.GetInstanceID());
}

void TriggerEventLua2D::Report(const CacheData& data) {
    // A script error is logged here and does not reach the contact callbacks.
    try {
        luab::LuaDelegate<void(luab::Ref, int32_t, int32_t, int32_t)> call(luaTriggerEnterFunction);
        call(luaTable, data.type, data.index, data.flag);
    } catch (const std::exception& e) {
        FrameWork::LMDebuger::LogException(e);
    }
}

}  // namespace Lumara
