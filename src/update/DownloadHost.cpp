#include "update/DownloadHost.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <optional>
#include <set>
#include <thread>

#include <pthread.h>

#include "framework/LMDebuger.h"
#include "platform/host/Host.h"
#include "update/DownloadConfig.h"
#include "update/DownloaderList.h"
#include "update/DownloadWorker.h"
#include "update/OneThreadSynchronizationContext.h"

namespace FrameWork {

using HttpDownLoad::DownloadConfig;
using HttpDownLoad::ManualResetEvent;

namespace {

using Clock = std::chrono::steady_clock;

// The sample timer: one thread that takes a speed sample every period and
// also ends the running block when its interval has passed.
struct Sampler {
    bool stop = false;
    Clock::time_point nextSample;
    std::thread thread;
};

// Process-wide, like the limiter it serves; never destroyed, so a worker
// still waiting at exit finds it intact.
struct LimiterState {
    std::recursive_mutex locker;
    std::condition_variable_any wake;
    std::shared_ptr<ManualResetEvent> gate;
    // 64-bit: a 32-bit collector overflows after 2 GiB.
    std::atomic<int64_t> speedCollector{0};
    bool speedBlockState = false;
    std::optional<Clock::time_point> blockUntil;
    // The start of the time the current sample's budget pays for: the last
    // sample, or the end of a block that ran into this sample's period. The
    // time a block keeps the gate closed was already paid for by the excess
    // that closed it; granting it a budget again lets through up to twice
    // the limit when blocks are short.
    Clock::time_point budgetSince{};
    // The gate closed between samples because the period's budget was spent;
    // the next sample either turns it into a block or opens it again.
    bool closedEarly = false;
    std::shared_ptr<Sampler> sampler;
    std::set<DownloadHost::SourcePtr> sources;
    DownloadHost::NetworkListener scriptNotice;
};

LimiterState& State() {
    static LimiterState* state = new LimiterState();
    return *state;
}

std::chrono::milliseconds SamplePeriod() {
    return std::chrono::milliseconds(std::max(1, DownloadConfig::SpeedSampleInterval.load()));
}

float PeriodBudget(int32_t limit) {
    return static_cast<float>(limit) * static_cast<float>(DownloadConfig::SpeedSampleInterval.load()) /
           1000.0f;
}

// Under the locker: the gate opens because its block ended or was cut short;
// the block paid for the time up to `paidUntil`.
void EndBlock(LimiterState& st, Clock::time_point paidUntil) {
    st.blockUntil.reset();
    st.closedEarly = false;
    st.budgetSince = std::max(st.budgetSince, paidUntil);
    DownloadHost::SpeedBlockState(false);
}

void Sample() {
    auto& st = State();
    // Always taken, limited or not: a collector left to grow while unlimited
    // would block every download for minutes once a limit is set again.
    const int64_t collected = st.speedCollector.exchange(0);
    const int32_t limit = DownloadConfig::SpeedLimit.load();
    std::lock_guard lock(st.locker);
    const auto now = Clock::now();
    // The budget pays for the time the gate was open since the last sample
    // (a full period when no block ran into it); the sampler never wakes
    // early, so a period without a block is never granted less than its
    // nominal budget. A block still running pays for nothing.
    const Clock::time_point since = st.budgetSince;
    st.budgetSince = std::max(since, now);
    if (limit <= 0) {
        if (st.closedEarly && !st.blockUntil) EndBlock(st, now);
        return;
    }
    const float openMs = st.blockUntil && *st.blockUntil > now
                             ? 0.0f
                             : std::chrono::duration<float, std::milli>(now - since).count();
    const float excess = static_cast<float>(collected) - static_cast<float>(limit) * openMs / 1000.0f;
    if (excess <= 0) {
        // Closed early on bytes that this sample finds within its budget
        // (a report that raced the previous sample): nothing to block for.
        if (st.closedEarly && !st.blockUntil) EndBlock(st, now);
        return;
    }
    const std::chrono::duration<float, std::milli> interval(excess / static_cast<float>(limit) * 1000.0f);
    // A block that is still running is extended, not restarted: what it had
    // left was already owed.
    const Clock::time_point from = st.blockUntil && *st.blockUntil > now ? *st.blockUntil : now;
    st.blockUntil = from + std::chrono::duration_cast<Clock::duration>(interval);
    st.closedEarly = false;
    DownloadHost::SpeedBlockState(true);
    st.wake.notify_all();
}

void SamplerLoop(std::shared_ptr<Sampler> self) {
    pthread_setname_np(pthread_self(), "DownloadSpeed");
    auto& st = State();
    std::unique_lock lock(st.locker);
    while (!self->stop) {
        Clock::time_point wakeAt = self->nextSample;
        if (st.blockUntil && *st.blockUntil < wakeAt) wakeAt = *st.blockUntil;
        st.wake.wait_until(lock, wakeAt);
        if (self->stop) break;
        const auto now = Clock::now();
        if (st.blockUntil && now >= *st.blockUntil) {
            // Paid up to its planned end: when this thread wakes late to open
            // the gate, the time past that end counts as open, so a loaded
            // machine does not pull the rate under the limit.
            EndBlock(st, *st.blockUntil);
        }
        if (now >= self->nextSample) {
            // From this sample on, not from the planned one: a sample taken
            // late must not shorten the next period below its length.
            self->nextSample = now + SamplePeriod();
            lock.unlock();
            Sample();
            lock.lock();
        }
    }
}

}  // namespace

DownloadHost::~DownloadHost() {
    if (!m_tornDown) Teardown();
}

std::recursive_mutex& DownloadHost::Locker() {
    return State().locker;
}

// Lists ----------------------------------------------------------------------

void DownloadHost::AddDownloadList(ListPtr list) {
    if (list) _downloaderLists.push_back(std::move(list));
}

void DownloadHost::DisposeDownloadList(const ListPtr& list) {
    if (list) list->Dispose();
}

void DownloadHost::ClearDownloadList() {
    std::vector<ListPtr> lists;
    lists.swap(_downloaderLists);
    for (const auto& list : lists) DisposeDownloadList(list);
}

// Cancellation sources -------------------------------------------------------

DownloadHost::SourcePtr DownloadHost::AcquireCancelToken() {
    auto source = std::make_shared<HttpDownLoad::CancellationTokenSource>();
    std::lock_guard lock(Locker());
    State().sources.insert(source);
    return source;
}

void DownloadHost::RetainCancelToken(const SourcePtr& source) {
    std::lock_guard lock(Locker());
    State().sources.erase(source);
}

void DownloadHost::CancelAllTask() {
    std::set<SourcePtr> sources;
    {
        std::lock_guard lock(Locker());
        sources.swap(State().sources);
    }
    // Cancelled outside the lock: a cancel aborts transfers and wakes workers.
    for (const auto& source : sources)
        if (!source->IsCancellationRequested()) source->Cancel();
}

size_t DownloadHost::LiveCancelTokenCount() {
    std::lock_guard lock(Locker());
    return State().sources.size();
}

// Speed limit ----------------------------------------------------------------

void DownloadHost::ReceiveReporter(int32_t length) {
    auto& st = State();
    std::lock_guard lock(st.locker);
    if (!st.sampler) {
        auto sampler = std::make_shared<Sampler>();
        st.budgetSince = Clock::now();
        sampler->nextSample = st.budgetSince + SamplePeriod();
        sampler->thread = std::thread(SamplerLoop, sampler);
        st.sampler = std::move(sampler);
    }
    const int64_t collected = st.speedCollector.fetch_add(length) + length;
    // A period's budget spent closes the gate at once: on a fast link a
    // whole body would otherwise arrive before the next sample looks. The
    // sample then sets how long it stays closed.
    const int32_t limit = DownloadConfig::SpeedLimit.load();
    if (limit > 0 && !st.speedBlockState && static_cast<float>(collected) > PeriodBudget(limit)) {
        st.closedEarly = true;
        SpeedBlockState(true);
    }
}

std::shared_ptr<ManualResetEvent> DownloadHost::DownloadSpeedLimitSlim() {
    auto& st = State();
    std::lock_guard lock(st.locker);
    if (!st.gate) st.gate = std::make_shared<ManualResetEvent>(!st.speedBlockState);
    return st.gate;
}

void DownloadHost::RestrictSpeed() {
    DownloadSpeedLimitSlim()->Wait();
}

bool DownloadHost::SpeedBlockState() {
    std::lock_guard lock(Locker());
    return State().speedBlockState;
}

void DownloadHost::SpeedBlockState(bool blocked) {
    auto& st = State();
    std::lock_guard lock(st.locker);
    if (blocked != st.speedBlockState) {
        auto gate = DownloadSpeedLimitSlim();
        if (blocked)
            gate->Reset();
        else
            gate->Set();
    }
    st.speedBlockState = blocked;
}

void DownloadHost::ResetTimer() {
    auto& st = State();
    std::lock_guard lock(st.locker);
    EndBlock(st, Clock::now());
    st.wake.notify_all();
}

void DownloadHost::SetSampleInterval(int32_t ms) {
    ResetTimer();
    DownloadConfig::SpeedSampleInterval = ms;
    auto& st = State();
    std::lock_guard lock(st.locker);
    if (st.sampler) {
        st.sampler->nextSample = Clock::now() + SamplePeriod();
        st.wake.notify_all();
    }
}

void DownloadHost::SpeedLimitDispose() {
    ResetTimer();
    auto& st = State();
    std::shared_ptr<Sampler> sampler;
    {
        std::lock_guard lock(st.locker);
        EndBlock(st, Clock::now());
        sampler = std::move(st.sampler);
        if (sampler) sampler->stop = true;
        // Workers may still wait at the old gate: open it before letting go.
        if (st.gate) st.gate->Set();
        st.gate.reset();
        st.wake.notify_all();
    }
    // Joined outside the lock, which the sampler takes to finish its round.
    if (sampler && sampler->thread.joinable()) sampler->thread.join();
}

// Reachability ---------------------------------------------------------------

void DownloadHost::NetworkReachability(int value) {
    if (value == _networkReachability) return;
    const int before = _networkReachability;
    OnNetworkStateChanged(before, value);
    _networkReachability = value;
}

int DownloadHost::AddNetworkStateChangedListener(NetworkListener listener) {
    std::lock_guard lock(m_listenerLock);
    const int id = m_nextListener++;
    m_networkListeners.emplace(id, std::move(listener));
    return id;
}

void DownloadHost::RemoveNetworkStateChangedListener(int id) {
    std::lock_guard lock(m_listenerLock);
    m_networkListeners.erase(id);
}

void DownloadHost::SetScriptNetworkNotice(NetworkListener notice) {
    std::lock_guard lock(Locker());
    State().scriptNotice = std::move(notice);
}

void DownloadHost::OnNetworkStateChanged(int before, int now) {
    std::vector<NetworkListener> listeners;
    {
        std::lock_guard lock(m_listenerLock);
        for (auto& [id, listener] : m_networkListeners) listeners.push_back(listener);
    }
    NetworkListener script;
    {
        std::lock_guard lock(Locker());
        script = State().scriptNotice;
    }
    if (script) listeners.push_back(std::move(script));
    // One failing listener must not keep the others from the change, nor
    // make the change be reported again on every frame.
    for (const auto& listener : listeners) {
        if (!listener) continue;
        try {
            listener(before, now);
        } catch (const std::exception& e) {
            LMDebuger::LogError(std::string("network state listener failed: ") + e.what(),
                                LoggeTag::FRAMEWORK);
        } catch (...) {
            LMDebuger::LogError("network state listener failed", LoggeTag::FRAMEWORK);
        }
    }
}

// Frame and teardown ---------------------------------------------------------

void DownloadHost::OnUpdate() {
    if (!_downloaderLists.empty()) {
        std::vector<ListPtr> over;
        for (auto it = _downloaderLists.begin(); it != _downloaderLists.end();) {
            if ((*it)->TaskOver()) {
                over.push_back(*it);
                it = _downloaderLists.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& list : over) DisposeDownloadList(list);
        // A heartbeat may register nothing, but copy: it must not see a
        // registry that changes under it.
        const std::vector<ListPtr> running = _downloaderLists;
        for (const auto& list : running) list->ThreadHeartbeat();
    }
    HttpDownLoad::DownloadWorker::ReapRetired();

    if (auto* current = host::Host::CurrentOrNull()) NetworkReachability(current->App().reachability);

    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    HttpDownLoad::OneThreadSynchronizationContext::Instance().Update();
}

void DownloadHost::OnDestroy() {
    Teardown();
}

void DownloadHost::Teardown() {
    m_tornDown = true;
    SpeedLimitDispose();
    ClearDownloadList();
    CancelAllTask();
    // Cancelled transfers end promptly; wait for them so that no worker
    // outlives the host.
    HttpDownLoad::DownloadWorker::JoinRetired();
}

}  // namespace FrameWork
