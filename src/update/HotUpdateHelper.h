#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "update/DownloadTask.h"
#include "update/PathDownloadHandler.h"

namespace FrameWork {

class AssetBundleInfo;
class SimpleWebRequest;
class VersionDiffFile;

namespace HttpDownLoad {
class DownloadHandler;
class DownloadInfo;
class DownloadInfoFile;
class IDownloadChecker;
}  // namespace HttpDownLoad

// The steps the hot-update scripts drive an update with: version checks
// against what the server announces, the simple web requests for server
// files, download records from a diff, and the download of a diff on the
// threaded downloader or on the web-request lists. Keeps no state; main
// thread.
//
// Bundle names come from downloaded version data, so every target path is
// a checked join below its folder: a name that would leave it raises
// UnsafePathError before anything starts.
class HotUpdateHelper {
public:
    using DiffPtr = std::shared_ptr<VersionDiffFile>;
    using Records = std::vector<std::shared_ptr<HttpDownLoad::DownloadInfo>>;
    using FileRecords = std::vector<std::shared_ptr<HttpDownLoad::DownloadInfoFile>>;
    using UrlRouteFunc = std::function<std::string(const std::shared_ptr<AssetBundleInfo>& info)>;
    using HandlerPtr = std::shared_ptr<HttpDownLoad::DownloadHandler>;
    using CheckerPtr = std::shared_ptr<HttpDownLoad::IDownloadChecker>;

    static std::shared_ptr<SimpleWebRequest> GetSafeDataFileRequest();
    static std::shared_ptr<SimpleWebRequest> GetSafeTextFileRequest();
    static std::shared_ptr<SimpleWebRequest> GetSafePackageConfigRequest();
    // Always none.
    static std::shared_ptr<SimpleWebRequest> GetSafeServerConfigRequest();
    static std::shared_ptr<SimpleWebRequest> GetSafeVersionDataRequestEx();
    static std::shared_ptr<SimpleWebRequest> GetSafePackageConfigRequestEx();

    static bool NeedResCheck();
    // Whether the server's package version is above the installed one
    // (dotted, two to four parts, compared as numbers, an absent part lower
    // than any). Raises std::invalid_argument for text that is no version.
    static bool CheckForceCoreUpdata(const std::string& packageVersion);
    // Whether the server's content version is above the installed one.
    // Raises std::invalid_argument for text that is no integer.
    static bool CheckForceHotUpdata(const std::string& pathVersion);
    static bool CheckSelectHotUpdate(const std::string& pathVersion);

    // Records to url + "android/" + (version + "/") + bundle name, into
    // saveDir; none (logged) without a diff or its bundle list.
    static std::optional<Records> GetDownloadList(const std::string& url, const std::string& versionCode,
                                                  const std::string& saveDir, const DiffPtr& diff);
    static std::optional<Records> ExecuteGetDownload(const std::string& saveDir,
                                                     const UrlRouteFunc& urlRouteFunc, const DiffPtr& diff);
    static std::optional<FileRecords> ExecuteGetDownloadEx(const std::string& saveDir,
                                                           const UrlRouteFunc& urlRouteFunc,
                                                           const DiffPtr& diff);
    // Into savePath, or the temporary download folder without one. Raises
    // std::invalid_argument without a diff.
    static FileRecords GenHotUpdateDownList(const std::string& url, const std::string& version,
                                            const DiffPtr& diff, const std::optional<std::string>& savePath);

    // Threaded downloads; none (logged) without records.
    static HandlerPtr ExecuteSimpleDownload(const DownloadTaskPtr& task,
                                            const std::optional<Records>& records, int32_t parallelNum);
    static HandlerPtr SimpleDownload(const DownloadTaskPtr& task, const std::string& url,
                                     const std::string& version, const DiffPtr& diff,
                                     const std::string& savePath, int32_t parallelNum);
    static HandlerPtr SimpleDownloadExtension(const DownloadTaskPtr& task, const DiffPtr& diff,
                                              const UrlRouteFunc& urlRouteFunc, const std::string& savePath,
                                              int32_t parallelNum);

    // Web-request download lists under PathWebRequestCenter.
    static PathDownloadHandlerPtr ExecuteSimpleDownloadWebRequest(const DownloadTaskPtr& task,
                                                                  const DiffPtr& diff,
                                                                  const UrlRouteFunc& urlRouteFunc,
                                                                  const std::string& savePath,
                                                                  int32_t parallelNum);
    static PathDownloadHandlerPtr ExecuteHotUpdateDownLoad(const DownloadTaskPtr& task,
                                                           const std::string& url, const std::string& version,
                                                           const DiffPtr& diff, int32_t parallelNum,
                                                           const std::optional<std::string>& FileSavaPath);
    static PathDownloadHandlerPtr ExecuteHotUpdateDownLoadInternal(
        const DownloadTaskPtr& task, const std::string& url, const std::string& version, const DiffPtr& diff,
        int32_t parallelNum, const CheckerPtr& Checker, const std::optional<std::string>& FileSavaPath);

    // The installed versions are read as two to four dotted numbers and as
    // a whole number; public for the tests.
    static std::vector<int64_t> ParseVersion(const std::string& text);
    static int64_t ParseInteger(const std::string& text);

private:
    static PathDownloadHandlerPtr StartWebRequestList(const FileRecords& records, const DownloadTaskPtr& task,
                                                      int32_t parallelNum, const CheckerPtr& checker);
};

}  // namespace FrameWork
