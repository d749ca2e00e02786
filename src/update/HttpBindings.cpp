/*
 * Exposes the HTTP downloader to Lua: settings, records, callbacks, downloaders, the HttpFacade
 * entry points and the DownloadHost. RegisterHttpBindings runs one function per group, and
 * AddHttpDelegates separately names the callback signatures. A script obtains a record, or passes
 * a URL, adds callbacks and a DownloadHandler, and starts the transfer through a downloader or the
 * facade. The bindings keep one piece of state of their own, the network listeners that scripts
 * have put on a host, so that assigning a new list can take the old ones off again.
 */
#include "update/HttpBindings.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/lua/DelegateFactory.h"
#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"
#include "update/CancellationTokenSource.h"
#include "update/DownloadCallback.h"
#include "update/DownloadCheckAssetBundle.h"
#include "update/DownloadConfig.h"
#include "update/DownloadHandler.h"
#include "update/DownloadHost.h"
#include "update/DownloadInfo.h"
#include "update/DownloadInfoData.h"
#include "update/DownloadInfoFactory.h"
#include "update/DownloadInfoFile.h"
#include "update/DownloadListCallback.h"
#include "update/DownloadState.h"
#include "update/DownloaderData.h"
#include "update/DownloaderFile.h"
#include "update/DownloaderList.h"
#include "update/HttpFacade.h"
#include "update/VersionDiffFile.h"

namespace FrameWork {

namespace {

using namespace HttpDownLoad;
using Handle = std::shared_ptr<DownloadHandler>;
using Info = std::shared_ptr<DownloadInfo>;
using ListCallback = std::shared_ptr<DownloadListCallback>;
using Diff = std::shared_ptr<VersionDiffFile>;
using Text = std::optional<std::string>;
using StateFunc = DownloadCallback::StateFunc;
using BytesFunc = DownloadCallback::BytesFunc;
using TaskFunc = DownloadListCallback::TaskFunc;
using NetworkFunc = DownloadHost::NetworkListener;

// AddHttpDelegates spells this prefix out in its own strings, so a rename has to be made there
// too.
constexpr const char* kModule = "FrameWork.HttpDownLoad";

// The scripts' record maps are Lua tables by entry name; nil for no index.
std::optional<PackIndex::Map> ToScript(const std::shared_ptr<const PackIndex::Map>& index) {
    // The map is copied, so a script that adds or removes entries in its table leaves the shared
    // index as it was.
    return index ? std::optional<PackIndex::Map>(*index) : std::nullopt;
}

void RegisterConfig(luab::State& state) {
    using C = DownloadConfig;
    // Reads the atomic once and gives the plain count, so a timeout of 5 seconds reaches Lua as
    // 5000. The lambda captures nothing, and the getters below hold a copy of it because they
    // outlive this function.
    auto ms = [](const std::atomic<std::chrono::milliseconds>& value) {
        return static_cast<int64_t>(value.load().count());
    };
    // The duration settings need a getter and setter pair to convert between milliseconds and a
    // Lua number. The remaining settings are bound directly as static variables, so scripts read
    // and write the same values as the C++ code.
    luab::Module(state, kModule)
        .StaticClass("DownloadConfig")
        .StaticVariable("RetryCount", &C::RetryCount)
        .StaticVariable("BufferSize", &C::BufferSize)
        .StaticVariable("SpeedLimit", &C::SpeedLimit)
        // The two durations in milliseconds; the downloads use TimeoutMS and
        // ReadWriteTimeoutMs.
        .StaticProperty(
            "Timeout", [ms] { return ms(C::Timeout); },
            [](int64_t v) { C::Timeout = std::chrono::milliseconds(v); })
        .StaticProperty(
            "ReadWriteTimeout", [ms] { return ms(C::ReadWriteTimeout); },
            [](int64_t v) { C::ReadWriteTimeout = std::chrono::milliseconds(v); })
        .StaticVariable("TimeoutMS", &C::TimeoutMS)
        .StaticVariable("ReadWriteTimeoutMs", &C::ReadWriteTimeoutMs)
        .StaticVariable("SpeedSampleInterval", &C::SpeedSampleInterval);
}

// Registers the two enums, then the base record, then the data and file records that extend it.
// The three record classes get no constructor here. Scripts create records through
// DownloadInfoFactory at the end of this function.
void RegisterRecords(luab::State& state) {
    luab::Module module(state, kModule);
    module.Enum<DownloadState>("DownloadState")
        .Value("DownloadFailed", DownloadState::DownloadFailed)
        .Value("DownloadComplete", DownloadState::DownloadComplete)
        .Value("DownloadCanceled", DownloadState::DownloadCanceled);
    module.Enum<DownLoadType>("DownLoadType")
        .Value("DownloadData", DownLoadType::DownloadData)
        .Value("DownloadFile", DownLoadType::DownloadFile);

    module.Class<DownloadInfo>("DownloadInfo")
        .Property("Url", &DownloadInfo::Url)
        // {first, last}, both inclusive; nil for the whole resource.
        .Property(
            "RequestRange",
            [](const DownloadInfo& r) -> std::optional<std::vector<int32_t>> {
                // An unset range becomes nil rather than an empty table, which keeps the meaning
                // of the whole resource distinct from a range.
                if (!r.RequestRange) return std::nullopt;
                return std::vector<int32_t>{r.RequestRange->first, r.RequestRange->second};
            },
            [](DownloadInfo& r, std::optional<std::vector<int32_t>> range) {
                // Assigning nil clears the range, so a record can be turned back into a request
                // for the whole resource.
                if (!range) {
                    r.RequestRange.reset();
                    return;
                }
                // The size is tested before the elements are read, and a table with one or three
                // numbers raises while the record still holds its former range.
                if (range->size() != 2)
                    throw std::invalid_argument("Failed to set 'RequestRange': it takes {first, last}.");
                // Both ends are included, so assigning {0, 99} asks for 100 bytes and {100, 199}
                // for the 100 after them.
                r.RequestRange = DownloadInfo::Range((*range)[0], (*range)[1]);
            })
        .Property("ContentLength", &DownloadInfo::ContentLength)
        .Property("DownloadedLength", &DownloadInfo::DownloadedLength)
        .Property("Data", &DownloadInfo::Data)
        .Property("DownloadComplete", [](const DownloadInfo& r) { return r.DownloadComplete(); })
        .Method("ToString", [](const DownloadInfo& r) { return r.ToString(); });
    // The two derived records add just their own fields. URL, range and lengths are bound once, on
    // the base above.
    module.Class<DownloadInfoData, DownloadInfo>("DownloadInfoData")
        .Property("Buffer", &DownloadInfoData::Buffer);
    module.Class<DownloadInfoFile, DownloadInfo>("DownloadInfoFile")
        .Property("FilePath", &DownloadInfoFile::FilePath)
        .Property("TrimmedPath", &DownloadInfoFile::TrimmedPath)
        .Property("MD5", &DownloadInfoFile::MD5);

    using F = DownloadInfoFactory;
    // The same script name is registered twice, once without and once with a range. The two forms
    // differ in their number of arguments, one against three here and two against four for files,
    // so a new form should keep the counts distinct.
    module.StaticClass("DownloadInfoFactory")
        .StaticMethod("GetDownloadInfoData",
                      [](const std::string& url) { return F::GetDownloadInfoData(url); })
        .StaticMethod("GetDownloadInfoData",
                      [](const std::string& url, int32_t start, int32_t end) {
                          return F::GetDownloadInfoData(url, start, end);
                      })
        .StaticMethod(
            "GetDownloadInfoFile",
            [](const std::string& url, Text filePath) { return F::GetDownloadInfoFile(url, filePath); })
        .StaticMethod("GetDownloadInfoFile",
                      [](const std::string& url, Text filePath, int32_t start, int32_t end) {
                          // The file path is optional in both file forms, and a nil is passed to
                          // the factory as an empty optional.
                          return F::GetDownloadInfoFile(url, filePath, start, end);
                      });
}

void RegisterCallbacks(luab::State& state) {
    luab::Module module(state, kModule);
    // The checker methods work on a raw record pointer, while scripts hold records as shared
    // pointers. The lambdas bridge the two, and the argument keeps the record alive for the length
    // of the call.
    module.Class<IDownloadChecker>("IDownloadChecker")
        .Method("CheckFileCompleted",
                [](IDownloadChecker& c, const Info& info) { return c.CheckFileCompleted(info.get()); })
        .Method("SetContentLength", [](IDownloadChecker& c, const Info& info, int64_t declared) {
            return c.SetContentLength(info.get(), declared);
        });
    // This is the checker scripts can create themselves. The interface above has no constructor.
    module.Class<DownloadCheckAssetBundle, IDownloadChecker>("DownloadCheckAssetBundle").Constructor<>();

    module.Class<IDownloadCallback>("IDownloadCallback")
        .Method("DownloadStateCallback", &IDownloadCallback::DownloadStateCallback)
        .Method("ProgressCallback", &IDownloadCallback::ProgressCallback);
    // Both functions have empty defaults, so a script may leave out the bytes function, or both,
    // and set them later through the properties.
    module.Class<DownloadCallback, IDownloadCallback>("DownloadCallback")
        .Constructor(
            [](StateFunc stateFn, BytesFunc bytesFn) {
                return std::make_shared<DownloadCallback>(std::move(stateFn), std::move(bytesFn));
            },
            luab::WithDefaults(StateFunc(), BytesFunc()))
        .Property(
            "DownloadState", [](const DownloadCallback& c) { return c.DownloadState; },
            [](DownloadCallback& c, StateFunc fn) { c.DownloadState = std::move(fn); })
        .Property(
            "DownloadBytes", [](const DownloadCallback& c) { return c.DownloadBytes; },
            [](DownloadCallback& c, BytesFunc fn) { c.DownloadBytes = std::move(fn); });
    // Extends DownloadCallback with a third function for the task as a whole. Both the class and
    // its interface are named as bases, and it is the interface that Download and
    // DownloadFileAsync take.
    module.Class<DownloadListCallback, DownloadCallback, IDownloadCallback>("DownloadListCallback")
        .Constructor(
            [](StateFunc stateFn, BytesFunc bytesFn, TaskFunc taskFn) {
                return std::make_shared<DownloadListCallback>(std::move(stateFn), std::move(bytesFn),
                                                              std::move(taskFn));
            },
            luab::WithDefaults(StateFunc(), BytesFunc(), TaskFunc()))
        .Property(
            "TaskState", [](const DownloadListCallback& c) { return c.TaskState; },
            [](DownloadListCallback& c, TaskFunc fn) { c.TaskState = std::move(fn); })
        .Method("TaskCallback", &DownloadListCallback::TaskCallback);
}

// Binds what runs and steers a transfer. A script creates a DownloadHandler, passes it when
// starting a download, and uses the same object afterwards to stop, resume or cancel.
void RegisterDownloaders(luab::State& state) {
    luab::Module module(state, kModule);
    // No constructor is bound, so here scripts get a token source through the CancellationToken
    // property of a handler.
    module.Class<CancellationTokenSource>("CancellationTokenSource")
        .Method("Cancel", &CancellationTokenSource::Cancel)
        .Property("IsCancellationRequested", &CancellationTokenSource::IsCancellationRequested);
    module.Class<DownloadHandler>("DownloadHandler")
        .Constructor<>()
        .Property("CancellationToken", [](DownloadHandler& h) { return h.CancellationToken(); })
        .Method("WaitOne", &DownloadHandler::WaitOne)
        .Method("Stop", &DownloadHandler::Stop)
        .Method("Resume", &DownloadHandler::Resume)
        .Method("Cancel", &DownloadHandler::Cancel)
        .Method("Dispose", &DownloadHandler::Dispose)
        .Method("SetSpeedLimit", &DownloadHandler::SetSpeedLimit)
        .Property("SpeedLimit", [](const DownloadHandler& h) { return h.SpeedLimit(); });

    // Download has a full form with callback and checker and a short one with just record and
    // handle. The overloads are wrapped in lambdas, since a bare member pointer would not say
    // which of them is meant.
    module.Class<Downloader>("Downloader")
        .Property("DownLoadType", [](const Downloader& d) { return d.DownLoadType(); })
        .Method("Download",
                [](Downloader& d, const Info& info, std::shared_ptr<IDownloadCallback> callback,
                   const Handle& handle, std::shared_ptr<IDownloadChecker> checker) {
                    d.Download(info, callback, handle, checker);
                })
        .Method("Download",
                [](Downloader& d, const Info& info, const Handle& handle) { d.Download(info, handle); });
    // The base can't be created from a script through this registration, but these two can. They
    // add nothing else, as Download and DownLoadType are bound on the base.
    module.Class<DownloaderData, Downloader>("DownloaderData").Constructor<>();
    module.Class<DownloaderFile, Downloader>("DownloaderFile").Constructor<>();
}

void RegisterFacade(luab::State& state) {
    using H = HttpFacade;
    using luab::Overload;
    using Url = const std::string&;
    using Hd = const Handle&;
    using Cb = const StateFunc&;
    using Path = const Text&;
    using Data = H::DataPtr;
    using File = H::FilePtr;
    using Record = const Info&;
    // The static functions are overloaded, so the Overload signature picks the one that is meant,
    // and the aliases above keep those signatures readable. DownloadFileAsync returns the general
    // record type when given a record and the file type when given a URL and path. DownloadConfig
    // goes through lambdas because its shared index has to become a table, which ToScript does. It
    // is a function of HttpFacade, not the settings class of the same name.
    luab::Module(state, kModule)
        .StaticClass("HttpFacade")
        .StaticMethod("RecycleDownloader", &H::RecycleDownloader)
        .StaticMethod("DownloadDataAsync", Overload<Data(Url, Hd)>(&H::DownloadDataAsync))
        .StaticMethod("DownloadDataAsync", Overload<Data(Url, int32_t, int32_t, Hd)>(&H::DownloadDataAsync))
        .StaticMethod("DownloadDataAsync", Overload<Data(Url, Cb, Hd)>(&H::DownloadDataAsync))
        .StaticMethod("DownloadDataAsync",
                      Overload<Data(Url, int32_t, int32_t, Cb, Hd)>(&H::DownloadDataAsync))
        .StaticMethod("DownloadFileAsync", Overload<Info(Record, Hd)>(&H::DownloadFileAsync))
        .StaticMethod("DownloadFileAsync", Overload<File(Url, Path, Hd)>(&H::DownloadFileAsync))
        .StaticMethod("DownloadFileAsync",
                      Overload<File(Url, Path, int32_t, int32_t, Hd)>(&H::DownloadFileAsync))
        .StaticMethod("DownloadFileAsync",
                      Overload<Info(Record, const std::shared_ptr<IDownloadCallback>&, Hd,
                                    const std::shared_ptr<IDownloadChecker>&)>(&H::DownloadFileAsync))
        .StaticMethod("DownloadFileAsync", Overload<File(Url, Path, Cb, Hd)>(&H::DownloadFileAsync))
        .StaticMethod("DownloadFileAsync",
                      Overload<File(Url, Path, int32_t, int32_t, Cb, Hd)>(&H::DownloadFileAsync))
        .StaticMethod("DownloadConfig",
                      [](Url url, Hd handle) { return ToScript(H::DownloadConfig(url, handle)); })
        .StaticMethod("DownloadConfig",
                      [](Url url, Text saveDir, Hd handle) {
                          // The second form takes a save folder between URL and handle. It may be
                          // nil, and the result is nil when there is no index.
                          return ToScript(H::DownloadConfig(url, saveDir, handle));
                      })
        .StaticMethod("DownloadVersionData", &H::DownloadVersionData)
        .StaticMethod("DownloadPackageConfig", &H::DownloadPackageConfig)
        .StaticMethod("DownloadPackFileList", &H::DownloadPackFileList)
        .StaticMethod("DownloadPackList", &H::DownloadPackList)
        .StaticMethod("DownloadFileList", &H::DownloadFileList);
}

// The listeners scripts put on each host's NetworkStateChangedEvent, with
// the ids the host gave them. Main thread (scripts only).
class ScriptNetworkListeners {
public:
    // Returns copies of the functions without their ids. Changing the returned list has no effect
    // on the host until it is assigned back, which leads to Set.
    static std::vector<NetworkFunc> Get(DownloadHost& host) {
        std::vector<NetworkFunc> out;
        for (auto& [fn, id] : Of(host)) out.push_back(fn);
        return out;
    }
    // Replaces the scripts' listeners of `host` by `listeners`.
    static void Set(DownloadHost& host, std::vector<NetworkFunc> listeners) {
        // The reference leads into the stored map, so the changes below are what the next Get
        // returns.
        auto& held = Of(host);
        // Functions can't be compared with each other, so the saved ids are the way to take
        // listeners off. Ids not held here are left alone, and listeners added by C++ code stay on
        // the host. This has to come before the clear, which discards the ids.
        for (auto& [fn, id] : held) host.RemoveNetworkStateChangedListener(id);
        held.clear();
        // Empty functions are skipped, as they could not be called. If f and g are held and a
        // script assigns {f, h}, both old ones are removed first, then f is added again under the
        // id the host returns now, followed by h.
        for (auto& fn : listeners)
            if (fn) held.emplace_back(fn, host.AddNetworkStateChangedListener(fn));
    }

private:
    using Entries = std::vector<std::pair<NetworkFunc, int>>;
    using Key = std::weak_ptr<host::Component>;
    // Finds the entries of one host, creating an empty list at the first request. The host has to
    // be owned by a shared_ptr: otherwise weak_from_this gives an expired key, and the next call
    // would drop what was stored under it.
    static Entries& Of(DownloadHost& host) {
        // The map lives as long as the program but does not keep a host alive, as its keys are
        // weak. owner_less orders them by ownership, which stays the same after the host is gone,
        // so the map remains correctly sorted. A raw address could be reused by a later host.
        static std::map<Key, Entries, std::owner_less<Key>> all;
        // A gone host's entries would be matched by nothing again.
        std::erase_if(all, [](const auto& entry) { return entry.first.expired(); });
        // Map elements keep their place when others are added or erased, so the returned reference
        // stays valid while the caller works on it.
        return all[host.weak_from_this()];
    }
};

// The host is registered in "FrameWork" itself, not in the module that the other functions of this
// file use.
void RegisterHost(luab::State& state) {
    luab::Module(state, "FrameWork")
        .Class<DownloadHost, BaseManager>("DownloadHost")
        .StaticProperty("Instance", &DownloadHost::Instance)
        .Method("AddDownloadList",
                [](DownloadHost& h, std::shared_ptr<DownloaderList> list) {
                    // A nil list raises a readable script error here and is not passed on to the
                    // host.
                    if (!list) throw std::invalid_argument("Failed to add a download list: no list given.");
                    h.AddDownloadList(std::move(list));
                })
        .StaticMethod("AcquireCancelToken", &DownloadHost::AcquireCancelToken)
        .StaticMethod("RetainCancelToken", &DownloadHost::RetainCancelToken)
        .StaticMethod("CancelAllTask", &DownloadHost::CancelAllTask)
        .StaticMethod("ReceiveReporter", &DownloadHost::ReceiveReporter)
        .StaticMethod("RestrictSpeed", &DownloadHost::RestrictSpeed)
        .StaticMethod("SetSampleInterval", &DownloadHost::SetSampleInterval)
        .StaticMethod("ResetTimer", &DownloadHost::ResetTimer)
        .Property(
            "NetworkReachability", [](const DownloadHost& h) { return h.NetworkReachability(); },
            [](DownloadHost& h, int value) { h.NetworkReachability(value); })
        .Property("NetworkReachabilityValue",
                  [](const DownloadHost& h) { return h.NetworkReachabilityValue(); })
        // A list of functions (before, now): read it, change it, assign it back.
        .Property(
            "NetworkStateChangedEvent", [](DownloadHost& h) { return ScriptNetworkListeners::Get(h); },
            [](DownloadHost& h, std::vector<NetworkFunc> listeners) {
                // Assignment replaces the complete set that scripts have installed, so an empty
                // table removes their listeners. A script that wants to add one has to read the
                // list first, or it drops those of other scripts.
                ScriptNetworkListeners::Set(h, std::move(listeners));
            });
}

}  // namespace

// The groups are registered from settings through to the host, and within a group a base class
// comes before the classes derived from it. A new class should follow the same pattern.
void RegisterHttpBindings(luab::State& state) {
    RegisterConfig(state);
    RegisterRecords(state);
    RegisterCallbacks(state);
    RegisterDownloaders(state);
    RegisterFacade(state);
    RegisterHost(state);
}

// Pairs C++ callback signatures with the type names scripts use for them. This goes to a
// DelegateFactory rather than the Lua state, so it is a separate step from RegisterHttpBindings.
void AddHttpDelegates(luab::DelegateFactory& factory) {
    // The first three have the same parameters as the functions ExecuteSimpleDownload passes to
    // its list callback: success with a record, two byte counts, and the final result. The last
    // carries the network state before and now, and sits directly in "FrameWork" like
    // DownloadHost.
    factory
        .Add<void(bool, const std::shared_ptr<DownloadInfo>&)>("FrameWork.HttpDownLoad.DownloadStateCallBack")
        .Add<void(uint64_t, uint64_t)>("FrameWork.HttpDownLoad.DownloadBytesCallBack")
        .Add<void(bool)>("FrameWork.HttpDownLoad.TaskStateCallBack")
        .Add<void(int, int)>("FrameWork.NetworkStateChangedCallBack");
}

}  // namespace FrameWork
