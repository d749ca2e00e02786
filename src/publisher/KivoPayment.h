#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/KivoObject.h"
#include "platform/android/JavaProxy.h"
#include "publisher/IPayment.h"
#include "publisher/KivoException.h"
#include "publisher/KivoGameItem.h"
#include "publisher/KivoSDKConstant.h"

// The payload that travels with a purchase: (character id as text, server
// id as a 32-bit integer object).
class KivoPaymentPayload : public KivoObject {
public:
    static constexpr const char* ClassName = "com.qsk.sdk.payment.bean.QSKPaymentPayload";

    KivoPaymentPayload(const std::string& characterId, int64_t serverId);
};

// The payment service over the kit's payment object. The kit notifies on
// its own threads; those handlers only wrap records, update the readiness
// and the item list and post, so the callbacks always run on the main
// thread from the bridge's queue.
class KivoPayment : public KivoObject, public IPayment {
public:
    static constexpr const char* PaymentClassName = "com.qsk.sdk.payment.QSKPayment";
    static constexpr const char* PaymentTypeClassName = "com.qsk.sdk.QSKSDKConstant$PaymentType";
    static constexpr const char* PurchaseListenerInterface =
        "com.qsk.sdk.payment.QSKPayment$QSKPurchaseListener";
    static constexpr const char* ItemsListenerInterface =
        "com.qsk.sdk.payment.QSKPayment$QSKPaymentItemsListener";

    enum class KivoPurchaseFailureType : int32_t {
        IAB_SETUP = 0,
        IAB_PURCHASE = 1,
        QSK_GATEWAY = 2,
        IAB_CANCELED = 3
    };

    // The kit's records of a notification, kept for whoever wants them.
    class Purchase : public KivoObject {
    public:
        using KivoObject::KivoObject;
        const android::JavaRef& javaObject() const { return GetObject(); }
    };
    class KivoPaymentGatewayResult : public KivoObject {
    public:
        using KivoObject::KivoObject;
        const android::JavaRef& javaObject() const { return GetObject(); }
    };

    using KivoRestoreCompletedTransactionsListener = std::function<void(KivoException ex)>;

    // The purchase listener: six callbacks, called on the kit's thread.
    class KivoPurchaseListener : public android::JavaProxy {
    public:
        using Listener1 = std::function<void(KivoException)>;
        using Listener2 = std::function<void(KivoException)>;
        using Listener3 = std::function<void(KivoGameItem)>;
        using Listener4 = std::function<void(KivoException, Purchase, KivoPaymentGatewayResult)>;
        using Listener5 = std::function<void(KivoException, KivoPurchaseFailureType, Purchase)>;
        using Listener6 = std::function<void(KivoException, std::string)>;

        KivoPurchaseListener(Listener1 l1, Listener2 l2, Listener3 l3, Listener4 l4, Listener5 l5,
                             Listener6 l6);

        const Listener1 m_callback1;
        const Listener2 m_callback2;
        const Listener3 m_callback3;
        const Listener4 m_callback4;
        const Listener5 m_callback5;
        const Listener6 m_callback6;

    private:
        std::optional<android::JavaValue> Answer(const android::ProxyCall& call);
    };

    // The items listener: the list, read on the kit's thread.
    class KivoPaymentItemsListener : public android::JavaProxy {
    public:
        using Listener = std::function<void(std::vector<KivoGameItem>)>;
        explicit KivoPaymentItemsListener(Listener listener);

        const Listener m_callback;

    private:
        std::optional<android::JavaValue> Answer(const android::ProxyCall& call);
    };

    // Made on first use; lives for the process.
    static std::shared_ptr<KivoPayment> shareInstance();

    bool onActivityResult(int requestCode, int resultCode, const KivoObject& intent) override;
    void SetUseLecagyPayment(bool useLecagy) override { useLecagyPayment.store(useLecagy); }
    int32_t buyItem(const KivoGameItem& item, OnItemBuy listener, const KivoPaymentPayload* payload) override;
    // Main thread: after every successful login.
    void initialize(OnItemLoad listener) override;

    void loadItems();
    KivoSDKConstant::KivoPaymentPurchaseLimitation getPurchaseLimit();
    // Calls the listener before it returns, with a record that reports none.
    void RestoreCompletedTransactions(KivoRestoreCompletedTransactionsListener listener);

    // Handlers of the kit's notices, on the kit's thread.
    void onKivoPurchasePreparingFinished(KivoException ex);
    void onKivoPurchaseStartingFinished(KivoException ex);
    void onKivoSubscriptionShouldMakeRecurringPaymentsInstead(KivoGameItem item);
    void onKivoPurchaseFinished(KivoException ex, Purchase purchase, KivoPaymentGatewayResult result);
    void onKivoPurchaseFailed(KivoException ex, KivoPurchaseFailureType type, Purchase purchase);
    void OnKivoPurchaseFailedDueToThePendingPurchaseOfTheSameItem(KivoException ex, std::string text);
    // Stores the list and posts it to the item-load callback.
    void onLoadProduceItems(std::vector<KivoGameItem> list);

    // Any thread.
    bool PaymentReady() const { return paymentReady.load(); }
    bool UseLecagyPayment() const { return useLecagyPayment.load(); }
    std::shared_ptr<const std::vector<KivoGameItem>> GameItems() const { return mKivoGameItems.load(); }
    // The kit's payment object in use; empty before the first initialize.
    android::JavaRef NativePayment() const;
    // Back to the state of a new process: no kit object, no callbacks.
    void Reset();

    std::string mCurrentGameId;
    std::string mCurrentKivoID;

    // The item list a kit list object holds, read by "size" and "get"; an
    // element the list will not hand over ends the reading.
    static std::vector<KivoGameItem> ReadItems(const android::JavaValue& list);

private:
    // Posts a call of the purchase callback registered when it runs.
    void PostToBuyCallback(KivoException ex, bool userCancelled);
    bool HasBuyCallback() const;

    std::atomic<bool> paymentReady{false};
    std::atomic<bool> useLecagyPayment{true};
    std::atomic<std::shared_ptr<const std::vector<KivoGameItem>>> mKivoGameItems{
        std::make_shared<const std::vector<KivoGameItem>>()};

    mutable std::mutex m_mutex;  // the kit object and the two callbacks
    android::JavaRef m_payment;
    OnItemBuy mBuyCallBack;
    OnItemLoad mItemLoadCallBack;
};
