#pragma once
#include <atomic>
#include <functional>
#include <memory>

#include "framework/KivoObject.h"
#include "platform/android/JavaValue.h"

// Access to the kit's help desk: the support panel, its compact proxy and
// its unread-message count. The help-desk object is the companion's shared
// instance, asked anew by each operation; this singleton holds no kit object.
class KivoQVHybrid {
public:
    static constexpr const char* HybridClassName = "com.qsk.qvh.QSKQVHybrid";
    static constexpr const char* RepaymentClassName = "com.qsk.sdk.payment.QSKRepayment";
    static constexpr const char* UnreadCountInterface = "com.qsk.qvh.QVHUnreadMessageCountCallback";

    using UnreadCountListener = std::function<void(int32_t resultCode)>;

    static std::shared_ptr<KivoQVHybrid> shareInstance();

    // Prepares the help desk's photo selector, keeps the unread-count
    // listener, and replaces the help desk's repayment registration.
    void presentQVH(UnreadCountListener listener);
    // Shows the panel through a new compact proxy carrying the current game id.
    void OpenQVHPanel();
    // Main thread. Each unread-count notice from then on queues the listener's
    // call for the main thread, until the listener is removed.
    void setUnreadMessageCountCallback(UnreadCountListener listener);
    static void RemoveQVHUnreadMessageCountCallback();

    android::JavaRef getRepayment();
    void registerRepayment(const android::JavaValue& repayment);
    void showPanel();
    void destroy();

    // The help-desk object: the "sharedInstance" of the class's "Companion".
    static android::JavaValue HelpDesk();

private:
    // Set on the main thread, read on the kit's threads.
    static inline std::atomic<std::shared_ptr<const UnreadCountListener>> s_unreadCallback;
};
