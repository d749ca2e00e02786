#pragma once
// The services fixture with the payment service put back to a fresh
// process's state, a signed-in session, kit items and the listener proxies
// the service handed the kit.
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ComplianceFixture.h"
#include "platform/android/JavaBuiltins.h"
#include "platform/kits/KitCatalogue.h"
#include "publisher/KivoPayment.h"

namespace publishertest {

inline constexpr const char* PaymentClass = "com.qsk.sdk.payment.QSKPayment";
inline constexpr const char* ItemClass = "com.qsk.sdk.payment.bean.QSKGameItem";
inline constexpr const char* KitExceptionClass = "com.qsk.sdk.QSKException";
inline constexpr const char* SessionKey = "ACCESS-KEY-SECRET-55";

class PaymentFixture : public ComplianceFixture {
protected:
    void SetUp() override {
        ComplianceFixture::SetUp();
        payment = KivoPayment::shareInstance();
        payment->Reset();
        bridge->mGameID = "G-77";
        kits::SessionFields session;
        session.userId = "kivo-900";
        session.accessKey = SessionKey;
        kits::KitFake::Script(KivoSession::SessionManagerClassName, "currentSession",
                              kits::Answer::Value(kits::MakeSession(session)));
    }

    // The constant of a kit enum by its position.
    static android::JavaValue Nth(const std::string& cls, size_t ordinal) {
        return kits::EnumConstant(cls, kits::FindKitClass(cls)->constants.at(ordinal));
    }
    static android::JavaValue FailureType(size_t ordinal) {
        return Nth("com.qsk.sdk.payment.QSKPurchaseFailureType", ordinal);
    }
    // A kit item with an id, a type (by ordinal) and a price tag text.
    static android::JavaValue Item(int32_t id, size_t type = 0, const std::string& priceText = "US$4.99",
                                   double amount = 4.99) {
        auto price = Kit("com.qsk.sdk.payment.bean.QSKGameItemPrice",
                         {{"getCurrency", Is(std::string("USD"))}, {"getAmount", Is(amount)}});
        auto tag = Kit("com.qsk.sdk.payment.bean.QSKGameItemPriceTag", {{"getText", Is(priceText)}});
        auto pricing =
            Kit("com.qsk.sdk.payment.bean.QSKGameItemPricing", {{"getInStorePrice", Is(price)},
                                                                {"getPriceTag", Is(tag)},
                                                                {"isInStorePriceAvailable", Is(true)}});
        return Kit(ItemClass, {{"getId", Is(android::BoxInt(id))},
                               {"getType", Is(Nth("com.qsk.sdk.payment.bean.QSKGameItemType", type))},
                               {"getPricing", Is(pricing)}});
    }
    // The kit answers "initialize" with a preparation notice and
    // "loadItems" with these items, both on a kit thread.
    void ScriptKit(android::JavaValue preparation, std::vector<android::JavaValue> items) {
        kits::KitFake::Script(PaymentClass, "initialize",
                              kits::Answer::Call("onQSKPurchasePreparingFinished", {std::move(preparation)},
                                                 {KitExceptionClass})
                                  .On(kits::Where::Kit));
        kits::KitFake::Script(
            PaymentClass, "loadItems",
            kits::Answer::Call("onLoadCachePaymentItemsFinished", {kits::MakeList(items)}, {"java.util.List"})
                .On(kits::Where::Kit));
    }
    // Initialise and let every kit answer reach the main thread.
    void InitializeAndSettle(OnItemLoad listener = {}) {
        payment->initialize(listener ? std::move(listener) : [this](std::vector<KivoGameItem> items) {
            loaded.emplace_back(std::this_thread::get_id(), std::move(items));
        });
        Settle();
    }
    void Settle() {
        ASSERT_TRUE(android::JavaThreads::WaitIdle());
        while (KivoSDK::QueuedCount() > 0) driver->PumpFrames(1);
    }
    // The purchase listener handed to the kit's last "initialize".
    static std::shared_ptr<android::JavaProxy> PurchaseListener() {
        auto calls = android::JavaJournal::Find(PaymentClass, "initialize");
        return calls.empty() || calls.back().args.empty() ? nullptr : ProxyIn(calls.back().args[0]);
    }
    // The kit calls the proxy on one of its threads.
    static void OnKit(std::shared_ptr<android::JavaProxy> proxy, android::ProxyCall call) {
        android::JavaThreads::Post(android::JavaThreads::Which::Kit,
                                   [proxy, call = std::move(call)] { proxy->Invoke(call); });
    }
    // A callback that records (code or "0", cancelled, thread).
    OnItemBuy Recorder() {
        return [this](KivoException ex, bool cancelled) {
            const std::string code = ex.getCode().value_or("");
            bought.push_back({code.empty() ? "0" : code, cancelled});
            boughtOn.push_back(std::this_thread::get_id());
        };
    }

    std::shared_ptr<KivoPayment> payment;
    std::vector<std::pair<std::thread::id, std::vector<KivoGameItem>>> loaded;
    std::vector<std::pair<std::string, bool>> bought;
    std::vector<std::thread::id> boughtOn;
};

}  // namespace publishertest
