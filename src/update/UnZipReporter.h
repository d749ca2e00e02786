#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/lua/Callback.h"
#include "platform/lua/Ref.h"
#include "platform/lua/Value.h"

namespace FrameWork {

// The callbacks of the two extraction components and the order they are
// called in: the native callback when set, then the Lua function when set,
// with LuaTarget first when that is set. Main thread.
template <class FailedCallBack>
class UnZipReporter {
public:
    using OnTaskDoneCallBack = std::function<void()>;
    using OnTaskProcessCallBack = std::function<void(uint32_t UnZipCount)>;
    using OnTaskFailedCallBack = FailedCallBack;

    OnTaskDoneCallBack TaskDone;
    OnTaskFailedCallBack TaskFailed;
    OnTaskProcessCallBack TaskProcess;
    luab::Ref LuaTarget;
    luab::Ref OnLuaTaskDone;
    luab::Ref OnLuaProcess;
    luab::Ref OnLuaTaskFailed;

protected:
    void ReportProgress(uint32_t count) const {
        if (TaskProcess) TaskProcess(count);
        CallLua(OnLuaProcess, {luab::Value(count)});
    }
    void ReportDone() const {
        if (TaskDone) TaskDone();
        CallLua(OnLuaTaskDone, {});
    }
    template <class... Args>
    void ReportFailed(const Args&... args) const {
        if (TaskFailed) TaskFailed(args...);
        CallLua(OnLuaTaskFailed, {luab::Value(args)...});
    }

private:
    void CallLua(const luab::Ref& fn, std::vector<luab::Value> args) const {
        if (fn.IsFunction()) luab::Callback(fn, LuaTarget).Call(std::move(args));
    }
};

}  // namespace FrameWork
