#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/host/Routine.h"
#include "update/DownFileInfo.h"

namespace FrameWork {

// One attempt at one record over a host web request. It never retries; its
// owner decides about retries and disposes it after its one report.
class WebDownLoader : public std::enable_shared_from_this<WebDownLoader> {
public:
    using FinishFn = std::function<void(WebDownLoader&)>;
    using ProcessFn = std::function<void(WebDownLoader&, int64_t delta)>;
    using ErrorFn = std::function<void(WebDownLoader&)>;

    explicit WebDownLoader(DownFileInfoPtr record) : DownLoadHandler(std::move(record)) {}
    virtual ~WebDownLoader() = default;

    // The attempt, to run as a routine of the owner's component; its first
    // step (which sends the request) runs where it is started.
    virtual host::Routine StartLoader() = 0;
    virtual void Dispose() = 0;

    const DownFileInfoPtr& LoadingData() const { return DownLoadHandler; }
    int32_t TryTimes() const { return m_tryTimes; }
    void SetTryTimes(int32_t value) { m_tryTimes = value; }
    uint64_t DownLoadBytes() const { return m_downLoadBytes; }

    FinishFn OnFinishDelegate;
    ProcessFn OnProcessDelegate;
    ErrorFn OnErrorDelegate;

    DownFileInfoPtr DownLoadHandler;
    uint64_t LastDownLoadBytes = 0;

protected:
    // Progress to the count `n`: the delta since the last report goes out.
    void ReportProgress(uint64_t n);
    void ReportFinish();
    void ReportError();

private:
    int32_t m_tryTimes = 0;
    uint64_t m_downLoadBytes = 0;
};

using WebDownLoaderPtr = std::shared_ptr<WebDownLoader>;

}  // namespace FrameWork
