#include "update/DownloadTask.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "platform/lua/Callback.h"
#include "platform/lua/Value.h"
#include "update/IPathDownloadHandlerTask.h"

namespace FrameWork {

namespace {

luab::Value RecordValue(const DownFileInfoPtr& info) {
    return info ? luab::Value::Object(info) : luab::Value();
}

}  // namespace

void DownloadTask::CallScript(const luab::Ref& fn, std::vector<luab::Value> args) const {
    luab::Callback(fn, LuaTarget).Call(std::move(args));
}

void DownloadTask::InternalOnTaskDone(bool state) {
    if (m_onTaskDone) m_onTaskDone();
    if (!OnLuaTaskDone.IsPresent()) return;
    // The scripts may hold a task made natively; hand them this object.
    CallScript(OnLuaTaskDone, {luab::Value::Object(shared_from_this()), luab::Value(state)});
}

void DownloadTask::InternalOnTaskStep(const DownFileInfoPtr& info) {
    if (m_onTaskStep) m_onTaskStep(info);
    CallScript(OnLuaTaskStep, {RecordValue(info)});
}

void DownloadTask::InternalOnTaskFailed(const DownFileInfoPtr& info) {
    if (m_onTaskFailed) m_onTaskFailed(info);
    CallScript(OnLuaTaskFailed, {RecordValue(info)});
}

void DownloadTask::InternalOnTaskProcess(uint64_t total) {
    if (m_onTaskProcess) m_onTaskProcess(total);
    if (total > std::numeric_limits<uint32_t>::max())
        throw std::overflow_error("download progress " + std::to_string(total) + " does not fit 32 bits");
    CallScript(OnLuaTaskProcess, {luab::Value(static_cast<uint32_t>(total))});
}

void DownloadTask::Clear() {
    LuaTarget = {};
    OnLuaTaskDone = {};
    OnLuaTaskStep = {};
    OnLuaTaskFailed = {};
    OnLuaTaskProcess = {};
}

void DownloadTask::Dispose() {
    if (auto list = m_downloadHandler.lock()) {
        if (!list->IsOver()) list->DestoryList();
        m_downloadHandler.reset();
    }
    Clear();
}

}  // namespace FrameWork
