#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/BaseManager.h"
#include "framework/ManagerInstance.h"
#include "update/CancellationTokenSource.h"
#include "update/ManualResetEvent.h"

namespace FrameWork {

namespace HttpDownLoad {
class DownloaderList;
}

// The manager of the threaded downloads. Its per-frame notice beats the
// download lists, reports reachability changes and drains the main-thread
// queue of the download workers. It owns, process-wide, the one speed
// limiter that every file download shares and the set of live cancellation
// sources behind the download handles.
class DownloadHost : public BaseManager, public ManagerInstance<DownloadHost> {
public:
    using NetworkListener = std::function<void(int before, int now)>;
    using ListPtr = std::shared_ptr<HttpDownLoad::DownloaderList>;
    using SourcePtr = std::shared_ptr<HttpDownLoad::CancellationTokenSource>;

    DownloadHost() = default;
    ~DownloadHost() override;

    // Guards the speed limiter and the set of cancellation sources.
    static std::recursive_mutex& Locker();

    // Main thread.
    void AddDownloadList(ListPtr list);
    const std::vector<ListPtr>& DownloadLists() const { return _downloaderLists; }
    static void DisposeDownloadList(const ListPtr& list);
    void ClearDownloadList();

    static SourcePtr AcquireCancelToken();
    static void RetainCancelToken(const SourcePtr& source);
    // Cancels every live source not cancelled yet, then empties the set.
    static void CancelAllTask();
    static size_t LiveCancelTokenCount();

    // Speed limit. Any thread.
    static void ReceiveReporter(int32_t length);
    static std::shared_ptr<HttpDownLoad::ManualResetEvent> DownloadSpeedLimitSlim();
    // Waits until the speed gate is open.
    static void RestrictSpeed();
    static bool SpeedBlockState();
    static void SpeedBlockState(bool blocked);
    static void SetSampleInterval(int32_t ms);
    static void ResetTimer();
    // Stops both timers and releases the gate (opened first, for those still
    // waiting at it); a later chunk or wait makes new ones.
    static void SpeedLimitDispose();

    // Reachability: 0 not reachable, 1 carrier data network, 2 local-area network.
    int NetworkReachability() const { return _networkReachability; }
    // Reports the change when `value` differs, then stores it.
    void NetworkReachability(int value);
    int NetworkReachabilityValue() const { return _networkReachability; }
    // Any thread.
    int AddNetworkStateChangedListener(NetworkListener listener);
    void RemoveNetworkStateChangedListener(int id);
    // The native listeners, then the scripts' "GameApp.OnNetworkStateChanged".
    void OnNetworkStateChanged(int before, int now);
    // The scripting application object's class-wide network notice. The
    // update library sits below the application library, so the application
    // installs it here rather than this manager calling up into it.
    static void SetScriptNetworkNotice(NetworkListener notice);

    void OnUpdate() override;
    void OnDestroy() override;

private:
    void Teardown();

    int _networkReachability = 0;
    std::vector<ListPtr> _downloaderLists;
    std::mutex m_listenerLock;
    std::map<int, NetworkListener> m_networkListeners;
    int m_nextListener = 1;
    bool m_tornDown = false;
};

}  // namespace FrameWork
