#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/android/JavaProxy.h"
#include "publisher/IPayment.h"
#include "publisher/KivoException.h"

// Listener adapters of the kit's cashier-desk and WeChat payment flows.
// Nothing in the system starts those flows; the adapters are kept so a flow
// can be wired to them.

class KivoCashierDeskPayment {
public:
    static constexpr const char* PAY_RESULT_CODE_KEY = "pay_result_code";
    static constexpr const char* CardsLoadedInterface =
        "com.qsk.sdk.payment.flow.composing.BasePaymentCardsLoader$QSKPaymentCardsLoadedListener";
    static inline std::atomic<int32_t> limitType{0};

    // The cards of the cashier desk: the items go to the callback directly,
    // on the kit's thread.
    class PaymentCardsLoadedListener : public android::JavaProxy {
    public:
        explicit PaymentCardsLoadedListener(OnItemLoad listener);

        const OnItemLoad m_callback;

    private:
        std::optional<android::JavaValue> Answer(const android::ProxyCall& call);
    };
};

// The kit's "prepared" notice, answered on the kit's thread.
class KivoPaymetOnPreparedListener : public android::JavaProxy {
public:
    static constexpr const char* Interface = "com.qsk.sdk.payment.kit.QSKOnPreparedListener";
    using Listener = std::function<void(std::optional<KivoException>)>;

    explicit KivoPaymetOnPreparedListener(Listener listener);

    const Listener m_callback;

private:
    std::optional<android::JavaValue> Answer(const android::ProxyCall& call);
};

class KivoWXPayment {
public:
    static constexpr const char* PayResultInterface =
        "com.qsk.sdk.payment.general_iap.QSKGeneralPayResultListener";

    // The WeChat item list, handed to the callback directly on the kit's thread.
    class WXLoadedListener : public android::JavaProxy {
    public:
        explicit WXLoadedListener(OnItemLoad listener);

        const OnItemLoad m_callback;

    private:
        std::optional<android::JavaValue> Answer(const android::ProxyCall& call);
    };

    // A WeChat payment's outcome, posted to the main thread as a custom code.
    class WxPayResultListener : public android::JavaProxy {
    public:
        explicit WxPayResultListener(OnItemBuy listener);

        const OnItemBuy m_callback;

    private:
        std::optional<android::JavaValue> Answer(const android::ProxyCall& call);
        void Post(const char* code, bool userCancelled,
                  std::optional<std::string> usedQuoteTips = std::nullopt);
    };
};
