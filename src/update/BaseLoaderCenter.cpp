/*
 * Runs a list of downloads through a fixed number of slots. StartLoad resets the lists and fills
 * the slots through PushWaitIntoLoading, which passes each record to InterLoad; the loader then
 * calls back into OnLoaderFileFinish, OnLoaderFailed or OnLoaderProcess. A finish frees its slot
 * and pulls in waiting records, so after the first fill the callbacks drive the queue. m_loaders
 * holds the running loaders, and m_disposed turns late callbacks into no-ops.
 */
#include "update/BaseLoaderCenter.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <stdexcept>

#include "platform/host/Host.h"
#include "platform/lua/Value.h"
#include "update/WebLoaderFactory.h"

namespace FrameWork {

namespace {

// Errors raised inside the loader handlers go no further; they are logged
// so that a broken callback can be found.
template <class F>
void Swallow(const char* where, F&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        if (auto* h = host::Host::CurrentOrNull())
            h->Log(host::LogType::Warning, std::string("BaseLoaderCenter ") + where + ": " + e.what());
    } catch (...) {
        if (auto* h = host::Host::CurrentOrNull())
            h->Log(host::LogType::Warning, std::string("BaseLoaderCenter ") + where + ": unknown error");
    }
}

// A record that is no longer listed is left alone, as when Clear emptied the list while its loader
// was still running.
void Erase(BaseLoaderCenter::RecordList& list, const DownFileInfoPtr& record) {
    auto it = std::find(list.begin(), list.end(), record);
    if (it != list.end()) list.erase(it);
}

}  // namespace

std::shared_ptr<BaseLoaderCenter> BaseLoaderCenter::GetLoader() {
    auto object = host::Host::Current().CreateObject(kObjectName);
    auto centre = object->AddComponent<BaseLoaderCenter>();
    // Held weakly, so the centre does not keep its own object alive.
    centre->m_hostObject = object;
    return centre;
}

DownFileInfoPtr BaseLoaderCenter::StartLoad(const std::string& url) {
    auto record = std::make_shared<DownFileInfo>();
    record->urlPath = url;
    record->downLoadType = DownFileInfo::DownLoadType::DownData;
    StartLoad(std::make_shared<RecordList>(RecordList{record}));
    return record;
}

// The caller's vector is shared, not copied, and shrinks as records start, so m_fileCount has to
// be taken before the first fill. An empty list reports done before this call returns.
void BaseLoaderCenter::StartLoad(const RecordListPtr& list) {
    if (m_wantDownLoads) m_wantDownLoads->clear();
    if (!list) throw std::invalid_argument("Load List empty");
    m_wantDownLoads = list;
    m_loadedDatas.clear();
    m_loadedDatas.reserve(list->size());
    m_onLoadDatas.clear();
    m_onLoadDatas.reserve(MAX_LOADSIZE);
    m_errorDatas.clear();
    m_errorDatas.reserve(list->size());
    m_fileCount = static_cast<int32_t>(list->size());
    for (const auto& record : *list)
        if (record) m_fileByteSize += record->byteLenth;
    m_downedFileCount = 0;
    m_isAllDone = false;
    if (!list->empty()) {
        PushWaitIntoLoading();
    } else {
        m_isAllDone = true;
        ReportDone();
    }
}

void BaseLoaderCenter::PushWaitIntoLoading() {
    // With 3 loaders running, 5 - 3 leaves 2 slots, so at most two waiting records start.
    const int32_t free = MAX_LOADSIZE - m_downLoadingFileCount;
    for (int32_t i = 0; i < free && m_wantDownLoads && !m_wantDownLoads->empty(); ++i) {
        // Copied out first, because the erase below destroys the list's own pointer.
        auto record = m_wantDownLoads->front();
        m_onLoadDatas.push_back(record);
        m_wantDownLoads->erase(m_wantDownLoads->begin());
        InterLoad(record, 0);
        ++m_downLoadingFileCount;
    }
}

void BaseLoaderCenter::InterLoad(const DownFileInfoPtr& record, int32_t alreadyTryTime) {
    if (!record) throw std::invalid_argument("a loader centre record is null");
    auto loader = WebLoaderFactory::GetFileLoader(record);
    loader->OnFinishDelegate = [this](WebDownLoader& l) { OnLoaderFileFinish(l); };
    loader->OnErrorDelegate = [this](WebDownLoader& l) { OnLoaderFailed(l); };
    loader->OnProcessDelegate = [this](WebDownLoader&, int64_t delta) { OnLoaderProcess(delta); };
    loader->SetTryTimes(alreadyTryTime);
    // Entered before the routine starts, so a report from its first step would find the loader
    // here. The delegates capture a bare this; Dispose and OnDestroy reach the running loaders
    // through this set.
    m_loaders.insert(loader);
    StartRoutine(loader->StartLoader(), "WebDownLoader");
}

void BaseLoaderCenter::OnLoaderFileFinish(WebDownLoader& loader) {
    if (m_disposed) return;
    auto record = loader.LoadingData();
    Swallow("step", [&] {
        Erase(m_onLoadDatas, record);
        m_loadedDatas.push_back(record);
        // The slot has to be given back before PushWaitIntoLoading counts the free ones.
        --m_downLoadingFileCount;
        ++m_downedFileCount;
        ReportStep(record);
        // With nothing waiting and one other loader running, the count is 1 and the else branch
        // finds nothing to start; that loader's finish brings it to 0 and reports done.
        if (m_wantDownLoads->empty() && !m_isAllDone && m_downLoadingFileCount == 0) {
            m_isAllDone = true;
            ReportDone();
        } else {
            PushWaitIntoLoading();
        }
    });
    DisposeLoader(loader);
}

void BaseLoaderCenter::OnLoaderFailed(WebDownLoader& loader) {
    if (m_disposed) return;
    // The failed attempt's bytes leave the total; the min keeps the unsigned counter from wrapping
    // below 0.
    m_downedFileByteSize -= std::min(m_downedFileByteSize, loader.DownLoadBytes());
    auto record = loader.LoadingData();
    const int32_t tries = loader.TryTimes();
    Swallow("failure", [&] {
        // With m_tryTime at 30, a loader that reports 29 tries is replaced by one started at 30,
        // while one that reports 30 sends its record to m_errorDatas.
        if (m_haveReTryTime && tries < m_tryTime) {
            InterLoad(record, tries + 1);
        } else {
            m_errorDatas.push_back(record);
            ReportFailed(record);
        }
    });
    DisposeLoader(loader);
}

void BaseLoaderCenter::OnLoaderProcess(int64_t delta) {
    if (m_disposed) return;
    // From a total of 100, a delta of -150 gives 0, while -40 takes the else branch, where
    // unsigned wrap-around yields 60.
    if (delta < 0 && static_cast<uint64_t>(-delta) > m_downedFileByteSize)
        m_downedFileByteSize = 0;
    else
        m_downedFileByteSize += static_cast<uint64_t>(delta);
    Swallow("progress", [&] { ReportProcess(m_downedFileByteSize, "loaded total"); });
}

void BaseLoaderCenter::DisposeLoader(WebDownLoader& loader) {
    loader.Dispose();
    // The routine still holds the loader until it returns.
    auto it =
        std::find_if(m_loaders.begin(), m_loaders.end(), [&](const auto& p) { return p.get() == &loader; });
    if (it != m_loaders.end()) m_loaders.erase(it);
}

void BaseLoaderCenter::ReportDone() {
    TaskCallbackHolder::ReportDone([&] {
        return std::vector<luab::Value>{
            luab::Value::Object(std::static_pointer_cast<BaseLoaderCenter>(shared_from_this()))};
    });
}

// A loader still running keeps its slot, and its record is added to m_loadedDatas when it
// finishes.
void BaseLoaderCenter::Clear() {
    if (m_wantDownLoads) m_wantDownLoads->clear();
    m_loadedDatas.clear();
    m_onLoadDatas.clear();
    ClearCallbacks();
}

void BaseLoaderCenter::Dispose() {
    // Set before the loaders are disposed: a callback arriving meanwhile returns early and cannot
    // erase from m_loaders during the loop.
    m_disposed = true;
    for (const auto& loader : m_loaders) loader->Dispose();
    m_loaders.clear();
    auto object = m_hostObject.lock();
    if (auto* h = host::Host::CurrentOrNull(); h && (object || Object()))
        h->Destroy(object ? object.get() : Object());
}

// Repeats the clean-up for an object destroyed by other means than Dispose; after Dispose the set
// is already empty.
void BaseLoaderCenter::OnDestroy() {
    m_disposed = true;
    for (const auto& loader : m_loaders) loader->Dispose();
    m_loaders.clear();
    // Callbacks may hold whoever holds this centre.
    OnTaskDone = nullptr;
    OnTaskStep = nullptr;
    OnTaskFailed = nullptr;
    OnTaskProcess = nullptr;
}

}  // namespace FrameWork
