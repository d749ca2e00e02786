#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "update/PackIndex.h"

namespace FrameWork {
class VersionDiffFile;
}

namespace FrameWork::HttpDownLoad {

class Downloader;
class DownloadHandler;
class DownloadInfo;
class DownloadInfoData;
class DownloadInfoFile;
class DownloadListCallback;
class HttpModule;
class IDownloadCallback;
class IDownloadChecker;

// The entry point of the threaded downloader for native code and scripts.
// Every single download runs on the calling thread and returns only when it
// has ended, the suffix Async notwithstanding; the returned record tells the
// outcome and a given callback is reached on the main thread. Lists run on
// worker threads. Pack files are read member by member through byte ranges.
class HttpFacade {
public:
    using StateFunc = std::function<void(bool state, const std::shared_ptr<DownloadInfo>& info)>;
    using HandlerPtr = std::shared_ptr<DownloadHandler>;
    using DataPtr = std::shared_ptr<DownloadInfoData>;
    using FilePtr = std::shared_ptr<DownloadInfoFile>;

    static HttpDownLoad::HttpModule& HttpModule();
    static void RecycleDownloader(const std::shared_ptr<Downloader>& downloader);

    static DataPtr DownloadDataAsync(const DataPtr& record, const HandlerPtr& handle);
    static DataPtr DownloadDataAsync(const std::string& url, const HandlerPtr& handle);
    static DataPtr DownloadDataAsync(const std::string& url, int32_t start, int32_t end,
                                     const HandlerPtr& handle);
    static DataPtr DownloadDataAsync(const DataPtr& record, const StateFunc& callback,
                                     const HandlerPtr& handle);
    static DataPtr DownloadDataAsync(const std::string& url, const StateFunc& callback,
                                     const HandlerPtr& handle);
    static DataPtr DownloadDataAsync(const std::string& url, int32_t start, int32_t end,
                                     const StateFunc& callback, const HandlerPtr& handle);

    static std::shared_ptr<DownloadInfo> DownloadFileAsync(const std::shared_ptr<DownloadInfo>& record,
                                                           const HandlerPtr& handle);
    static FilePtr DownloadFileAsync(const std::string& url, const std::optional<std::string>& filePath,
                                     const HandlerPtr& handle);
    static FilePtr DownloadFileAsync(const std::string& url, const std::optional<std::string>& filePath,
                                     int32_t start, int32_t end, const HandlerPtr& handle);
    // The form the list workers use.
    static std::shared_ptr<DownloadInfo> DownloadFileAsync(const std::shared_ptr<DownloadInfo>& record,
                                                           const std::shared_ptr<IDownloadCallback>& callback,
                                                           const HandlerPtr& handle,
                                                           const std::shared_ptr<IDownloadChecker>& checker);
    static FilePtr DownloadFileAsync(const std::string& url, const std::optional<std::string>& filePath,
                                     const StateFunc& callback, const HandlerPtr& handle);
    static FilePtr DownloadFileAsync(const std::string& url, const std::optional<std::string>& filePath,
                                     int32_t start, int32_t end, const StateFunc& callback,
                                     const HandlerPtr& handle);

    // The pack index of `url`, or null when a part of it did not download.
    // A bad index raises PackIndexError.
    static std::shared_ptr<const PackIndex::Map> DownloadConfig(const std::string& url,
                                                                const HandlerPtr& handle);
    static std::shared_ptr<const PackIndex::Map> DownloadConfig(const std::string& url,
                                                                const std::optional<std::string>& saveDir,
                                                                const HandlerPtr& handle);
    // One member of a pack into memory: the callback gets (complete, record)
    // with the member in the record's Buffer, or (false, null) when the pack
    // has no such member; the handle is then disposed.
    static void DownloadVersionData(const std::string& url, const std::string& fileName,
                                    const StateFunc& callback, HandlerPtr handle);
    static void DownloadPackageConfig(const std::string& url, const std::string& fileName,
                                      const StateFunc& callback, HandlerPtr handle);

    // The diff's bundles out of a pack, as a list with a new handle.
    static HandlerPtr DownloadPackFileList(const std::string& url, const std::optional<std::string>& saveDir,
                                           const std::shared_ptr<VersionDiffFile>& diff,
                                           const std::shared_ptr<DownloadListCallback>& listCallback,
                                           int32_t parallelNum);
    // Each bundle of the diff, in its order, is the pack entry of its name,
    // expected to have the record's MD5 and size; when the pack holds them
    // all they start as a list, otherwise the list callback gets false and
    // the handle is disposed. Main thread.
    static void DownloadPackList(const std::string& url, const std::optional<std::string>& saveDir,
                                 const std::shared_ptr<VersionDiffFile>& diff,
                                 const std::shared_ptr<DownloadListCallback>& listCallback,
                                 const HandlerPtr& handle, int32_t parallelNum);
    // Registers a list of the records with the download host (main thread)
    // and returns at once.
    static void DownloadFileList(const std::vector<std::shared_ptr<DownloadInfo>>& records,
                                 const std::shared_ptr<DownloadListCallback>& listCallback,
                                 const HandlerPtr& handle, int32_t parallelNum);

private:
    static void DownloadPackMember(const std::string& url, const std::string& fileName,
                                   const StateFunc& callback, HandlerPtr handle);
    static void WarnPlainHttp(const std::string& url);
};

}  // namespace FrameWork::HttpDownLoad
