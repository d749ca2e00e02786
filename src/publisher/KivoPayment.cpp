/*
 * Drives purchases through the kit's payment object and turns its notices into game callbacks.
 * initialize builds that object and a listener whose notices end in the handlers below. A
 * successful preparing notice sets the readiness and starts loadItems, whose list is stored and
 * then posted to the item-load callback. buyItem refuses until readiness is set, checks the
 * purchase limit and hands item and payload to the kit; the outcome comes back later through
 * PostToBuyCallback. m_mutex is not recursive, so kit calls and game callbacks are made with it
 * released.
 */
#include "publisher/KivoPayment.h"

#include <exception>

#include <fmt/format.h>

#include "framework/ActivityBridge.h"
#include "framework/GameConfig.h"
#include "framework/LMDebuger.h"
#include "platform/android/JavaBridge.h"
#include "platform/android/JavaBuiltins.h"
#include "publisher/KivoProxyArgs.h"
#include "publisher/KivoSDK.h"
#include "publisher/KivoSession.h"

using android::JavaType;
using android::JavaValue;
using FrameWork::LMDebuger;
using Limitation = KivoSDKConstant::KivoPaymentPurchaseLimitation;
namespace Args = KivoProxyArgs;

namespace {

// A value outside the listed members gives an empty string, so the log line in buyItem then ends
// after the colon.
const char* LimitationName(int32_t limitation) {
    switch (static_cast<Limitation>(limitation)) {
        case Limitation::KivoPaymentPurchaseLimitationNone:
            return "KivoPaymentPurchaseLimitationNone";
        case Limitation::KivoPaymentPurchaseLimitationUser:
            return "KivoPaymentPurchaseLimitationUser";
        case Limitation::KivoPaymentPurchaseLimitationDevice:
            return "KivoPaymentPurchaseLimitationDevice";
        case Limitation::KivoPaymentPurchaseLimitationBoth:
            return "KivoPaymentPurchaseLimitationBoth";
        case Limitation::KivoPaymentPurchaseLimitationRunOutOfQuota:
            return "KivoPaymentPurchaseLimitationRunOutOfQuota";
    }
    return "";
}

// The kit's payment type for the configured channel, by member name.
const char* PaymentTypeName() {
    using Channel = FrameWork::FrameWorkConfig::ChannelEnum;
    // Without a configuration the channel counts as Unknown, which falls through to "GOOGLE_PLAY"
    // like every channel not tested here.
    const auto* config = FrameWork::GameConfig::Config();
    const Channel channel = config ? config->PlatformChannelValue : Channel::Unknown;
    if (channel == Channel::AndroidSAMSUNG) return "SAMSUNG";
    if (channel == Channel::AndroidHW) return "HUAWEI";
    return "GOOGLE_PLAY";
}

// A record without a code gives an empty string, so the log lines can append it without a check.
std::string CodeOf(const KivoException& ex) {
    return ex.getCode().value_or(std::string());
}

}  // namespace

KivoPaymentPayload::KivoPaymentPayload(const std::string& characterId, int64_t serverId)
    : KivoObject(KivoCall::New(ClassName, {characterId, android::BoxInt(static_cast<int32_t>(serverId))})) {}

// The handler given to the base captures this before the callbacks are initialised, so it must not
// run until construction ends. initialize keeps to that by passing the proxy to the kit after
// make_shared has returned.
KivoPayment::KivoPurchaseListener::KivoPurchaseListener(Listener1 l1, Listener2 l2, Listener3 l3,
                                                        Listener4 l4, Listener5 l5, Listener6 l6)
    : android::JavaProxy(PurchaseListenerInterface,
                         [this](const android::ProxyCall& call) { return Answer(call); }),
      m_callback1(std::move(l1)),
      m_callback2(std::move(l2)),
      m_callback3(std::move(l3)),
      m_callback4(std::move(l4)),
      m_callback5(std::move(l5)),
      m_callback6(std::move(l6)) {}

std::optional<JavaValue> KivoPayment::KivoPurchaseListener::Answer(const android::ProxyCall& call) {
    const std::string& m = call.method;
    // Argument 0 is the exception in every notice but the recurring-payments one, where it is the
    // game item and this record goes unused.
    KivoException ex(Args::Arg(call, 0));
    if (m == "onQSKPurchasePreparingFinished") {
        if (m_callback1) m_callback1(ex);
    } else if (m == "onQSKPurchaseStartingFinished") {
        if (m_callback2) m_callback2(ex);
    } else if (m == "onQSKSubscriptionShouldMakeRecurringPaymentsInstead") {
        if (m_callback3) m_callback3(KivoGameItem(Args::Arg(call, 0)));
    } else if (m == "onQSKPurchaseFinished") {
        if (m_callback4)
            m_callback4(ex, Purchase(Args::Arg(call, 1)), KivoPaymentGatewayResult(Args::Arg(call, 2)));
    } else if (m == "onQSKPurchaseFailed") {
        auto type = static_cast<KivoPurchaseFailureType>(ObjectToEnum(Args::Arg(call, 1)));
        if (m_callback5) m_callback5(ex, type, Purchase(Args::Arg(call, 2)));
    } else if (m == "OnQSKPurchaseFailedDueToThePendingPurchaseOfTheSameItem") {
        if (m_callback6) m_callback6(ex, Args::Text(call, 1));
    } else {
        // An empty optional marks a method that this listener does not handle; a handled one
        // answers an empty JavaValue even if its callback is not set.
        return std::nullopt;
    }
    return JavaValue{};
}

KivoPayment::KivoPaymentItemsListener::KivoPaymentItemsListener(Listener listener)
    : android::JavaProxy(ItemsListenerInterface,
                         [this](const android::ProxyCall& call) { return Answer(call); }),
      m_callback(std::move(listener)) {}

std::optional<JavaValue> KivoPayment::KivoPaymentItemsListener::Answer(const android::ProxyCall& call) {
    // Both answers carry the list; the first one's exception is dropped.
    size_t listIndex;
    if (call.method == "onPaymentItemsLoadFinished")
        listIndex = 1;
    else if (call.method == "onLoadCachePaymentItemsFinished")
        listIndex = 0;
    else
        return std::nullopt;
    const JavaValue list = Args::Arg(call, listIndex);
    if (android::IsNull(list)) LMDebuger::Log("onLoadCachePaymentItemsFinished null");
    // A null list is read as an empty one, so the callback still runs and the game learns that the
    // load has ended.
    auto items = ReadItems(list);
    if (m_callback) m_callback(std::move(items));
    return JavaValue{};
}

std::vector<KivoGameItem> KivoPayment::ReadItems(const JavaValue& list) {
    std::vector<KivoGameItem> items;
    if (android::IsNull(list)) return items;
    const int64_t size = KivoCall::Number(KivoCall::Method(list, "size", JavaType::Int));
    for (int64_t i = 0; i < size; ++i) {
        try {
            items.emplace_back(
                android::JavaBridge::CallMethod(list, "get", JavaType::Object, {static_cast<int32_t>(i)}));
        } catch (const std::exception& e) {
            LMDebuger::LogError(std::string("Failed to read the payment items: ") + e.what() + ".");
            // Items read so far are kept: if index 3 of 5 fails, the result holds items 0 to 2.
            break;
        }
    }
    return items;
}

std::shared_ptr<KivoPayment> KivoPayment::shareInstance() {
    // Initialisation of a local static is thread-safe, so kit threads and the main thread may race
    // to the first call and still get one instance.
    static const std::shared_ptr<KivoPayment> instance = std::make_shared<KivoPayment>();
    return instance;
}

android::JavaRef KivoPayment::NativePayment() const {
    // The reference is copied under the lock and used after it is released, so a slow kit call
    // does not block the other users of m_mutex.
    std::lock_guard lock(m_mutex);
    return m_payment;
}

// Puts back the values the member initialisers give, including true for useLecagyPayment. A new
// state member needs its starting value here as well.
void KivoPayment::Reset() {
    std::lock_guard lock(m_mutex);
    m_payment = {};
    mBuyCallBack = nullptr;
    mItemLoadCallBack = nullptr;
    paymentReady.store(false);
    useLecagyPayment.store(true);
    mKivoGameItems.store(std::make_shared<const std::vector<KivoGameItem>>());
    mCurrentGameId.clear();
    mCurrentKivoID.clear();
}

// The order matters: the old kit object is destroyed and the state cleared before the new object
// is made, and that object and the listener are stored before the kit is told to start.
void KivoPayment::initialize(OnItemLoad listener) {
    if (auto previous = NativePayment()) {
        KivoCall::Method(previous, "destroy", JavaType::Void);
        std::lock_guard lock(m_mutex);
        m_payment = {};
    }
    paymentReady.store(false);
    // The list has to be emptied for a repeated login. onKivoPurchasePreparingFinished returns at
    // once while items are present, so with the old list kept, paymentReady would stay false and
    // buyItem would go on answering 100.
    mKivoGameItems.store(std::make_shared<const std::vector<KivoGameItem>>());
    mCurrentKivoID = KivoSession::currentSession().getKivoId();
    auto bridge = KivoSDK::shareInstance();
    mCurrentGameId = bridge ? bridge->getGameId() : std::string();
    const JavaValue paymentType = EnumToObject(PaymentTypeName(), PaymentTypeClassName);
    KivoObject payment(KivoCall::New(PaymentClassName, {FrameWork::ActivityBridge::currentActivity(),
                                                        paymentType, mCurrentGameId, mCurrentKivoID}));
    // Each lambda holds a shared reference to the instance, so a notice that arrives late still
    // finds a live object.
    auto self = shareInstance();
    auto proxy = std::make_shared<KivoPurchaseListener>(
        [self](KivoException ex) { self->onKivoPurchasePreparingFinished(std::move(ex)); },
        [self](KivoException ex) { self->onKivoPurchaseStartingFinished(std::move(ex)); },
        [self](KivoGameItem item) {
            self->onKivoSubscriptionShouldMakeRecurringPaymentsInstead(std::move(item));
        },
        [self](KivoException ex, Purchase purchase, KivoPaymentGatewayResult result) {
            self->onKivoPurchaseFinished(std::move(ex), std::move(purchase), std::move(result));
        },
        [self](KivoException ex, KivoPurchaseFailureType type, Purchase purchase) {
            self->onKivoPurchaseFailed(std::move(ex), type, std::move(purchase));
        },
        [self](KivoException ex, std::string text) {
            self->OnKivoPurchaseFailedDueToThePendingPurchaseOfTheSameItem(std::move(ex), std::move(text));
        });
    {
        // Stored before "initialize" is called, because the kit may answer on another thread
        // straight away: the preparing handler calls loadItems, which needs m_payment, and the
        // loaded list needs mItemLoadCallBack.
        std::lock_guard lock(m_mutex);
        m_payment = payment.GetObject();
        mItemLoadCallBack = std::move(listener);
    }
    payment.Call("initialize", JavaType::Void, {android::Ref(proxy)});
}

// Needs the kit object that initialize stores. A new proxy is made for each request, and its list
// goes to onLoadProduceItems on the kit's thread.
void KivoPayment::loadItems() {
    auto self = shareInstance();
    auto proxy = std::make_shared<KivoPaymentItemsListener>(
        [self](std::vector<KivoGameItem> list) { self->onLoadProduceItems(std::move(list)); });
    KivoCall::Method(NativePayment(), "loadItems", JavaType::Void, {android::Ref(proxy)});
}

KivoSDKConstant::KivoPaymentPurchaseLimitation KivoPayment::getPurchaseLimit() {
    auto answer = KivoCall::Method(NativePayment(), "getPurchaseLimit", JavaType::Object);
    return static_cast<Limitation>(ObjectToEnum(answer));
}

bool KivoPayment::onActivityResult(int requestCode, int resultCode, const KivoObject& intent) {
    auto payment = NativePayment();
    // With no kit object there is nothing to ask, and the answer is true; otherwise the kit's own
    // answer is returned.
    if (!payment) return true;
    return KivoCall::Flag(
        KivoCall::Method(payment, "onActivityResult", JavaType::Bool,
                         {android::BoxInt(requestCode), android::BoxInt(resultCode), intent.Value()}));
}

// Answers 0 when the request went to the kit, 100 when payment is not ready, or the non-zero
// limitation value. A non-zero answer means that the kit was not asked to buy. The listener is
// stored before these checks, so it replaces the earlier one in each case.
int32_t KivoPayment::buyItem(const KivoGameItem& item, OnItemBuy listener,
                             const KivoPaymentPayload* payload) {
    {
        std::lock_guard lock(m_mutex);
        mBuyCallBack = std::move(listener);
    }
    if (!paymentReady.load()) return 100;
    const int32_t limitation = static_cast<int32_t>(getPurchaseLimit());
    if (limitation != 0) {
        LMDebuger::LogFormat(FrameWork::LoggeTag::NONE, "buyProduce failure:{0}", LimitationName(limitation));
        return limitation;
    }
    // Declared outside the if block because payload points into it until the kit call below has
    // been made.
    std::optional<KivoPaymentPayload> made;
    if (!payload) {
        auto bridge = KivoSDK::shareInstance();
        // Without a bridge the payload is built from character "0" and server 0.
        made.emplace(std::to_string(bridge ? bridge->getCharID() : 0), bridge ? bridge->getServerID() : 0);
        payload = &*made;
    }
    const bool subscription = item.getType() == KivoSDKConstant::KivoGameItemType::KivoGameItemTypeCoin;
    KivoCall::Method(NativePayment(), subscription ? "subscribeTo" : "pay", JavaType::Int,
                     {item.getId(), payload->Value()});
    // Only says that the request was handed over; success, failure or cancelling is reported to
    // the listener later.
    return 0;
}

void KivoPayment::RestoreCompletedTransactions(KivoRestoreCompletedTransactionsListener listener) {
    if (listener) listener(KivoException());
}

void KivoPayment::onKivoPurchasePreparingFinished(KivoException ex) {
    // Once items are loaded, a further preparing notice changes neither readiness nor list.
    if (!mKivoGameItems.load()->empty()) return;
    if (ex.isOccurred()) {
        paymentReady.store(false);
        // The items are loaded even after a failure, so the game can receive a list while buyItem
        // still answers 100.
        loadItems();
        LMDebuger::LogError("onKivoPurchasePreparingFinished error: " + CodeOf(ex));
        LMDebuger::LogError("Initialization failed, cannot purchase");
        return;
    }
    // Set before the load starts, so the item-load callback that follows already finds
    // PaymentReady true.
    paymentReady.store(true);
    loadItems();
}

bool KivoPayment::HasBuyCallback() const {
    std::lock_guard lock(m_mutex);
    return static_cast<bool>(mBuyCallBack);
}

void KivoPayment::PostToBuyCallback(KivoException ex, bool userCancelled) {
    auto self = shareInstance();
    KivoSDK::RunInMainThread([self, ex = std::move(ex), userCancelled] {
        OnItemBuy callback;
        {
            // The callback is copied and the lock released before the call, because a callback
            // that starts another purchase enters buyItem, which takes the same mutex and would
            // deadlock.
            std::lock_guard lock(self->m_mutex);
            callback = self->mBuyCallBack;
        }
        if (callback) callback(ex, userCancelled);
    });
}

// Passed on with or without an error. The callback is not cleared afterwards, so one purchase can
// reach it at the start and again when it finishes.
void KivoPayment::onKivoPurchaseStartingFinished(KivoException ex) {
    if (!HasBuyCallback()) return;
    if (ex.isOccurred()) LMDebuger::LogError("onKivoPurchaseStartingFinished error: " + CodeOf(ex));
    PostToBuyCallback(std::move(ex), false);
}

void KivoPayment::onKivoSubscriptionShouldMakeRecurringPaymentsInstead(KivoGameItem) {
    if (!HasBuyCallback()) return;
    // This notice has no exception of its own, so a record is made whose SUBSCRIBED code tells the
    // game what happened.
    KivoException subscribed;
    subscribed.setCode(KivoSDKConstant::PaymentErrorCode::SUBSCRIBED);
    PostToBuyCallback(std::move(subscribed), false);
}

// The record is forwarded as it came, so the callback must read from it whether the purchase
// succeeded; the purchase and gateway records are not used.
void KivoPayment::onKivoPurchaseFinished(KivoException ex, Purchase, KivoPaymentGatewayResult) {
    if (!HasBuyCallback()) return;
    PostToBuyCallback(std::move(ex), false);
}

// The cause is logged even with no callback registered; the posted action tests for one itself.
void KivoPayment::onKivoPurchaseFailed(KivoException ex, KivoPurchaseFailureType type, Purchase) {
    const std::string code = CodeOf(ex);
    bool userCancelled = false;
    // The code is tested before the type, so it wins: this code together with IAB_CANCELED leaves
    // userCancelled false, while IAB_CANCELED with another code sets it to true.
    if (!code.empty() &&
        code ==
            KivoSDKConstant::PaymentErrorCode::SAMSUNG_PAYMENT_ERROR_FOR_PAY_BUT_ANOTHER_OPERATION_RUNNING) {
        LMDebuger::LogError("PaymentErrorCode: " + code);
    } else if (type == KivoPurchaseFailureType::IAB_PURCHASE) {
        LMDebuger::LogError("Failed to make a purchase");
    } else if (type == KivoPurchaseFailureType::IAB_CANCELED) {
        LMDebuger::Log("User cancels the purchase");
        userCancelled = true;
    } else if (type == KivoPurchaseFailureType::QSK_GATEWAY) {
        LMDebuger::LogError(
            "Succeeded to make a purchase, but failed on the communication with Kivo Payment Gateway");
    } else {
        // Reached by IAB_SETUP (0) and by values outside the enum.
        LMDebuger::LogError("unknow");
    }
    PostToBuyCallback(std::move(ex), userCancelled);
}

void KivoPayment::OnKivoPurchaseFailedDueToThePendingPurchaseOfTheSameItem(KivoException ex,
                                                                           std::string text) {
    if (!HasBuyCallback()) return;
    LMDebuger::LogError("PurchaseFailedDueToThePendingPurchaseOfTheSameItem");
    if (!text.empty())
        LMDebuger::LogError("PurchaseFailedDueToThePendingPurchaseOfTheSameItem param: " + text);
    PostToBuyCallback(std::move(ex), false);
}

void KivoPayment::onLoadProduceItems(std::vector<KivoGameItem> list) {
    // One immutable list is shared by GameItems and the posted action. If a second load replaces
    // the stored list before the action runs, the callback still gets the list it was posted for.
    auto shared = std::make_shared<const std::vector<KivoGameItem>>(std::move(list));
    mKivoGameItems.store(shared);
    auto self = shareInstance();
    KivoSDK::RunInMainThread([self, shared] {
        OnItemLoad callback;
        {
            // Released before the callback runs, for the same reason as in PostToBuyCallback.
            std::lock_guard lock(self->m_mutex);
            callback = self->mItemLoadCallBack;
        }
        if (callback) callback(*shared);
    });
}
