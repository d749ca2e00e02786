#include "update/HotUpdateBindings.h"

#include <cstdint>
#include <memory>
#include <string>

#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"
#include "update/ClearUntrackedFilesWrapper.h"
#include "update/ExecuteBase.h"
#include "update/ExecuteHandler.h"
#include "update/ResetAppWrapper.h"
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

// The repair workers belong with the version-data helper, as its members.
void RegisterRepair(luab::State& state) {
    using E = ExecuteHandler;
    using Handler = std::shared_ptr<E>;
    luab::Module module(state, "FrameWork.AssetBundleVersionControlHelper");
    module.Class<E>("ExecuteHandler")
        .Constructor<>()
        .Property(
            "Progress", [](const E& e) { return e.Progress; },
            [](E& e, E::ProgressCallBack fn) { e.Progress = std::move(fn); })
        .Property(
            "Result", [](const E& e) { return e.Result; }, [](E& e, E::ResultCallBack fn) { e.Result = std::move(fn); })
        .Method("ReportResult", &E::ReportResult)
        .Method("ReportProgress", &E::ReportProgress)
        .Method("MarkRatio", &E::MarkRatio);
    module.Class<ExecuteBase>("ExecuteBase")
        .Property("Handler", [](const ExecuteBase& b) { return b.Handler(); })
        .Method("Execute", &ExecuteBase::Execute);
    module.Class<ResetAppWrapper, ExecuteBase>("ResetAppWrapper").Constructor([](Handler handler) {
        return std::make_shared<ResetAppWrapper>(std::move(handler));
    });
    module.Class<ClearUntrackedFilesWrapper, ExecuteBase>("ClearUntrackedFilesWrapper").Constructor([](Handler handler) {
        return std::make_shared<ClearUntrackedFilesWrapper>(std::move(handler));
    });
}

}  // namespace

void RegisterHotUpdateBindings(luab::State& state) {
    RegisterUnZip(state);
    RegisterRepair(state);
}

}  // namespace FrameWork
