#pragma once
#include <cstdint>
#include <vector>

#include "platform/lua/Ref.h"
#include "platform/lua/Value.h"
#include "update/DownFileInfo.h"
#include "update/TaskCallBacks.h"

namespace FrameWork {

// The callbacks of a download task: four native ones and the scripts'
// functions with the table they are methods of. Every report runs the
// native callback first, then the script function (with LuaTarget first when
// present). Main thread only; an error raised by a callback reaches the
// caller of the report. Each task decides which of its native callbacks it
// shows, and what its done report hands the scripts.
class TaskCallbackHolder {
public:
    luab::Ref LuaTarget;
    luab::Ref OnLuaTaskDone;
    luab::Ref OnLuaTaskStep;
    luab::Ref OnLuaTaskFailed;
    luab::Ref OnLuaTaskProcess;

protected:
    // `scriptArgs` makes the done function's arguments, only when there is
    // a done function.
    template <class MakeArgs>
    void ReportDone(MakeArgs&& scriptArgs) const {
        if (OnTaskDone) OnTaskDone();
        if (OnLuaTaskDone.IsPresent()) CallScript(OnLuaTaskDone, scriptArgs());
    }
    void ReportStep(const DownFileInfoPtr& info) const;
    // A null record reaches the scripts as nil.
    void ReportFailed(const DownFileInfoPtr& info) const;
    // The native callback gets the whole count, the scripts a 32-bit one: a
    // larger count raises std::overflow_error (naming `what`) after the
    // native callback ran.
    void ReportProcess(uint64_t total, const char* what) const;

    // Forgets the script table and functions.
    void ClearScriptCallbacks();
    // Forgets the native callbacks too.
    void ClearCallbacks();

    OnTaskDoneCallBack OnTaskDone;
    OnTaskStepCallBack OnTaskStep;
    OnTaskFailedCallBack OnTaskFailed;
    OnTaskProcessCallBack OnTaskProcess;

private:
    void CallScript(const luab::Ref& fn, std::vector<luab::Value> args) const;
};

}  // namespace FrameWork
