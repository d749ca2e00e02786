/*
 * Reduces the many download forms to a few: URL forms build a record through DownloadInfoFactory
 * and hand it to a record form, which passes it to the downloader the shared HttpModule gives for
 * its type. Single downloads end before the call returns, so the pack code can chain them: length,
 * index, then one member. Pack lists match a diff against the index and, if the counts agree, go
 * to DownloadFileList, which queues them on the DownloadHost. That host must exist before a list
 * starts. The steps of one operation share one handle.
 */
#include "update/HttpFacade.h"

#include <stdexcept>

#include "content/AssetBundleInfo.h"
#include "content/CatalogueLock.h"
#include "framework/LMDebuger.h"
#include "update/DownloadCallback.h"
#include "update/DownloadHandler.h"
#include "update/DownloadHost.h"
#include "update/DownloadInfoFactory.h"
#include "update/DownloadListCallback.h"
#include "update/Downloader.h"
#include "update/DownloaderList.h"
#include "update/HttpModule.h"
#include "update/HttpPullClient.h"
#include "update/VersionDiffFile.h"

namespace FrameWork::HttpDownLoad {

namespace {

// Wraps an empty function as readily as a set one; DownloadPackMember, which invokes the wrapper
// itself, tests for that first.
std::shared_ptr<DownloadCallback> StateOnly(const HttpFacade::StateFunc& callback) {
    return std::make_shared<DownloadCallback>(callback, nullptr);
}

}  // namespace

HttpModule& HttpFacade::HttpModule() {
    // Built on the first call and shared by all later ones. The qualified name is needed because
    // inside the class HttpModule means this function.
    static HttpDownLoad::HttpModule module;
    return module;
}

void HttpFacade::RecycleDownloader(const std::shared_ptr<Downloader>& /*downloader*/) {}

// Only logs: the download goes ahead whatever the scheme, and a malformed URL must not throw from
// here.
void HttpFacade::WarnPlainHttp(const std::string& url) {
    try {
        if (HttpPullClient::SchemeOf(url) == "http")
            LMDebuger::LogWarning("content fetched over plain HTTP, without transport security: " + url,
                                  LoggeTag::FRAMEWORK);
    } catch (const std::invalid_argument&) {
        // Reported by the download itself.
    }
}

// Data -----------------------------------------------------------------------

HttpFacade::DataPtr HttpFacade::DownloadDataAsync(const DataPtr& record, const HandlerPtr& handle) {
    // Download fills the record passed in, so the caller reads the outcome from the very object it
    // already holds.
    HttpModule().GetDownloader(DownLoadType::DownloadData)->Download(record, handle);
    return record;
}

HttpFacade::DataPtr HttpFacade::DownloadDataAsync(const std::string& url, const HandlerPtr& handle) {
    return DownloadDataAsync(DownloadInfoFactory::GetDownloadInfoData(url), handle);
}

HttpFacade::DataPtr HttpFacade::DownloadDataAsync(const std::string& url, int32_t start, int32_t end,
                                                  const HandlerPtr& handle) {
    return DownloadDataAsync(DownloadInfoFactory::GetDownloadInfoData(url, start, end), handle);
}

HttpFacade::DataPtr HttpFacade::DownloadDataAsync(const DataPtr& record, const StateFunc& callback,
                                                  const HandlerPtr& handle) {
    // The null last argument means that data downloads run without a checker.
    HttpModule()
        .GetDownloader(DownLoadType::DownloadData)
        ->Download(record, StateOnly(callback), handle, nullptr);
    return record;
}

HttpFacade::DataPtr HttpFacade::DownloadDataAsync(const std::string& url, const StateFunc& callback,
                                                  const HandlerPtr& handle) {
    return DownloadDataAsync(DownloadInfoFactory::GetDownloadInfoData(url), callback, handle);
}

HttpFacade::DataPtr HttpFacade::DownloadDataAsync(const std::string& url, int32_t start, int32_t end,
                                                  const StateFunc& callback, const HandlerPtr& handle) {
    return DownloadDataAsync(DownloadInfoFactory::GetDownloadInfoData(url, start, end), callback, handle);
}

// Files ----------------------------------------------------------------------

std::shared_ptr<DownloadInfo> HttpFacade::DownloadFileAsync(const std::shared_ptr<DownloadInfo>& record,
                                                            const HandlerPtr& handle) {
    HttpModule().GetDownloader(DownLoadType::DownloadFile)->Download(record, handle);
    return record;
}

HttpFacade::FilePtr HttpFacade::DownloadFileAsync(const std::string& url,
                                                  const std::optional<std::string>& filePath,
                                                  const HandlerPtr& handle) {
    // The record form returns the base type, so this local keeps the DownloadInfoFile pointer that
    // the caller gets back.
    auto record = DownloadInfoFactory::GetDownloadInfoFile(url, filePath);
    DownloadFileAsync(std::static_pointer_cast<DownloadInfo>(record), handle);
    return record;
}

HttpFacade::FilePtr HttpFacade::DownloadFileAsync(const std::string& url,
                                                  const std::optional<std::string>& filePath, int32_t start,
                                                  int32_t end, const HandlerPtr& handle) {
    auto record = DownloadInfoFactory::GetDownloadInfoFile(url, filePath, start, end);
    DownloadFileAsync(std::static_pointer_cast<DownloadInfo>(record), handle);
    return record;
}

std::shared_ptr<DownloadInfo> HttpFacade::DownloadFileAsync(
    const std::shared_ptr<DownloadInfo>& record, const std::shared_ptr<IDownloadCallback>& callback,
    const HandlerPtr& handle, const std::shared_ptr<IDownloadChecker>& checker) {
    // The callback forms that take a URL end here too, with a null checker; only callers of this
    // form can supply one.
    HttpModule().GetDownloader(DownLoadType::DownloadFile)->Download(record, callback, handle, checker);
    return record;
}

HttpFacade::FilePtr HttpFacade::DownloadFileAsync(const std::string& url,
                                                  const std::optional<std::string>& filePath,
                                                  const StateFunc& callback, const HandlerPtr& handle) {
    auto record = DownloadInfoFactory::GetDownloadInfoFile(url, filePath);
    DownloadFileAsync(record, StateOnly(callback), handle, nullptr);
    return record;
}

HttpFacade::FilePtr HttpFacade::DownloadFileAsync(const std::string& url,
                                                  const std::optional<std::string>& filePath, int32_t start,
                                                  int32_t end, const StateFunc& callback,
                                                  const HandlerPtr& handle) {
    auto record = DownloadInfoFactory::GetDownloadInfoFile(url, filePath, start, end);
    DownloadFileAsync(record, StateOnly(callback), handle, nullptr);
    return record;
}

// Packs ----------------------------------------------------------------------

std::shared_ptr<const PackIndex::Map> HttpFacade::DownloadConfig(const std::string& url,
                                                                 const HandlerPtr& handle) {
    // Without a save directory: DownloadPackMember comes this way, as it reads its member into
    // memory.
    return DownloadConfig(url, std::nullopt, handle);
}

// Makes two blocking requests on the same handle: the first four bytes give the index length, the
// second request fetches the index itself. If the first stays incomplete, the second is never
// sent, because its range depends on that length.
std::shared_ptr<const PackIndex::Map> HttpFacade::DownloadConfig(const std::string& url,
                                                                 const std::optional<std::string>& saveDir,
                                                                 const HandlerPtr& handle) {
    WarnPlainHttp(url);
    auto head = DownloadDataAsync(url, 0, 3, handle);
    if (!head->DownloadComplete()) return nullptr;
    const int32_t length = PackIndex::ReadLength(head->Buffer);
    // Both bounds are inclusive and the index starts right after the four length bytes. With a
    // length of 200 the request covers bytes 4 to 203, which is exactly 200 bytes.
    auto index = DownloadDataAsync(url, 4, length + 3, handle);
    if (!index->DownloadComplete()) return nullptr;
    return PackIndex::Parse(index->Buffer, url, saveDir);
}

// Runs up to three blocking downloads in turn: the two of DownloadConfig, then the member's own
// byte range. A missing index, an unknown name and an entry without a range all leave through the
// same failure end.
void HttpFacade::DownloadPackMember(const std::string& url, const std::string& fileName,
                                    const StateFunc& callback, HandlerPtr handle) {
    // One handle has to serve all the requests, and the failure end disposes it without a null
    // test, so a missing one is replaced here.
    if (!handle) handle = std::make_shared<DownloadHandler>();
    auto index = DownloadConfig(url, handle);
    if (index) {
        auto it = index->find(fileName);
        if (it != index->end() && it->second->RequestRange) {
            const auto range = *it->second->RequestRange;
            auto record = DownloadInfoFactory::GetDownloadInfoData(url, range.first, range.second);
            // The form without a callback is used so that the outcome is reported once, on the
            // next line. An incomplete member therefore gives (false, record), which a callback
            // can tell from the (false, null) of a member not found.
            DownloadDataAsync(record, handle);
            if (callback) StateOnly(callback)->DownloadStateCallback(record->DownloadComplete(), record);
            // Returning here skips the Dispose below, so on this path the handle stays undisposed
            // even if the member did not complete.
            return;
        }
    }
    if (callback) StateOnly(callback)->DownloadStateCallback(false, nullptr);
    handle->Dispose();
}

void HttpFacade::DownloadVersionData(const std::string& url, const std::string& fileName,
                                     const StateFunc& callback, HandlerPtr handle) {
    DownloadPackMember(url, fileName, callback, std::move(handle));
}

void HttpFacade::DownloadPackageConfig(const std::string& url, const std::string& fileName,
                                       const StateFunc& callback, HandlerPtr handle) {
    DownloadPackMember(url, fileName, callback, std::move(handle));
}

// The index is fetched before this returns, so the caller gets the handle only after that step. If
// the pack did not match, the callback has already had its false and the handle is already
// disposed.
HttpFacade::HandlerPtr HttpFacade::DownloadPackFileList(
    const std::string& url, const std::optional<std::string>& saveDir,
    const std::shared_ptr<VersionDiffFile>& diff, const std::shared_ptr<DownloadListCallback>& listCallback,
    int32_t parallelNum) {
    auto handle = std::make_shared<DownloadHandler>();
    DownloadPackList(url, saveDir, diff, listCallback, handle, parallelNum);
    return handle;
}

// All or nothing: the entries are collected first and compared with the diff's file count, and no
// bundle download starts on a mismatch. For a diff of 3 files of which the pack holds 2, entries
// ends with 2, the warning says "2 of 3" and the list callback gets false. A null index or a null
// diff fails the same way but without that warning.
void HttpFacade::DownloadPackList(const std::string& url, const std::optional<std::string>& saveDir,
                                  const std::shared_ptr<VersionDiffFile>& diff,
                                  const std::shared_ptr<DownloadListCallback>& listCallback,
                                  const HandlerPtr& handle, int32_t parallelNum) {
    auto index = DownloadConfig(url, saveDir, handle);
    if (index && diff) {
        std::vector<std::shared_ptr<DownloadInfo>> entries;
        if (diff->Files()) {
            for (const auto& bundle : *diff->Files()) {
                if (!bundle) continue;
                std::string name, md5;
                uint32_t size;
                {
                    // The catalogue fields are copied out under the read lock, and the inner block
                    // releases it before the lookup and the start of the list, so the lock is
                    // never held across that work.
                    auto guard = CatalogueLock::Read();
                    name = bundle->assetBundleName;
                    md5 = bundle->md5key;
                    size = bundle->size;
                }
                // A name the pack lacks is skipped rather than ending the loop. It adds nothing to
                // entries, so the count test below catches it and the warning can give the full
                // tally.
                auto it = index->find(name);
                if (it == index->end()) continue;
                // Pack entries carry no digest; without the record's the
                // written file could never be verified.
                it->second->MD5 = md5;
                // The map is const, but its values point to mutable records, so this changes the
                // same objects that go into the list.
                it->second->ContentLength = size;
                entries.push_back(it->second);
            }
        }
        // Entries keep the diff's order. A diff with a file count of 0 passes as 0 == 0 and starts
        // an empty list instead of reporting failure.
        if (static_cast<int32_t>(entries.size()) == diff->FileCount()) {
            DownloadFileList(entries, listCallback, handle, parallelNum);
            return;
        }
        LMDebuger::LogWarning("pack " + url + " lacks bundles of the diff: " +
                                  std::to_string(entries.size()) + " of " + std::to_string(diff->FileCount()),
                              LoggeTag::FRAMEWORK);
    }
    // Reached only when no list was started, so the callback gets its false here and not from a
    // list as well. Both the callback and the handle may be null.
    if (listCallback) listCallback->TaskCallback(false);
    if (handle) handle->Dispose();
}

// Lists ----------------------------------------------------------------------

void HttpFacade::DownloadFileList(const std::vector<std::shared_ptr<DownloadInfo>>& records,
                                  const std::shared_ptr<DownloadListCallback>& listCallback,
                                  const HandlerPtr& handle, int32_t parallelNum) {
    // Checked before anything is built or queued, so when this throws the list callback has not
    // been called and the handle is untouched.
    auto* host = DownloadHost::Instance();
    if (!host) throw std::logic_error("download lists need the download host");
    // Only the first non-null record is examined, which keeps it to one warning per list instead
    // of one per file.
    for (const auto& record : records)
        if (record) {
            WarnPlainHttp(record->Url);
            break;
        }
    // The records go over as given, null ones included; from here the host holds the list and this
    // call does not wait for it.
    host->AddDownloadList(std::make_shared<DownloaderList>(records, listCallback, handle, parallelNum));
}

}  // namespace FrameWork::HttpDownLoad
