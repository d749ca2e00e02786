// The cashier-desk and WeChat adapters: cards read on the kit's thread and
// handed over directly; WeChat outcomes posted to the main thread as codes,
// restrictions first filling the compliance purchase tip.
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "PaymentFixture.h"
#include "publisher/KivoPaymentAdapters.h"

namespace publishertest {
namespace {

using android::JavaValue;
using Bought = std::vector<std::pair<std::string, bool>>;

constexpr const char* RestrictionClass = "com.qsk.sdk.compliance.QSKPurchaseRestriction";
constexpr const char* RuleClass = "com.qsk.sdk.compliance.QSKPurchaseRuleType";

class KivoPaymentAdaptersTest : public PaymentFixture {
protected:
    // limitType is static, so the 2 that a card notice leaves in it would carry over to the next
    // test in the same process. It goes back to 0 before the base fixture tears down.
    void TearDown() override {
        KivoCashierDeskPayment::limitType.store(0);
        PaymentFixture::TearDown();
    }
    // The shared compliance system holding a purchase restriction, with or
    // without its text object.
    void RestrictPurchases(bool withText) {
        auto shared = ComplianceSystem::sharedInstance();
        // Without text, getText answers a null Java reference, so the listener meets a restriction
        // that exists but has no text object. That is a different state from having no restriction
        // at all.
        auto text = withText
                        ? Kit("com.qsk.sdk.compliance.QSKPurchaseRestrictionText",
                              {{"restrciedOf",
                                [](const std::vector<JavaValue>& a) {
                                    // std::to_string prints a double with six decimals, so a used
                                    // quota of 2.5 becomes "used 2.500000", the spelling the case
                                    // table expects. The quota must arrive as a double, because
                                    // std::get throws on another type.
                                    return JavaValue("used " + std::to_string(std::get<double>(a.at(0))));
                                }}})
                        : JavaValue(android::JavaRef{});
        shared->SetPurchaseRestriction(
            std::make_shared<KivoPurchaseRestriction>(Kit(RestrictionClass, {{"getText", Is(text)}})));
    }
    // The restriction handed to the listener carries only the rule and the used quota. The text
    // comes from the restriction held by the compliance system, so RestrictPurchases has to run
    // first.
    static JavaValue Rule(size_t ordinal, double used) {
        return Kit(RestrictionClass,
                   {{"getRuleType", Is(Nth(RuleClass, ordinal))}, {"getUsedQuote", Is(used)}});
    }
    // The getter's name is a parameter because the adapters read their items differently:
    // getGameItems for the cashier desk, getKivoGameItems for WeChat.
    static JavaValue Cards(const char* itemsMethod, std::vector<JavaValue> items) {
        return Kit(RestrictionsClass,
                   {{itemsMethod, Is(kits::MakeList(items))},
                    {"getPurchaseLimit", Is(Nth("com.qsk.sdk.payment.QSKPaymentPurchaseLimitation", 2))}});
    }
};

TEST_F(KivoPaymentAdaptersTest, WeChatOutcomesArePostedAsCodes) {
    RestrictPurchases(true);
    auto wx = std::make_shared<KivoWXPayment::WxPayResultListener>(Recorder());
    auto ex = [](const char* code) { return kits::MakeException({code, "", std::nullopt, ""}); };
    struct Case {
        const char* name;
        android::ProxyCall call;
        std::pair<std::string, bool> heard;
        std::optional<std::string> tips;
    };
    // Both cancel codes are heard as "0", the same as success, so only the flag tells them apart.
    // The rule codes do not follow the ordinals: rule 3 gives "-10" and rule 2 gives "-11". Rule 0
    // is reported without touching the tip.
    const std::vector<Case> cases = {
        {"success", {"onSuccess", {}, {}}, {"0", false}, std::nullopt},
        {"cancelled 121104", {"onFailed", {ex("121104")}, {}}, {"0", true}, std::nullopt},
        {"cancelled 120706", {"onFailed", {ex("120706")}, {}}, {"0", true}, std::nullopt},
        {"failed", {"onFailed", {ex("5")}, {}}, {"-1", false}, std::nullopt},
        {"rule 0", {"onRestriction", {Rule(0, 1.5)}, {}}, {"-8", false}, std::nullopt},
        {"rule 1", {"onRestriction", {Rule(1, 2.5)}, {}}, {"-9", false}, "used 2.500000"},
        {"rule 3", {"onRestriction", {Rule(3, 3.5)}, {}}, {"-10", false}, "used 3.500000"},
        {"rule 2", {"onRestriction", {Rule(2, 4.5)}, {}}, {"-11", false}, "used 4.500000"},
    };
    auto compliance = ComplianceSystem::sharedInstance();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        bought.clear();
        // The marker makes an untouched tip visible: cases without tips must still find "before"
        // after the callback has run.
        compliance->UsedQuotePurchaseTips = "before";
        OnKit(wx, k.call);
        ASSERT_TRUE(android::JavaThreads::WaitIdle());
        // The kit's thread is done but the main queue has not run. Neither the callback nor the
        // tip may have changed yet, which shows that the tip is written in the posted task and not
        // on the kit's thread.
        EXPECT_TRUE(bought.empty());
        EXPECT_EQ(compliance->UsedQuotePurchaseTips, std::optional<std::string>("before"));
        Settle();
        EXPECT_EQ(bought, (Bought{k.heard}));
        // boughtOn is not cleared between cases, so only its last entry belongs to this one.
        EXPECT_EQ(boughtOn.back(), std::this_thread::get_id());
        EXPECT_EQ(compliance->UsedQuotePurchaseTips, k.tips.value_or("before"));
    }

    // Nothing without a restriction that has a text.
    bought.clear();
    RestrictPurchases(false);
    OnKit(wx, {"onRestriction", {Rule(1, 1.0)}, {}});
    // Dropping the restriction itself is the second way for the text to be missing. A rule 1
    // notice, which gave "-9" above, must then reach no callback even after the queue has run.
    compliance->SetPurchaseRestriction(nullptr);
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    OnKit(wx, {"onRestriction", {Rule(1, 1.0)}, {}});
    Settle();
    EXPECT_TRUE(bought.empty());
}

TEST_F(KivoPaymentAdaptersTest, CashierDeskCardsGoStraightToTheCallbackOnTheKitsThread) {
    std::vector<std::pair<std::vector<std::string>, std::thread::id>> heard;
    // The lambda runs on the kit's thread and fills heard without a lock, so the test may read
    // heard only after WaitIdle below.
    auto listener = std::make_shared<KivoCashierDeskPayment::PaymentCardsLoadedListener>(
        [&](std::vector<KivoGameItem> items) {
            std::vector<std::string> ids;
            for (const auto& i : items) ids.push_back(i.getId());
            heard.emplace_back(ids, std::this_thread::get_id());
        });
    const auto failed = kits::MakeException({"77", "", std::nullopt, ""});
    OnKit(listener,
          {"onPaymentCardsLoaded", {kits::MakeNoException(), Cards("getGameItems", {Item(1), Item(2)})}, {}});
    // The same error has different effects on the two notices. A fresh load that failed yields an
    // empty list although item 3 came with it, while the cached notice logs the error and still
    // delivers item 4.
    OnKit(listener, {"onPaymentCardsLoaded", {failed, Cards("getGameItems", {Item(3)})}, {}});
    OnKit(listener, {"onPaymentCardsLoadedWithCache", {failed, Cards("getGameItems", {Item(4)})}, {}});
    // With neither an exception nor cards the callback is still called, with an empty list, so a
    // waiting caller gets its answer.
    OnKit(listener, {"onPaymentCardsLoadedWithCache", {JavaValue{}, JavaValue{}}, {}});
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    // Settle is never called in this test. An empty queue together with four recorded calls shows
    // that nothing went by way of the main thread.
    EXPECT_EQ(KivoSDK::QueuedCount(), 0u);
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[0].first, (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(heard[1].first.empty());
    EXPECT_EQ(heard[2].first, (std::vector<std::string>{"4"}));
    EXPECT_TRUE(heard[3].first.empty());
    for (const auto& h : heard) EXPECT_NE(h.second, std::this_thread::get_id());
    EXPECT_EQ(KivoCashierDeskPayment::limitType.load(), 2);
    EXPECT_TRUE(logs.Contains("PaymentCardsLoadedListener loaditem error 77"));
    EXPECT_TRUE(logs.Contains("PaymentCardsLoadedListener loadwithcache error 77"));
    EXPECT_TRUE(logs.Contains("PaymentCardsLoadedListener loadCacheitem faile"));
    EXPECT_STREQ(KivoCashierDeskPayment::PAY_RESULT_CODE_KEY, "pay_result_code");
}

TEST_F(KivoPaymentAdaptersTest, WeChatItemsAndThePreparedNoticeAnswerOnTheKitsThread) {
    std::vector<size_t> sizes;
    auto wx = std::make_shared<KivoWXPayment::WXLoadedListener>(
        [&](std::vector<KivoGameItem> items) { sizes.push_back(items.size()); });
    // A null exception counts as no error here, so all three items come through.
    OnKit(
        wx,
        {"onPaymentCardsLoaded", {JavaValue{}, Cards("getKivoGameItems", {Item(1), Item(2), Item(3)})}, {}});
    // An error without cards still answers the callback, with a list of size 0, which is the
    // second entry expected in sizes.
    OnKit(wx, {"onPaymentCardsLoaded", {kits::MakeException({"88", "", std::nullopt, ""}), JavaValue{}}, {}});

    std::vector<std::optional<std::string>> prepared;
    auto onPrepared = std::make_shared<KivoPaymetOnPreparedListener>([&](std::optional<KivoException> e) {
        // A null exception reaches the listener as an empty optional. The "absent" marker keeps
        // that apart from an exception that is there but has no code, which would be stored as
        // nullopt.
        prepared.push_back(e ? e->getCode() : std::optional<std::string>("absent"));
    });
    OnKit(onPrepared, {"onPrepared", {kits::MakeException({"99", "", std::nullopt, ""})}, {}});
    OnKit(onPrepared, {"onPrepared", {JavaValue{}}, {}});
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    EXPECT_EQ(sizes, (std::vector<size_t>{3, 0}));
    EXPECT_TRUE(logs.Contains("wxgetlist error 88"));
    EXPECT_EQ(prepared, (std::vector<std::optional<std::string>>{"99", "absent"}));
    EXPECT_EQ(KivoSDK::QueuedCount(), 0u);
}

}  // namespace
}  // namespace publishertest
