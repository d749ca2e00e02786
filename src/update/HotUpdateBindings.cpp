#include "update/HotUpdateBindings.h"

#include <cstdint>
#include <string>

#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"
#include "update/UnZipThread.h"

namespace FrameWork {

namespace {

void RegisterUnZip(luab::State& state) {
    using U = UnZipThread;
    luab::Module(state, "FrameWork")
        .Class<U, host::Component>("UnZipThread")
        .Property("UnZipFileCount", [](const U& u) { return u.UnZipFileCount(); })
        .Property(
            "TaskDone", [](const U& u) { return u.TaskDone; },
            [](U& u, U::OnTaskDoneCallBack fn) { u.TaskDone = std::move(fn); })
        .Property(
            "TaskFailed", [](const U& u) { return u.TaskFailed; },
            [](U& u, U::OnTaskFailedCallBack fn) { u.TaskFailed = std::move(fn); })
        .Property(
            "TaskProcess", [](const U& u) { return u.TaskProcess; },
            [](U& u, U::OnTaskProcessCallBack fn) { u.TaskProcess = std::move(fn); })
        .Property("LuaTarget", &U::LuaTarget)
        .Property("OnLuaTaskDone", &U::OnLuaTaskDone)
        .Property("OnLuaProcess", &U::OnLuaProcess)
        .Property("OnLuaTaskFailed", &U::OnLuaTaskFailed)
        .Method("RunUnZip", &U::RunUnZip)
        .Method("UnZipThreadWork", &U::UnZipThreadWork)
        .StaticMethod("GetFileCount", &U::GetFileCount)
        .Method("Resest", &U::Resest)
        .Method("ErrorMsg", &U::ErrorMsg);
}

}  // namespace

void RegisterHotUpdateBindings(luab::State& state) {
    RegisterUnZip(state);
}

}  // namespace FrameWork
