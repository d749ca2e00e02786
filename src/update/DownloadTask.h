#pragma once
#include <cstdint>
#include <memory>

#include "platform/lua/Ref.h"
#include "update/DownFileInfo.h"
#include "update/TaskCallBacks.h"

namespace FrameWork {

class IPathDownloadHandlerTask;

// A callback holder between a downloader and the code waiting for it. Every
// report runs the native callback first, then the script function (with
// LuaTarget first when present). Main thread only; errors raised by a
// callback reach the caller of the report.
class DownloadTask : public std::enable_shared_from_this<DownloadTask> {
public:
    DownloadTask() = default;

    const OnTaskDoneCallBack& OnTaskDone() const { return m_onTaskDone; }
    void SetOnTaskDone(OnTaskDoneCallBack cb) { m_onTaskDone = std::move(cb); }
    const OnTaskStepCallBack& OnTaskStep() const { return m_onTaskStep; }
    const OnTaskFailedCallBack& OnTaskFailed() const { return m_onTaskFailed; }
    void SetOnTaskFailed(OnTaskFailedCallBack cb) { m_onTaskFailed = std::move(cb); }
    const OnTaskProcessCallBack& OnTaskProcess() const { return m_onTaskProcess; }

    luab::Ref LuaTarget;
    luab::Ref OnLuaTaskDone;
    luab::Ref OnLuaTaskStep;
    luab::Ref OnLuaTaskFailed;
    luab::Ref OnLuaTaskProcess;

    // The list ended: true when every file arrived.
    void InternalOnTaskDone(bool state);
    // One file arrived.
    void InternalOnTaskStep(const DownFileInfoPtr& info);
    // One file failed for good; the record may be null.
    void InternalOnTaskFailed(const DownFileInfoPtr& info);
    // Bytes received so far by the whole list. The scripts get it as a
    // 32-bit count: a larger total raises std::overflow_error after the
    // native callback ran.
    void InternalOnTaskProcess(uint64_t total);

    void SetDownloader(const std::shared_ptr<IPathDownloadHandlerTask>& list) { m_downloadHandler = list; }
    std::shared_ptr<IPathDownloadHandlerTask> Downloader() const { return m_downloadHandler.lock(); }
    // Forgets the script table and functions; the native callbacks stay.
    void Clear();
    // Ends a list that still runs (without a report), then Clear().
    void Dispose();

private:
    void CallScript(const luab::Ref& fn, std::vector<luab::Value> args) const;

    OnTaskDoneCallBack m_onTaskDone;
    OnTaskStepCallBack m_onTaskStep;
    OnTaskFailedCallBack m_onTaskFailed;
    OnTaskProcessCallBack m_onTaskProcess;
    std::weak_ptr<IPathDownloadHandlerTask> m_downloadHandler;
};

using DownloadTaskPtr = std::shared_ptr<DownloadTask>;

}  // namespace FrameWork
