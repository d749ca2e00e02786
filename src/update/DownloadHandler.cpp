/*
 * Steers downloads through two lazily made objects: a run event that workers wait on and a
 * cancellation source that they poll. Pausing resets the event, while resuming, cancelling and
 * disposing set it. The mutex guards only the pointers and the limit, and it is not recursive, so
 * these methods call one another without holding it.
 */
#include "update/DownloadHandler.h"

#include "update/DownloadConfig.h"
#include "update/DownloadHost.h"

namespace FrameWork::HttpDownLoad {

DownloadHandler::~DownloadHandler() {
    // Otherwise the host's set would keep the source for good.
    Dispose();
}

std::shared_ptr<CancellationTokenSource> DownloadHandler::CancellationToken() {
    std::lock_guard lock(m_lock);
    // Takes the host's Locker while m_lock is held, so calling this with the Locker already held
    // by another path could deadlock.
    if (!m_source) m_source = DownloadHost::AcquireCancelToken();
    return m_source;
}

bool DownloadHandler::IsCancellationRequested() const {
    std::lock_guard lock(m_lock);
    return m_source && m_source->IsCancellationRequested();
}

std::shared_ptr<ManualResetEvent> DownloadHandler::RunEvent() {
    std::lock_guard lock(m_lock);
    // Starts set, so a new handle is not paused.
    if (!m_runEvent) m_runEvent = std::make_shared<ManualResetEvent>(true);
    return m_runEvent;
}

bool DownloadHandler::IsPaused() const {
    std::lock_guard lock(m_lock);
    return m_runEvent && !m_runEvent->IsSet();
}

void DownloadHandler::WaitOne() {
    try {
        if (IsCancellationRequested() || IsDisposed()) return;
        // RunEvent has released m_lock by the time the wait begins, which lets Resume or Cancel
        // reach the event.
        RunEvent()->Wait();
    } catch (...) {
    }
}

void DownloadHandler::Stop() {
    try {
        if (IsCancellationRequested()) return;
        DownloadHost::ResetTimer();
        RunEvent()->Reset();
    } catch (...) {
    }
}

void DownloadHandler::Resume() {
    try {
        if (IsCancellationRequested()) return;
        RunEvent()->Set();
    } catch (...) {
    }
}

void DownloadHandler::Cancel() {
    try {
        if (IsCancellationRequested()) return;
        DownloadHost::ResetTimer();
        RunEvent()->Set();
        // Makes the source if none exists yet, so a cancel that comes before the first worker is
        // still recorded.
        CancellationToken()->Cancel();
    } catch (...) {
    }
}

void DownloadHandler::Dispose() {
    try {
        // Only the first call gets past the exchange, so the destructor may follow an explicit
        // Dispose.
        if (m_disposed.exchange(true, std::memory_order_acq_rel)) return;
        std::shared_ptr<CancellationTokenSource> source;
        std::shared_ptr<ManualResetEvent> event;
        {
            std::lock_guard lock(m_lock);
            source = m_source;
            event = m_runEvent;
        }
        if (source) {
            // Despite its name, this erases the source from the host's set.
            DownloadHost::RetainCancelToken(source);
            source->Dispose();
        }
        if (event) event->Set();
    } catch (...) {
    }
}

void DownloadHandler::SetSpeedLimit(float limit) {
    std::lock_guard lock(m_lock);
    _speedLimit = limit;
}

float DownloadHandler::SpeedLimit() const {
    std::lock_guard lock(m_lock);
    // An explicit limit of 0 is still reported as 0; only an unset one falls back to the global
    // value.
    return _speedLimit ? *_speedLimit : static_cast<float>(DownloadConfig::SpeedLimit.load());
}

}  // namespace FrameWork::HttpDownLoad
