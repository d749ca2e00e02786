/*
 * Java proxies that turn the kit's card-list, prepared and pay-result notices into item lists,
 * exceptions or purchase outcomes. Each Answer picks its case by method name and gives an empty
 * optional for a name it does not handle. The list and prepared callbacks run directly on the
 * thread that delivers the notice, whereas WxPayResultListener posts its outcomes to the main
 * thread.
 */
#include "publisher/KivoPaymentAdapters.h"

#include <string>

#include "framework/LMDebuger.h"
#include "publisher/ComplianceSystem.h"
#include "publisher/KivoPayment.h"
#include "publisher/KivoProxyArgs.h"
#include "publisher/KivoSDK.h"

using android::JavaType;
using android::JavaValue;
using FrameWork::LMDebuger;
namespace Args = KivoProxyArgs;

namespace {

// An exception argument that is absent or reports none.
bool Succeeded(const JavaValue& exception) {
    // The null test comes first, so an absent argument is never wrapped.
    return android::IsNull(exception) || KivoException(exception).isNone();
}

std::string CodeOf(const JavaValue& exception) {
    return KivoException(exception).getCode().value_or(std::string());
}

// The getter's name is a parameter because the two card listeners read their items through
// different methods.
std::vector<KivoGameItem> ItemsOf(const JavaValue& cards, const char* method) {
    return KivoPayment::ReadItems(KivoCall::Method(cards, method, JavaType::Object));
}

}  // namespace

KivoCashierDeskPayment::PaymentCardsLoadedListener::PaymentCardsLoadedListener(OnItemLoad listener)
    : android::JavaProxy(CardsLoadedInterface,
                         [this](const android::ProxyCall& call) { return Answer(call); }),
      m_callback(std::move(listener)) {}

std::optional<JavaValue> KivoCashierDeskPayment::PaymentCardsLoadedListener::Answer(
    const android::ProxyCall& call) {
    const JavaValue e = Args::Arg(call, 0);
    const JavaValue cards = Args::Arg(call, 1);
    std::vector<KivoGameItem> items;
    if (call.method == "onPaymentCardsLoaded") {
        if (Succeeded(e)) {
            // Stored before the callback runs, so a callback that reads limitType sees the limit
            // of these cards. A failed load leaves the earlier value in place.
            limitType.store(
                KivoObject::ObjectToEnum(KivoCall::Method(cards, "getPurchaseLimit", JavaType::Object)));
            items = ItemsOf(cards, "getGameItems");
        } else {
            LMDebuger::LogError("PaymentCardsLoadedListener loaditem error " + CodeOf(e));
        }
    } else if (call.method == "onPaymentCardsLoadedWithCache") {
        // With cached cards the exception is only logged; whether cards are present decides, so an
        // error and a filled list can come together.
        if (!android::IsNull(e))
            LMDebuger::LogError("PaymentCardsLoadedListener loadwithcache error " + CodeOf(e));
        if (!android::IsNull(cards)) {
            limitType.store(
                KivoObject::ObjectToEnum(KivoCall::Method(cards, "getPurchaseLimit", JavaType::Object)));
            items = ItemsOf(cards, "getGameItems");
        } else {
            LMDebuger::LogError("PaymentCardsLoadedListener loadCacheitem faile");
        }
    } else {
        return std::nullopt;
    }
    // Runs after a failure too, with an empty list.
    if (m_callback) m_callback(std::move(items));
    return JavaValue{};
}

KivoPaymetOnPreparedListener::KivoPaymetOnPreparedListener(Listener listener)
    : android::JavaProxy(Interface, [this](const android::ProxyCall& call) { return Answer(call); }),
      m_callback(std::move(listener)) {}

std::optional<JavaValue> KivoPaymetOnPreparedListener::Answer(const android::ProxyCall& call) {
    if (call.method != "onPrepared") return std::nullopt;
    const JavaValue e = Args::Arg(call, 0);
    // Only an absent argument becomes an empty optional. An exception object that reports none is
    // still passed on, so the callback has to examine it.
    if (m_callback)
        m_callback(android::IsNull(e) ? std::nullopt : std::optional<KivoException>(KivoException(e)));
    return JavaValue{};
}

KivoWXPayment::WXLoadedListener::WXLoadedListener(OnItemLoad listener)
    : android::JavaProxy(KivoCashierDeskPayment::CardsLoadedInterface,
                         [this](const android::ProxyCall& call) { return Answer(call); }),
      m_callback(std::move(listener)) {}

std::optional<JavaValue> KivoWXPayment::WXLoadedListener::Answer(const android::ProxyCall& call) {
    // The cached-cards notice of the same interface is not handled here.
    if (call.method != "onPaymentCardsLoaded") return std::nullopt;
    const JavaValue e = Args::Arg(call, 0);
    std::vector<KivoGameItem> items;
    if (Succeeded(e))
        items = ItemsOf(Args::Arg(call, 1), "getKivoGameItems");
    else
        LMDebuger::LogError("wxgetlist error " + CodeOf(e));
    if (m_callback) m_callback(std::move(items));
    return JavaValue{};
}

KivoWXPayment::WxPayResultListener::WxPayResultListener(OnItemBuy listener)
    : android::JavaProxy(PayResultInterface, [this](const android::ProxyCall& call) { return Answer(call); }),
      m_callback(std::move(listener)) {}

// Callback, code and tip are copied or moved into the action, so it does not depend on this
// listener still existing when it runs.
void KivoWXPayment::WxPayResultListener::Post(const char* code, bool userCancelled,
                                              std::optional<std::string> usedQuoteTips) {
    // The tip is a script-visible member: it is written on the main thread,
    // with the outcome it belongs to.
    KivoSDK::RunInMainThread(
        [callback = m_callback, code = std::string(code), userCancelled, tips = std::move(usedQuoteTips)] {
            // Without a tip the member keeps its earlier text.
            if (auto compliance = ComplianceSystem::Current(); compliance && tips)
                compliance->UsedQuotePurchaseTips = *tips;
            KivoException ex;
            ex.setCode(code);
            if (callback) callback(ex, userCancelled);
        });
}

std::optional<JavaValue> KivoWXPayment::WxPayResultListener::Answer(const android::ProxyCall& call) {
    if (call.method == "onSuccess") {
        Post("0", false);
    } else if (call.method == "onFailed") {
        const std::string code = CodeOf(Args::Arg(call, 0));
        // These two codes are reported as a cancel: code "0" with the flag true. onSuccess also
        // sends "0", so a callback must test the flag before it takes "0" for success.
        if (code == "121104" || code == "120706")
            Post("0", true);
        else
            Post("-1", false);
    } else if (call.method == "onRestriction") {
        auto compliance = ComplianceSystem::Current();
        auto restriction = compliance ? compliance->PurchaseRestriction() : nullptr;
        if (!restriction || restriction->getText().isNull()) return JavaValue{};
        const JavaValue r = Args::Arg(call, 0);
        const int32_t rule = KivoObject::ObjectToEnum(KivoCall::Method(r, "getRuleType", JavaType::Object));
        std::optional<std::string> tips;
        // Rule 0 carries no tip; for the others the text is made from the used quote, with 0.0
        // standing in when the answer is not a double.
        if (rule != 0) {
            auto quote = KivoCall::Method(r, "getUsedQuote", JavaType::Double);
            tips = restriction->restrciedOf(std::holds_alternative<double>(quote) ? std::get<double>(quote)
                                                                                  : 0.0);
        }
        // Rules 0, 1 and 3 have their own codes and the rest share "-11": rule 3 posts "-10", rule
        // 2 posts "-11", both with a tip.
        const char* code = rule == 0 ? "-8" : rule == 1 ? "-9" : rule == 3 ? "-10" : "-11";
        Post(code, false, std::move(tips));
    } else {
        return std::nullopt;
    }
    return JavaValue{};
}
