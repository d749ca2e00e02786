#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "platform/host/Component.h"
#include "update/DownFileInfo.h"
#include "update/TaskCallbackHolder.h"
#include "update/WebDownLoader.h"

namespace FrameWork {

// Downloads a list of records over host web requests, at most MAX_LOADSIZE
// at a time, retrying each up to TryTime times, and reports per file, per
// byte and once at the end through its TaskCallbackHolder. Lives on its own
// "File Loader" object; main thread only.
class BaseLoaderCenter : public host::Component, public TaskCallbackHolder {
public:
    using RecordList = std::vector<DownFileInfoPtr>;
    using RecordListPtr = std::shared_ptr<RecordList>;

    static constexpr int32_t MAX_LOADSIZE = 5;
    static constexpr const char* kObjectName = "File Loader";

    // A new "File Loader" object in the current scene carrying a centre.
    static std::shared_ptr<BaseLoaderCenter> GetLoader();

    // One record into memory for `url`, loaded alone; answers the record.
    DownFileInfoPtr StartLoad(const std::string& url);
    // Starts a load over `list`, which the centre then empties as records
    // start. A null list raises "Load List empty".
    void StartLoad(const RecordListPtr& list);
    // Forgets the lists and every callback; running loaders go on.
    void Clear();
    // Destroys the centre's object and with it every running loader; no
    // report follows.
    void Dispose();

    int32_t FileCount() const { return m_fileCount; }
    uint32_t FileByteSize() const { return m_fileByteSize; }
    int32_t DownedFileCount() const { return m_downedFileCount; }
    uint64_t DownedFileByteSize() const { return m_downedFileByteSize; }
    int32_t TryTime() const { return m_tryTime; }
    void SetTryTime(int32_t value) { m_tryTime = value; }
    int32_t DownLoadingFileCount() const { return m_downLoadingFileCount; }
    std::shared_ptr<host::SceneObject> HostObject() const { return m_hostObject.lock(); }

    const RecordListPtr& WantDownLoads() const { return m_wantDownLoads; }
    const RecordList& LoadedDatas() const { return m_loadedDatas; }
    const RecordList& OnLoadDatas() const { return m_onLoadDatas; }
    const RecordList& ErrorDatas() const { return m_errorDatas; }

    using TaskCallbackHolder::OnTaskDone;
    using TaskCallbackHolder::OnTaskFailed;
    using TaskCallbackHolder::OnTaskProcess;
    using TaskCallbackHolder::OnTaskStep;

    void OnDestroy() override;

private:
    void PushWaitIntoLoading();
    void InterLoad(const DownFileInfoPtr& record, int32_t alreadyTryTime);
    void OnLoaderFileFinish(WebDownLoader& loader);
    void OnLoaderFailed(WebDownLoader& loader);
    void OnLoaderProcess(int64_t delta);
    void DisposeLoader(WebDownLoader& loader);

    // The scripts' done function gets the centre.
    void ReportDone();

    int32_t m_downLoadingFileCount = 0;
    int32_t m_fileCount = 0;
    uint32_t m_fileByteSize = 0;
    int32_t m_downedFileCount = 0;
    uint64_t m_downedFileByteSize = 0;
    RecordListPtr m_wantDownLoads;
    RecordList m_loadedDatas;
    RecordList m_onLoadDatas;
    RecordList m_errorDatas;
    bool m_isAllDone = false;
    bool m_haveReTryTime = true;
    int32_t m_tryTime = 30;
    std::weak_ptr<host::SceneObject> m_hostObject;
    bool m_disposed = false;
    // The loaders the centre owns until their one report.
    std::set<WebDownLoaderPtr> m_loaders;
};

}  // namespace FrameWork
