/*
 * Passes task events to the native callback and then to the script function, and drops these
 * callbacks on request. The record reports wrap their record with RecordValue, and script calls go
 * through CallScript, which adds LuaTarget.
 */
#include "update/TaskCallbackHolder.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "platform/lua/Callback.h"

namespace FrameWork {

namespace {

luab::Value RecordValue(const DownFileInfoPtr& info) {
    return info ? luab::Value::Object(info) : luab::Value();
}

}  // namespace

void TaskCallbackHolder::ReportStep(const DownFileInfoPtr& info) const {
    if (OnTaskStep) OnTaskStep(info);
    CallScript(OnLuaTaskStep, {RecordValue(info)});
}

void TaskCallbackHolder::ReportFailed(const DownFileInfoPtr& info) const {
    if (OnTaskFailed) OnTaskFailed(info);
    CallScript(OnLuaTaskFailed, {RecordValue(info)});
}

void TaskCallbackHolder::ReportProcess(uint64_t total, const char* what) const {
    if (OnTaskProcess) OnTaskProcess(total);
    // The cast below would wrap a larger count: 4294967295 still passes, while 4294967296 would
    // reach the scripts as 0. The check applies even when no script function is set.
    if (total > std::numeric_limits<uint32_t>::max())
        throw std::overflow_error(std::string(what) + " of " + std::to_string(total) +
                                  " bytes does not fit 32 bits");
    CallScript(OnLuaTaskProcess, {luab::Value(static_cast<uint32_t>(total))});
}

// Leaves the native callbacks in place; ClearCallbacks builds on this to drop both sets.
void TaskCallbackHolder::ClearScriptCallbacks() {
    LuaTarget = {};
    OnLuaTaskDone = {};
    OnLuaTaskStep = {};
    OnLuaTaskFailed = {};
    OnLuaTaskProcess = {};
}

void TaskCallbackHolder::ClearCallbacks() {
    ClearScriptCallbacks();
    OnTaskDone = nullptr;
    OnTaskStep = nullptr;
    OnTaskFailed = nullptr;
    OnTaskProcess = nullptr;
}

void TaskCallbackHolder::CallScript(const luab::Ref& fn, std::vector<luab::Value> args) const {
    luab::Callback(fn, LuaTarget).Call(std::move(args));
}

}  // namespace FrameWork
