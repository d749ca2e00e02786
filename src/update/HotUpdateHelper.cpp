/*
 * Decides whether an update is due and turns a version diff into running downloads. The checks
 * compare the installed versions held by AssetBundleRouting with the text given by the server. For
 * a download, the bundles in the diff become records carrying URL, checked target path, hash and
 * size. The finished list then goes to the threaded HttpFacade or to a WebRequestDownList
 * component, and the caller gets a handler for it. Records are built completely before a transfer
 * starts, so an error while building leaves nothing running. Shared bundle data is read under
 * CatalogueLock.
 */
#include "update/HotUpdateHelper.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

#include <fmt/format.h>

#include "content/AssetBundleInfo.h"
#include "content/AssetBundleRouting.h"
#include "content/CatalogueLock.h"
#include "framework/FrameWorkConfig.h"
#include "framework/GameConfig.h"
#include "framework/LMDebuger.h"
#include "framework/PathTool.h"
#include "platform/host/SceneObject.h"
#include "update/DownFileInfo.h"
#include "update/DownloadCheckAssetBundle.h"
#include "update/DownloadHandler.h"
#include "update/DownloadInfoFile.h"
#include "update/DownloadListCallback.h"
#include "update/HttpFacade.h"
#include "update/PathWebRequestCenter.h"
#include "update/SimpleRequestFactory.h"
#include "update/VersionDiffFile.h"
#include "update/WebRequestDownList.h"

namespace FrameWork {

using HttpDownLoad::DownloadInfo;
using HttpDownLoad::DownloadInfoFile;
using Type = SimpleRequestFactory::WebRequestType;

namespace {

// Cuts blanks from both ends and leaves inner ones alone. For " 1.2\n" the first kept index is 1
// and the last is 3, so the length is 3 - 1 + 1 = 3 and the result "1.2".
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Blank or empty text has no first character to keep, and substr would throw out_of_range when
    // started at npos.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Records are shared with the registry, which workers read under the lock.
std::string NameOf(const AssetBundleInfo& info) {
    // The name is returned as a copy made while the guard is held, so callers can build URLs and
    // paths from it, or run a routing function, without holding the lock.
    auto guard = CatalogueLock::Read();
    return info.assetBundleName;
}

std::shared_ptr<DownloadInfoFile> MakeRecord(const AssetBundleInfo& info, std::string url,
                                             std::string filePath) {
    auto record = std::make_shared<DownloadInfoFile>(std::move(url), std::move(filePath));
    // One guard covers the three reads, so name, hash and size come from the same state of the
    // shared info. The record is allocated before the lock is taken, which keeps the locked part
    // short.
    auto guard = CatalogueLock::Read();
    record->TrimmedPath = info.assetBundleName;
    record->MD5 = info.md5key;
    record->ContentLength = info.size;
    return record;
}

}  // namespace

std::shared_ptr<SimpleWebRequest> HotUpdateHelper::GetSafeDataFileRequest() {
    return SimpleRequestFactory::GetRequest(Type::DownFile);
}
std::shared_ptr<SimpleWebRequest> HotUpdateHelper::GetSafeTextFileRequest() {
    return SimpleRequestFactory::GetRequest(Type::TextFile);
}
std::shared_ptr<SimpleWebRequest> HotUpdateHelper::GetSafePackageConfigRequest() {
    return SimpleRequestFactory::GetRequest(Type::PackageConfig);
}
std::shared_ptr<SimpleWebRequest> HotUpdateHelper::GetSafeServerConfigRequest() {
    return SimpleRequestFactory::GetRequest(Type::ServerConfig);
}
// The two Ex functions differ from the ones above in their source: they ask
// SimpleThreadRequestFactory, with the same enum values.
std::shared_ptr<SimpleWebRequest> HotUpdateHelper::GetSafeVersionDataRequestEx() {
    return SimpleThreadRequestFactory::GetRequest(Type::VersionData);
}
std::shared_ptr<SimpleWebRequest> HotUpdateHelper::GetSafePackageConfigRequestEx() {
    return SimpleThreadRequestFactory::GetRequest(Type::PackageConfig);
}

bool HotUpdateHelper::NeedResCheck() {
    const auto* config = GameConfig::Config();
    // The pointer is tested first, so a missing config answers false and is not dereferenced.
    // Debug mode switches the check off even when the other two flags are set.
    return config && !config->DebugMode && config->ResBundleMode && config->HotUpdate;
}

// Splits the trimmed text at its dots and reads the pieces as numbers, so "1.2.10" gives {1, 2,
// 10}. Errors quote the text as it was passed in, blanks included.
std::vector<int64_t> HotUpdateHelper::ParseVersion(const std::string& text) {
    const std::string version = Trimmed(text);
    std::vector<int64_t> parts;
    size_t start = 0;
    for (;;) {
        const size_t dot = version.find('.', start);
        // A trailing dot is caught here: for "1.2." the last start equals the length, substr
        // returns an empty piece, and the test below rejects it. Empty text and "1..2" fail the
        // same way.
        const std::string part =
            version.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        int64_t value = -1;
        // from_chars stops at the first character it can't use and still reports success, so "2a"
        // would pass as 2 if end were not compared with the end of the piece. The value is read in
        // 64 bits, which lets 2147483648 be parsed first and then refused by the range test.
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || error != std::errc() || end != part.data() + part.size() || value < 0 ||
            value > INT32_MAX)
            throw std::invalid_argument(fmt::format("'{}' is not a version", text));
        parts.push_back(value);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    // A single number such as "7" and five parts such as "1.2.3.4.5" are both refused. The upper
    // limit matters to CheckForceCoreUpdata, which resizes the result to four parts and would
    // otherwise drop some.
    if (parts.size() < 2 || parts.size() > 4)
        throw std::invalid_argument(fmt::format("'{}' is not a version", text));
    return parts;
}

int64_t HotUpdateHelper::ParseInteger(const std::string& text) {
    std::string number = Trimmed(text);
    // from_chars accepts a minus but no plus, so a leading plus is removed by hand: "+12" reads as
    // 12.
    if (!number.empty() && number[0] == '+') number.erase(0, 1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The whole text has to be consumed, so "12.0" raises, and the number has to fit 32 bits. Text
    // too long even for 64 bits is caught through the error code.
    if (number.empty() || error != std::errc() || end != number.data() + number.size() || value < INT32_MIN ||
        value > INT32_MAX)
        throw std::invalid_argument(fmt::format("'{}' is not an integer", text));
    return value;
}

bool HotUpdateHelper::CheckForceCoreUpdata(const std::string& packageVersion) {
    const auto installed = AssetBundleRouting::Instance().PackVersion();
    // Without an installed package version there is nothing to compare, so no update is forced and
    // the server's text is not even looked at.
    if (!installed) return false;
    if (packageVersion.empty()) {
        LMDebuger::LogError("serverConfig.ForcedUpdate.packageVersion is nil");
        return false;
    }
    auto server = ParseVersion(packageVersion);
    // The installed text is held to the same rules as the server's, so a malformed one raises
    // std::invalid_argument as well.
    auto local = ParseVersion(*installed);
    // An absent part counts lower than any present one.
    server.resize(4, -1);
    local.resize(4, -1);
    // Vectors compare part by part from the left. Server 1.10 is above local 1.9 because 10 > 9,
    // and server 1.2.0 is above local 1.2 because {1, 2, 0, -1} is compared with {1, 2, -1, -1}.
    // Equal versions give false.
    return server > local;
}

bool HotUpdateHelper::CheckForceHotUpdata(const std::string& pathVersion) {
    auto& routing = AssetBundleRouting::Instance();
    const auto installed = routing.AssetVersion();
    // This also asks for an installed package version, which CheckSelectHotUpdate does not.
    // Otherwise the two compare alike, and an empty pathVersion returns false before ParseInteger
    // could raise on it.
    if (!routing.PackVersion() || !installed || pathVersion.empty()) return false;
    return ParseInteger(*installed) < ParseInteger(pathVersion);
}

bool HotUpdateHelper::CheckSelectHotUpdate(const std::string& pathVersion) {
    const auto installed = AssetBundleRouting::Instance().AssetVersion();
    if (!installed || pathVersion.empty()) return false;
    // The comparison is numeric and strict: installed "9" against "10" gives true, though as text
    // "9" would sort higher, and "10" against "10" gives false.
    return ParseInteger(*installed) < ParseInteger(pathVersion);
}

std::optional<HotUpdateHelper::Records> HotUpdateHelper::GetDownloadList(const std::string& url,
                                                                         const std::string& versionCode,
                                                                         const std::string& saveDir,
                                                                         const DiffPtr& diff) {
    // The lambda captures url and versionCode by reference. That holds because ExecuteGetDownload
    // calls it while building the records and does not keep it.
    return ExecuteGetDownload(
        saveDir,
        [&](const std::shared_ptr<AssetBundleInfo>& info) {
            return PathTool::GetDownLoadAssetBundlePath(url, versionCode, NameOf(*info));
        },
        diff);
}

std::optional<HotUpdateHelper::Records> HotUpdateHelper::ExecuteGetDownload(const std::string& saveDir,
                                                                            const UrlRouteFunc& urlRouteFunc,
                                                                            const DiffPtr& diff) {
    auto files = ExecuteGetDownloadEx(saveDir, urlRouteFunc, diff);
    if (!files) return std::nullopt;
    // A vector of file records doesn't convert to a vector of base records, so the pointers are
    // copied over. Both vectors refer to the same record objects.
    return Records(files->begin(), files->end());
}

std::optional<HotUpdateHelper::FileRecords> HotUpdateHelper::ExecuteGetDownloadEx(
    const std::string& saveDir, const UrlRouteFunc& urlRouteFunc, const DiffPtr& diff) {
    // A missing diff or bundle list gives nullopt, which callers treat as a failure. A diff whose
    // list is empty gives an empty vector, and the download goes ahead with nothing to fetch.
    if (!diff) {
        LMDebuger::LogError("GetDownloadList, VersionDiffFile is null.");
        return std::nullopt;
    }
    const auto list = diff->Files();
    if (!list) {
        LMDebuger::LogError("GetDownloadList, VersionDiffFile Get Files is null.");
        return std::nullopt;
    }
    FileRecords records;
    // The count just sets the capacity. It is clamped because a negative value cast to size_t
    // would become a huge number and make reserve throw.
    records.reserve(static_cast<size_t>(std::max(diff->FileCount(), 0)));
    for (const auto& info : *list) {
        if (!info) continue;
        const std::string name = NameOf(*info);
        // Calling an empty std::function would throw bad_function_call, so without a routing
        // function the record gets an empty URL.
        std::string url = urlRouteFunc ? urlRouteFunc(info) : std::string();
        // CombineChecked raises for a name that leaves saveDir. The exception drops the whole
        // list, including records already made for earlier bundles.
        records.push_back(MakeRecord(*info, std::move(url), PathTool::CombineChecked(saveDir, name)));
    }
    return records;
}

HotUpdateHelper::FileRecords HotUpdateHelper::GenHotUpdateDownList(
    const std::string& url, const std::string& version, const DiffPtr& diff,
    const std::optional<std::string>& savePath) {
    // Unlike ExecuteGetDownloadEx, a missing diff raises here, while a diff without a bundle list
    // quietly yields no records.
    if (!diff) throw std::invalid_argument("GenHotUpdateDownList: no VersionDiffFile given.");
    FileRecords records;
    const auto list = diff->Files();
    if (!list) return records;
    records.reserve(list->size());
    for (const auto& info : *list) {
        if (!info) continue;
        const std::string name = NameOf(*info);
        // Presence decides, not content: a savePath that is given but empty is still used as the
        // folder, and nullopt selects the temporary one.
        std::string target = savePath ? PathTool::CombineChecked(*savePath, name)
                                      : PathTool::CombineChecked(PathTool::TempDownLoadPath(), name);
        records.push_back(
            MakeRecord(*info, PathTool::GetDownLoadAssetBundlePath(url, version, name), std::move(target)));
    }
    return records;
}

HotUpdateHelper::HandlerPtr HotUpdateHelper::ExecuteSimpleDownload(const DownloadTaskPtr& task,
                                                                   const std::optional<Records>& records,
                                                                   int32_t parallelNum) {
    if (!records) {
        LMDebuger::LogError("SimpleDownload.GetDownloadList downloadList is null");
        return nullptr;
    }
    // The workers may hold the last copy of these callbacks, and so of the
    // task: the script references in it are let go of on the VM's thread
    // by the bridge wherever the task ends.
    auto callback = std::make_shared<HttpDownLoad::DownloadListCallback>(
        [task](bool state, const std::shared_ptr<DownloadInfo>& record) {
            if (!task) return;
            // The callback is handed the base type, so the cast finds the file record. A null
            // record or another kind gives null, and nothing is reported for it.
            const auto* file = dynamic_cast<const DownloadInfoFile*>(record.get());
            if (!file) return;
            auto info = DownFileInfo::FromEntry(*file);
            if (state)
                task->InternalOnTaskStep(info);
            else
                task->InternalOnTaskFailed(info);
        },
        [task](uint64_t downloaded, uint64_t) {
            // The second count is dropped, as the task is told just the downloaded bytes.
            if (task) task->InternalOnTaskProcess(downloaded);
        },
        [task](bool state) {
            if (task) task->InternalOnTaskDone(state);
        });
    // The handler exists before the download starts, so the transfer and the caller share one
    // object. A null task is allowed: the files are still fetched, and the callbacks report to
    // nobody.
    auto handler = std::make_shared<HttpDownLoad::DownloadHandler>();
    HttpDownLoad::HttpFacade::DownloadFileList(*records, callback, handler, parallelNum);
    return handler;
}

HotUpdateHelper::HandlerPtr HotUpdateHelper::SimpleDownload(const DownloadTaskPtr& task,
                                                            const std::string& url,
                                                            const std::string& version, const DiffPtr& diff,
                                                            const std::string& savePath,
                                                            int32_t parallelNum) {
    return ExecuteSimpleDownload(task, GetDownloadList(url, version, savePath, diff), parallelNum);
}

HotUpdateHelper::HandlerPtr HotUpdateHelper::SimpleDownloadExtension(const DownloadTaskPtr& task,
                                                                     const DiffPtr& diff,
                                                                     const UrlRouteFunc& urlRouteFunc,
                                                                     const std::string& savePath,
                                                                     int32_t parallelNum) {
    return ExecuteSimpleDownload(task, ExecuteGetDownload(savePath, urlRouteFunc, diff), parallelNum);
}

PathDownloadHandlerPtr HotUpdateHelper::StartWebRequestList(const FileRecords& records,
                                                            const DownloadTaskPtr& task, int32_t parallelNum,
                                                            const CheckerPtr& checker) {
    // The center has to be running first. Its absence raises before a handler or list object is
    // created.
    auto* center = PathWebRequestCenter::Instance();
    if (!center) throw std::logic_error("PathWebRequestCenter is not started: no web-request list can run.");
    auto handler = std::make_shared<PathDownloadHandler>();
    // Every call gets its own component, on an object the center supplies, so separate downloads
    // do not share a list.
    auto list = center->GenDownListTaskObject()->AddComponent<WebRequestDownList>();
    list->RunTask(records, task, handler, parallelNum, checker, {});
    return handler;
}

PathDownloadHandlerPtr HotUpdateHelper::ExecuteSimpleDownloadWebRequest(const DownloadTaskPtr& task,
                                                                        const DiffPtr& diff,
                                                                        const UrlRouteFunc& urlRouteFunc,
                                                                        const std::string& savePath,
                                                                        int32_t parallelNum) {
    auto records = ExecuteGetDownloadEx(savePath, urlRouteFunc, diff);
    // ExecuteGetDownloadEx has already logged the reason, so the null handler is passed on without
    // another message.
    if (!records) return nullptr;
    return StartWebRequestList(*records, task, parallelNum,
                               std::make_shared<HttpDownLoad::DownloadCheckAssetBundle>());
}

PathDownloadHandlerPtr HotUpdateHelper::ExecuteHotUpdateDownLoad(
    const DownloadTaskPtr& task, const std::string& url, const std::string& version, const DiffPtr& diff,
    int32_t parallelNum, const std::optional<std::string>& FileSavaPath) {
    // No checker is passed here, in contrast to ExecuteSimpleDownloadWebRequest, which supplies a
    // DownloadCheckAssetBundle.
    return ExecuteHotUpdateDownLoadInternal(task, url, version, diff, parallelNum, nullptr, FileSavaPath);
}

PathDownloadHandlerPtr HotUpdateHelper::ExecuteHotUpdateDownLoadInternal(
    const DownloadTaskPtr& task, const std::string& url, const std::string& version, const DiffPtr& diff,
    int32_t parallelNum, const CheckerPtr& Checker, const std::optional<std::string>& FileSavaPath) {
    // A missing diff or an unacceptable bundle name raises in this call, before
    // StartWebRequestList is reached. Failure shows as an exception rather than a null handler.
    auto records = GenHotUpdateDownList(url, version, diff, FileSavaPath);
    return StartWebRequestList(records, task, parallelNum, Checker);
}

}  // namespace FrameWork
