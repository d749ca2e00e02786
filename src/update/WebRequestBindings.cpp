/*
 * Exposes the download records, the loader centre and the web request classes to Lua, and
 * registers the callback signatures the scripts use with them. RegisterWebRequestBindings runs
 * three helpers, one per group of classes, all writing into the same module.
 * AddWebRequestDelegates is a separate entry that works on a delegate factory instead of a Lua
 * state. The quoted names are what scripts see, so changing one breaks the scripts that use it.
 */
#include "update/WebRequestBindings.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/lua/DelegateFactory.h"
#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"
#include "update/BaseLoaderCenter.h"
#include "update/DownFileInfo.h"
#include "update/DownFileWebRequest.h"
#include "update/DownloadTask.h"
#include "update/PackageConfigRequest.h"
#include "update/PathDownloadHandler.h"
#include "update/TextWebRequest.h"
#include "update/VersionDataFileWebRequest.h"
#include "update/WebPackageConfigRequest.h"
#include "update/WebVersionRequest.h"

namespace FrameWork {

namespace {

// Shared by the registrations below so that the classes land in one Lua table; the enum's module
// path spells the same name out.
constexpr const char* kModule = "FrameWork";
using Records = std::vector<DownFileInfoPtr>;

// Registers the plain data side: the record, its download type, the task and the path handler.
// DownFileInfo comes before its enum because the enum is placed inside the class's own table.
void RegisterRecords(luab::State& state) {
    // Fields are bound by member pointer, so a script writes straight into the record. Loaders
    // read urlPath and SavePath while being constructed, so a change made after that does not
    // reach the running attempt.
    luab::Module(state, kModule)
        .Class<DownFileInfo>("DownFileInfo")
        .Constructor<>()
        .Property("downLoadType", &DownFileInfo::downLoadType)
        .Property("urlPath", &DownFileInfo::urlPath)
        .Property("fileName", &DownFileInfo::fileName)
        .Property("byteLenth", &DownFileInfo::byteLenth)
        .Property("CheckMD5Key", &DownFileInfo::CheckMD5Key)
        .Property("CheckbyteLenght", &DownFileInfo::CheckbyteLenght)
        .Property("SavePath", &DownFileInfo::SavePath)
        .Property("Data", &DownFileInfo::Data)
        .Property("isDelete", &DownFileInfo::isDelete)
        .Property("overWriteDownLoad", &DownFileInfo::overWriteDownLoad)
        .Method("ToString", &DownFileInfo::ToString);
    // Nested in the class table, as the scripts name it.
    luab::Module(state, "FrameWork.DownFileInfo")
        .Enum<DownFileInfo::DownLoadType>("DownLoadType")
        .Value("DownFile", DownFileInfo::DownLoadType::DownFile)
        .Value("DownData", DownFileInfo::DownLoadType::DownData);

    // The OnLua... members are bound as properties for scripts to assign, next to the
    // InternalOn... methods of the same four events: done, step, failed and process.
    luab::Module(state, kModule)
        .Class<DownloadTask>("DownloadTask")
        .Constructor<>()
        .Property("LuaTarget", &DownloadTask::LuaTarget)
        .Property("OnLuaTaskDone", &DownloadTask::OnLuaTaskDone)
        .Property("OnLuaTaskStep", &DownloadTask::OnLuaTaskStep)
        .Property("OnLuaTaskFailed", &DownloadTask::OnLuaTaskFailed)
        .Property("OnLuaTaskProcess", &DownloadTask::OnLuaTaskProcess)
        .Method("InternalOnTaskDone", &DownloadTask::InternalOnTaskDone)
        .Method("InternalOnTaskStep", &DownloadTask::InternalOnTaskStep)
        .Method("InternalOnTaskFailed", &DownloadTask::InternalOnTaskFailed)
        .Method("InternalOnTaskProcess", &DownloadTask::InternalOnTaskProcess)
        .Method("Clear", &DownloadTask::Clear)
        .Method("Dispose", &DownloadTask::Dispose);

    // Only construction and the three control calls are bound; a script cannot read any state from
    // the handler.
    luab::Module(state, kModule)
        .Class<PathDownloadHandler>("PathDownloadHandler")
        .Constructor<>()
        .Method("Stop", &PathDownloadHandler::Stop)
        .Method("Resume", &PathDownloadHandler::Resume)
        .Method("Cancel", &PathDownloadHandler::Cancel);
}

// Binds the centre without a constructor, so scripts obtain it through the static GetLoader.
void RegisterLoaderCentre(luab::State& state) {
    using C = BaseLoaderCenter;
    // StartLoad is bound twice under one name, once for a URL and once for a list of records.
    // Equals compares addresses, so two handles are equal only when they refer to the same centre,
    // and a null argument gives false.
    luab::Module(state, kModule)
        .Class<C>("BaseLoaderCenter")
        .StaticMethod("GetLoader", [] { return C::GetLoader(); })
        .Method("StartLoad", luab::Overload<DownFileInfoPtr(const std::string&)>(&C::StartLoad))
        .Method("StartLoad",
                [](C& c, std::optional<Records> list) {
                    // No list is passed on as a null pointer, while an empty list arrives as a
                    // pointer to an empty vector. The vector is moved, but the records in it are
                    // still the ones the script holds.
                    c.StartLoad(list ? std::make_shared<Records>(std::move(*list)) : nullptr);
                })
        .Method("Clear", &C::Clear)
        .Method("Dispose", &C::Dispose)
        .Method("Equals", [](const C& a, const std::shared_ptr<C>& b) { return b && &a == b.get(); })
        .Property("FileCount", &C::FileCount)
        .Property("FileByteSize", &C::FileByteSize)
        .Property("DownedFileCount", &C::DownedFileCount)
        .Property("DownedFileByteSize", &C::DownedFileByteSize)
        .Property("TryTime", &C::TryTime, &C::SetTryTime)
        .Property("LuaTarget", &C::LuaTarget)
        .Property("OnLuaTaskDone", &C::OnLuaTaskDone)
        .Property("OnLuaTaskStep", &C::OnLuaTaskStep)
        .Property("OnLuaTaskFailed", &C::OnLuaTaskFailed)
        .Property("OnLuaTaskProcess", &C::OnLuaTaskProcess);
}

// Registers the request classes, with SimpleWebRequest first because the others name it as their
// base.
void RegisterRequests(luab::State& state) {
    using S = SimpleWebRequest;
    luab::Module module(state, kModule);
    // Run is overloaded in C++, so each binding has to spell out its signature to select one: a
    // single text, or two.
    module.Class<S>("SimpleWebRequest")
        .Constructor<>()
        .Property("Loader", &S::Loader)
        .Property("url", &S::url)
        .Property("LuaTarget", &S::LuaTarget)
        .Property("OnLuaTaskDone", &S::OnLuaTaskDone)
        .Property("OnLuaTaskFailed", &S::OnLuaTaskFailed)
        .Method("Run", luab::Overload<void(const std::string&)>(&S::Run))
        .Method("Run", luab::Overload<void(const std::string&, const std::string&)>(&S::Run))
        .Method("InternalTaskDone", &S::InternalTaskDone)
        .Method("InternalTaskFailed", &S::InternalTaskFailed)
        .Method("Dispose", &S::Dispose);
    // Adds no members of its own; what scripts use on it comes from the base registration.
    module.Class<DownFileWebRequest, S>("DownFileWebRequest").Constructor<>();
    module.Class<TextWebRequest, S>("TextWebRequest").Constructor<>();
    using V = VersionDataFileWebRequest;
    // TaskDone and TaskFailed go through accessor methods rather than member pointers, so an
    // assignment from a script passes through SetTaskDone or SetTaskFailed.
    module.Class<V, S>("VersionDataFileWebRequest")
        .Constructor<>()
        .Property(
            "TaskDone", [](const V& r) { return r.TaskDone(); },
            [](V& r, V::DoneFn fn) { r.SetTaskDone(std::move(fn)); })
        .Property(
            "TaskFailed", [](const V& r) { return r.TaskFailed(); },
            [](V& r, V::FailedFn fn) { r.SetTaskFailed(std::move(fn)); });
    module.Class<PackageConfigRequest, S>("PackageConfigRequest").Constructor<>();
    // mInfo is given a getter and no setter. The lambda returns by value, so the script receives a
    // copy of the member.
    module.Class<WebVersionRequest, S>("WebVersionRequest")
        .Constructor<>()
        .Property("mInfo", [](const WebVersionRequest& r) { return r.mInfo; });
    // Here mInfo is a shared pointer to the configuration, so the copy handed out still refers to
    // the same configuration object.
    module.Class<WebPackageConfigRequest, S>("WebPackageConfigRequest")
        .Constructor<>()
        .Property("mInfo", [](const WebPackageConfigRequest& r) { return r.mInfo; });
}

}  // namespace

// Records go first, since the loader centre and the requests registered after them use
// DownFileInfo in their signatures.
void RegisterWebRequestBindings(luab::State& state) {
    RegisterRecords(state);
    RegisterLoaderCentre(state);
    RegisterRequests(state);
}

// Ties each delegate name to one C++ signature, which has to stay in step with the callback type
// the C++ side declares.
void AddWebRequestDelegates(luab::DelegateFactory& factory) {
    // Three names share the signature that takes just a record: step, failed and complete. The
    // process callback gets a single 64-bit count, whereas the file progress callback gets the
    // record and two 32-bit values.
    factory.Add<void()>("FrameWork.OnTaskDoneCallBack")
        .Add<void(const DownFileInfoPtr&)>("FrameWork.OnTaskStepCallBack")
        .Add<void(const DownFileInfoPtr&)>("FrameWork.OnTaskFailedCallBack")
        .Add<void(uint64_t)>("FrameWork.OnTaskProcessCallBack")
        .Add<void(const DownFileInfoPtr&, const std::string&)>("FrameWork.FileDonwloadErrorCallBack")
        .Add<void(const DownFileInfoPtr&, uint32_t, uint32_t)>("FrameWork.FileDonwloadProgressCallBack")
        .Add<void(const DownFileInfoPtr&)>("FrameWork.FileDonwloadCompleteCallBack");
}

}  // namespace FrameWork
