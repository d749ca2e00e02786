/*
 * Makes the hot-update classes callable from Lua. Four registration functions, run in sequence by
 * RegisterHotUpdateBindings, fill the "FrameWork" module with the request factories, the static
 * helper, the unzip component and the repair workers. Most entries forward straight to a C++
 * member. Small lambdas stand in where a callback is stored, or where a version has to be turned
 * into text by VersionText before HotUpdateHelper sees it. Bad version values therefore raise an
 * error at the Lua boundary, before a record is built or a download started.
 */
#include "update/HotUpdateBindings.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"
#include "update/ClearUntrackedFilesWrapper.h"
#include "update/ExecuteBase.h"
#include "update/ExecuteHandler.h"
#include "update/DownloadHandler.h"
#include "update/DownloadInfoFile.h"
#include "update/DownloadTask.h"
#include "update/HotUpdateHelper.h"
#include "update/PathDownloadHandler.h"
#include "update/IDownloadChecker.h"
#include "update/SimpleRequestFactory.h"
#include "update/SimpleWebRequest.h"
#include "update/VersionDiffFile.h"
#include "update/ResetAppWrapper.h"
#include "update/UnZipThread.h"

namespace FrameWork {

namespace {

// The quoted names are what scripts look up, so spellings such as "Resest" are part of the script
// interface and have to change together with the scripts. UnZipFileCount has a getter and no
// setter, so scripts can read it but not assign it.
void RegisterUnZip(luab::State& state) {
    using U = UnZipThread;
    // The three Task callbacks go through lambdas that return a copy and move the new function in.
    // The Lua fields below them are bound as plain member pointers. No constructor is bound for
    // this component.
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

// A script creates an ExecuteHandler, sets Progress and Result on it, hands it to one of the two
// wrappers and calls Execute on that wrapper. The handler travels as a shared_ptr, so script and
// worker can refer to the same object.
void RegisterRepair(luab::State& state) {
    using E = ExecuteHandler;
    using Handler = std::shared_ptr<E>;
    luab::Module module(state, "FrameWork");
    module.Class<E>("ExecuteHandler")
        .Constructor<>()
        .Property(
            "Progress", [](const E& e) { return e.Progress; },
            [](E& e, E::ProgressCallBack fn) { e.Progress = std::move(fn); })
        .Property(
            "Result", [](const E& e) { return e.Result; },
            [](E& e, E::ResultCallBack fn) { e.Result = std::move(fn); })
        .Method("ReportResult", &E::ReportResult)
        .Method("ReportProgress", &E::ReportProgress)
        .Method("MarkRatio", &E::MarkRatio);
    // Handler and Execute are bound once on this base and no constructor is given. The two
    // wrappers below name it as their base and add just a constructor.
    module.Class<ExecuteBase>("ExecuteBase")
        .Property("Handler", [](const ExecuteBase& b) { return b.Handler(); })
        .Method("Execute", &ExecuteBase::Execute);
    module.Class<ResetAppWrapper, ExecuteBase>("ResetAppWrapper").Constructor([](Handler handler) {
        return std::make_shared<ResetAppWrapper>(std::move(handler));
    });
    module.Class<ClearUntrackedFilesWrapper, ExecuteBase>("ClearUntrackedFilesWrapper")
        .Constructor(
            [](Handler handler) { return std::make_shared<ClearUntrackedFilesWrapper>(std::move(handler)); });
}

// Versions reach the helper as the scripts hold them: text, or a number
// for the content version; nil is the empty text.
std::string VersionText(const luab::Value& value) {
    // An empty text makes the three version checks in HotUpdateHelper answer false instead of
    // raising, so a nil version means that no update is called for.
    if (value.IsNil()) return {};
    if (value.IsString()) return value.AsString();
    if (value.IsNumber()) {
        const double number = value.AsNumber();
        // The cast to an integer cuts off a fraction, so comparing it with the original finds one:
        // 1.5 becomes 1 and is refused, 120.0 stays 120 and passes.
        if (number != static_cast<double>(static_cast<int64_t>(number)))
            throw std::invalid_argument("Failed to read the version: it is not a whole number.");
        // Converting the integer gives "120". Converting the double itself would give
        // "120.000000", which ParseInteger rejects because of the characters after the digits.
        return std::to_string(static_cast<int64_t>(number));
    }
    throw std::invalid_argument("Failed to read the version: it is neither text nor a number.");
}

// Both factories take the same WebRequestType values, so the enum is registered once, below the
// name of SimpleRequestFactory, and scripts use it for the thread factory too.
void RegisterRequestFactories(luab::State& state) {
    using T = SimpleRequestFactory::WebRequestType;
    luab::Module module(state, "FrameWork");
    module.StaticClass("SimpleRequestFactory").StaticMethod("GetRequest", &SimpleRequestFactory::GetRequest);
    luab::Module(state, "FrameWork.SimpleRequestFactory")
        .Enum<T>("WebRequestType")
        .Value("DownFile", T::DownFile)
        .Value("ServerConfig", T::ServerConfig)
        .Value("VersionData", T::VersionData)
        .Value("TextFile", T::TextFile)
        .Value("PackageConfig", T::PackageConfig);
    module.StaticClass("SimpleThreadRequestFactory")
        .StaticMethod("GetRequest", &SimpleThreadRequestFactory::GetRequest);
}

// Functions without a version argument are bound directly. Those with one take a raw Lua value and
// pass it through VersionText. An optional text argument lets scripts give nil, which for the
// hot-update lists selects the temporary download folder.
void RegisterHelper(luab::State& state) {
    using H = HotUpdateHelper;
    using Diff = std::shared_ptr<VersionDiffFile>;
    using Text = std::optional<std::string>;
    using Task = DownloadTaskPtr;
    luab::Module(state, "FrameWork")
        .StaticClass("HotUpdateHelper")
        .StaticMethod("GetSafeDataFileRequest", &H::GetSafeDataFileRequest)
        .StaticMethod("GetSafeTextFileRequest", &H::GetSafeTextFileRequest)
        .StaticMethod("GetSafePackageConfigRequest", &H::GetSafePackageConfigRequest)
        .StaticMethod("GetSafeServerConfigRequest", &H::GetSafeServerConfigRequest)
        .StaticMethod("GetSafeVersionDataRequestEx", &H::GetSafeVersionDataRequestEx)
        .StaticMethod("GetSafePackageConfigRequestEx", &H::GetSafePackageConfigRequestEx)
        .StaticMethod("NeedResCheck", &H::NeedResCheck)
        .StaticMethod("CheckForceCoreUpdata",
                      [](luab::Value v) { return H::CheckForceCoreUpdata(VersionText(v)); })
        .StaticMethod("CheckForceHotUpdata",
                      [](luab::Value v) { return H::CheckForceHotUpdata(VersionText(v)); })
        .StaticMethod("CheckSelectHotUpdate",
                      [](luab::Value v) { return H::CheckSelectHotUpdate(VersionText(v)); })
        .StaticMethod("GenHotUpdateDownList",
                      [](const std::string& url, luab::Value version, Diff diff, Text savePath) {
                          return H::GenHotUpdateDownList(url, VersionText(version), diff, savePath);
                      })
        .StaticMethod("ExecuteSimpleDownload",
                      [](Task task, std::optional<H::Records> records, int32_t parallelNum) {
                          // Nil records arrive as an empty optional. The helper then logs an error
                          // and returns no handler, whereas an empty table is a valid list.
                          return H::ExecuteSimpleDownload(task, records, parallelNum);
                      })
        .StaticMethod("SimpleDownload",
                      [](Task task, const std::string& url, luab::Value version, Diff diff,
                         const std::string& savePath, int32_t parallelNum) {
                          return H::SimpleDownload(task, url, VersionText(version), diff, savePath,
                                                   parallelNum);
                      })
        .StaticMethod("SimpleDownloadExtension", &H::SimpleDownloadExtension)
        .StaticMethod("ExecuteSimpleDownloadWebRequest", &H::ExecuteSimpleDownloadWebRequest)
        .StaticMethod("ExecuteHotUpdateDownLoad",
                      [](Task task, const std::string& url, luab::Value version, Diff diff,
                         int32_t parallelNum, Text savePath) {
                          // Here parallelNum comes before savePath, the reverse of SimpleDownload.
                          // Scripts pass these by position, so the order has to stay as it is.
                          return H::ExecuteHotUpdateDownLoad(task, url, VersionText(version), diff,
                                                             parallelNum, savePath);
                      })
        .StaticMethod("ExecuteHotUpdateDownLoadInternal",
                      [](Task task, const std::string& url, luab::Value version, Diff diff,
                         int32_t parallelNum, H::CheckerPtr checker, Text savePath) {
                          // With a nil checker this does the same as ExecuteHotUpdateDownLoad,
                          // which forwards to the same function with a null one.
                          return H::ExecuteHotUpdateDownLoadInternal(task, url, VersionText(version), diff,
                                                                     parallelNum, checker, savePath);
                      });
}

}  // namespace

void RegisterHotUpdateBindings(luab::State& state) {
    RegisterRequestFactories(state);
    RegisterHelper(state);
    RegisterUnZip(state);
    RegisterRepair(state);
}

}  // namespace FrameWork
