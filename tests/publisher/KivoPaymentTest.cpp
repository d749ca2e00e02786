// The payment service: the kit's payment object per login, preparation and
// the item list, purchases and every notice's way to the purchase callback
// on the main thread, the item records and restores.
#include <optional>
#include <string>
#include <vector>

#include "PaymentFixture.h"

namespace publishertest {
namespace {

using android::JavaValue;
using kits::Answer;
using kits::KitFake;
using Bought = std::vector<std::pair<std::string, bool>>;

class KivoPaymentTest : public PaymentFixture {};

// The order of the items is kept, so comparing ids also checks the order in which a list was
// delivered.
std::vector<std::string> Ids(const std::vector<KivoGameItem>& items) {
    std::vector<std::string> ids;
    for (const auto& i : items) ids.push_back(i.getId());
    return ids;
}

TEST_F(KivoPaymentTest, BeforeAnyInitializeABuyIsRefusedButItsCallbackIsKept) {
    // 100 is the refusal for a payment that is not ready. It comes back before the kit is asked
    // for its purchase limit, as the empty getPurchaseLimit journal below confirms.
    EXPECT_EQ(payment->buyItem(KivoGameItem(Item(1)), Recorder(), nullptr), 100);
    // With no payment object the result is answered with true and nothing is forwarded. Once an
    // object exists, its own answer is returned instead.
    EXPECT_TRUE(payment->onActivityResult(1, 2, KivoObject()));
    EXPECT_TRUE(Calls(PaymentClass, "onActivityResult").empty());
    EXPECT_TRUE(Calls(PaymentClass, "getPurchaseLimit").empty());

    // Calling the finish notice directly shows that the refused buy registered its callback. The
    // call only queues the outcome, so a frame has to be pumped before bought is filled.
    payment->onKivoPurchaseFinished(KivoException(), {}, {});
    driver->PumpFrames(1);
    EXPECT_EQ(bought, (Bought{{"0", false}}));
}

TEST_F(KivoPaymentTest, EachInitializeMakesTheChannelsPaymentObjectAfresh) {
    // initialize just returns here, so the journal holds nothing but the calls that replace the
    // payment object.
    KitFake::Script(PaymentClass, "initialize", Answer::Value(JavaValue{}));
    // Channels 2 and 4 both give GOOGLE_PLAY. Placing them next to each other shows that the
    // object is made anew even when the type stays the same.
    const std::vector<std::pair<int, const char*>> channels = {
        {6, "SAMSUNG"}, {5, "HUAWEI"}, {2, "GOOGLE_PLAY"}, {4, "GOOGLE_PLAY"}};
    // Zero stands for no earlier object, so the first round expects no destroy.
    uint64_t previous = 0;
    for (const auto& [channel, type] : channels) {
        SCOPED_TRACE(channel);
        Channel(channel);
        // Clearing right before initialize limits the journal to this round, which is what lets
        // Only find a single constructor call.
        android::JavaJournal::Clear();
        payment->initialize({});

        std::vector<std::string> methods;
        for (const auto& e : android::JavaJournal::Entries())
            if (e.className == PaymentClass) methods.push_back(e.method);
        // The old object is destroyed before the new one is constructed, so the two are not in use
        // at the same time. The check on objectId below makes sure that destroy went to the object
        // of the previous round.
        const std::vector<std::string> expected =
            previous == 0 ? std::vector<std::string>{"<init>", "initialize"}
                          : std::vector<std::string>{"destroy", "<init>", "initialize"};
        EXPECT_EQ(methods, expected);
        if (previous != 0) {
            EXPECT_EQ(Only(PaymentClass, "destroy").objectId, previous);
        }

        auto made = Only(PaymentClass, "<init>");
        ASSERT_EQ(made.args.size(), 4u);
        EXPECT_EQ(android::ObjectOf(made.args[0]), activity);
        EXPECT_EQ(made.args[1], kits::EnumConstant(KivoPayment::PaymentTypeClassName, type));
        EXPECT_EQ(made.args[2], JavaValue(std::string("G-77")));
        EXPECT_EQ(made.args[3], JavaValue(std::string("kivo-900")));
        auto listener = PurchaseListener();
        ASSERT_TRUE(listener);
        EXPECT_EQ(listener->InterfaceName(), KivoPayment::PurchaseListenerInterface);
        EXPECT_EQ(payment->NativePayment()->Id(), made.objectId);
        EXPECT_EQ(payment->mCurrentKivoID, "kivo-900");
        EXPECT_EQ(payment->mCurrentGameId, "G-77");
        previous = made.objectId;
    }
}

TEST_F(KivoPaymentTest, APreparedPaymentLoadsItsItemsAndAReloginClearsThem) {
    // ScriptKit sets the outcome of the preparation and the items that loadItems will deliver, so
    // one InitializeAndSettle runs the whole path from login to loaded list.
    ScriptKit(kits::MakeNoException(), {Item(11), Item(12)});
    InitializeAndSettle();
    EXPECT_TRUE(payment->PaymentReady());
    auto load = Only(PaymentClass, "loadItems");
    ASSERT_EQ(load.args.size(), 1u);
    EXPECT_EQ(ProxyIn(load.args[0])->InterfaceName(), KivoPayment::ItemsListenerInterface);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].first, std::this_thread::get_id());
    EXPECT_EQ(Ids(loaded[0].second), (std::vector<std::string>{"11", "12"}));
    EXPECT_EQ(payment->GameItems()->size(), 2u);

    // A late preparation notice, even an error, changes nothing now.
    auto listener = PurchaseListener();
    // Error 7 arrives after a successful preparation. It must not take readiness away, start a
    // second loadItems or be logged as a preparation error.
    OnKit(listener, {"onQSKPurchasePreparingFinished",
                     {kits::MakeException({"7", "", std::nullopt, ""})},
                     {KitExceptionClass}});
    Settle();
    EXPECT_TRUE(payment->PaymentReady());
    EXPECT_EQ(Calls(PaymentClass, "loadItems").size(), 1u);
    EXPECT_FALSE(logs.Contains("onKivoPurchasePreparingFinished error"));

    // The next login: readiness and list are gone before anything answers.
    KitFake::Script(PaymentClass, "initialize", Answer::Value(JavaValue{}));
    payment->initialize({});
    EXPECT_FALSE(payment->PaymentReady());
    EXPECT_TRUE(payment->GameItems()->empty());
}

TEST_F(KivoPaymentTest, AFailedPreparationStillLoadsTheItemsButRefusesPurchases) {
    // A failed preparation blocks buying but not browsing: item 21 is still listed, while buying
    // it returns 100 without asking the kit for its limit, the same refusal as before any
    // initialize.
    ScriptKit(kits::MakeException({"5001", "", std::nullopt, ""}), {Item(21)});
    InitializeAndSettle();
    EXPECT_FALSE(payment->PaymentReady());
    EXPECT_TRUE(logs.Contains("onKivoPurchasePreparingFinished error: 5001"));
    EXPECT_TRUE(logs.Contains("Initialization failed, cannot purchase"));
    EXPECT_EQ(Calls(PaymentClass, "loadItems").size(), 1u);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(Ids(loaded[0].second), (std::vector<std::string>{"21"}));
    EXPECT_EQ(payment->buyItem(KivoGameItem(Item(21)), Recorder(), nullptr), 100);
    EXPECT_TRUE(Calls(PaymentClass, "getPurchaseLimit").empty());
}

TEST_F(KivoPaymentTest, TheListComesThroughEitherItemsCallbackAndANullListIsEmpty) {
    struct Case {
        const char* method;
        bool nullList;
    };
    for (const Case& k :
         {Case{"onPaymentItemsLoadFinished", false}, Case{"onLoadCachePaymentItemsFinished", false},
          Case{"onPaymentItemsLoadFinished", true}, Case{"onLoadCachePaymentItemsFinished", true}}) {
        SCOPED_TRACE(std::string(k.method) + (k.nullList ? " null" : ""));
        loaded.clear();
        ScriptKit(kits::MakeNoException(), {});
        // This has to follow ScriptKit, replacing its answer for loadItems. The items listener
        // then stays unanswered until the test calls the method under test on it.
        KitFake::Script(PaymentClass, "loadItems", Answer::Value(JavaValue{}));
        InitializeAndSettle();
        auto load = Calls(PaymentClass, "loadItems");
        ASSERT_FALSE(load.empty());
        // The journal is not cleared between cases, so loadItems calls pile up. The last one holds
        // the listener of the current login.
        auto items = ProxyIn(load.back().args[0]);
        const JavaValue list =
            k.nullList ? JavaValue(android::JavaRef{}) : kits::MakeList({Item(31), Item(32)});
        // The two callbacks differ in their arguments: one takes an exception and a list, the
        // other only a list. Error 9 does not hold the list back, so items 31 and 32 are expected
        // either way.
        if (std::string(k.method) == "onPaymentItemsLoadFinished")
            OnKit(items, {k.method,
                          {kits::MakeException({"9", "", std::nullopt, ""}), list},
                          {KitExceptionClass, "java.util.List"}});
        else
            OnKit(items, {k.method, {list}, {"java.util.List"}});
        ASSERT_TRUE(android::JavaThreads::WaitIdle());
        EXPECT_TRUE(loaded.empty()) << "delivered before the queue ran";
        Settle();
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(loaded[0].first, std::this_thread::get_id());
        EXPECT_EQ(Ids(loaded[0].second),
                  k.nullList ? std::vector<std::string>{} : (std::vector<std::string>{"31", "32"}));
        // A null list is logged under the cached callback's name for both methods, so a log line
        // with that name does not tell which callback the kit used.
        if (k.nullList) {
            EXPECT_TRUE(logs.Contains("onLoadCachePaymentItemsFinished null"));
        }
    }
}

TEST_F(KivoPaymentTest, ABuyGoesToPayOrSubscribeToUnlessTheKitLimitsIt) {
    ScriptKit(kits::MakeNoException(), {});
    InitializeAndSettle();
    ASSERT_TRUE(payment->PaymentReady());

    // The kit's QUOTA limit makes buyItem return 4, and neither pay nor subscribeTo may be called.
    // The script is removed afterwards so that the buys below can go through.
    KitFake::Script(
        PaymentClass, "getPurchaseLimit",
        Answer::Value(kits::EnumConstant("com.qsk.sdk.payment.QSKPaymentPurchaseLimitation", "QUOTA")));
    EXPECT_EQ(payment->buyItem(KivoGameItem(Item(41)), Recorder(), nullptr), 4);
    EXPECT_TRUE(logs.Contains("buyProduce failure:KivoPaymentPurchaseLimitationRunOutOfQuota"));
    EXPECT_TRUE(Calls(PaymentClass, "pay").empty());
    EXPECT_TRUE(Calls(PaymentClass, "subscribeTo").empty());
    KitFake::Unscript(PaymentClass, "getPurchaseLimit");

    bridge->setCharID(42);
    bridge->setServerID(7);
    // Only type 2 is a subscription. Item 1002 therefore goes to subscribeTo, and items 1000, 1001
    // and 1003 go to pay.
    for (size_t type : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(type);
        android::JavaJournal::Clear();
        EXPECT_EQ(payment->buyItem(KivoGameItem(Item(1000 + static_cast<int32_t>(type), type)), Recorder(),
                                   nullptr),
                  0);
        const char* expected = type == 2 ? "subscribeTo" : "pay";
        EXPECT_TRUE(Calls(PaymentClass, type == 2 ? "pay" : "subscribeTo").empty());
        auto call = Only(PaymentClass, expected);
        ASSERT_EQ(call.args.size(), 2u);
        EXPECT_EQ(call.args[0], JavaValue(std::to_string(1000 + type)));
        // Without a payload from the caller, buyItem builds one from the bridge: the character id
        // as a string, and the server id as a boxed Integer.
        auto payload = Only(KivoPaymentPayload::ClassName, "<init>");
        EXPECT_EQ(android::ObjectOf(call.args[1])->Id(), payload.objectId);
        ASSERT_EQ(payload.args.size(), 2u);
        EXPECT_EQ(payload.args[0], JavaValue(std::string("42")));
        EXPECT_EQ(android::ObjectOf(payload.args[1])->ClassName(), "java.lang.Integer");
        EXPECT_EQ(KivoCall::Number(payload.args[1]), 7);
    }

    // The server id is 64 bits wide in the bridge but an Integer in the payload, so only the low
    // 32 bits survive: 4294967297 arrives as 1.
    bridge->setServerID((int64_t{1} << 32) + 1);
    android::JavaJournal::Clear();
    payment->buyItem(KivoGameItem(Item(5)), Recorder(), nullptr);
    EXPECT_EQ(KivoCall::Number(Only(KivoPaymentPayload::ClassName, "<init>").args[1]), 1);

    KivoPaymentPayload own("9", 3);
    // The journal is cleared after own has been built, so a payload constructor found in it could
    // only come from buyItem. The caller's payload is passed on as the same Java object.
    android::JavaJournal::Clear();
    payment->buyItem(KivoGameItem(Item(5)), Recorder(), &own);
    EXPECT_TRUE(Calls(KivoPaymentPayload::ClassName, "<init>").empty());
    EXPECT_EQ(android::ObjectOf(Only(PaymentClass, "pay").args[1])->Id(), own.GetObject()->Id());
}

TEST_F(KivoPaymentTest, EveryNoticeReachesThePurchaseCallbackOnTheMainThread) {
    ScriptKit(kits::MakeNoException(), {});
    InitializeAndSettle();
    auto listener = PurchaseListener();
    ASSERT_TRUE(listener);
    auto ex = [](const char* code) { return kits::MakeException({code, "", std::nullopt, ""}); };
    struct Case {
        const char* name;
        android::ProxyCall call;
        std::pair<std::string, bool> heard;
    };
    // Failure type 3 normally means cancelled, as with "f3", but code 120913 takes precedence and
    // is heard with the flag false. The recurring notice carries an item instead of an exception,
    // so the callback gets the fixed code "subscribed".
    const std::vector<Case> cases = {
        {"start", {"onQSKPurchaseStartingFinished", {ex("s1")}, {KitExceptionClass}}, {"s1", false}},
        {"recurring",
         {"onQSKSubscriptionShouldMakeRecurringPaymentsInstead", {Item(3)}, {ItemClass}},
         {"subscribed", false}},
        {"finished",
         {"onQSKPurchaseFinished", {kits::MakeNoException(), JavaValue{}, JavaValue{}}, {}},
         {"0", false}},
        {"pending",
         {"OnQSKPurchaseFailedDueToThePendingPurchaseOfTheSameItem", {ex("p1"), std::string("sku-3")}, {}},
         {"p1", false}},
        {"running, cancelled",
         {"onQSKPurchaseFailed", {ex("120913"), FailureType(3), JavaValue{}}, {}},
         {"120913", false}},
        {"purchase", {"onQSKPurchaseFailed", {ex("f1"), FailureType(1), JavaValue{}}, {}}, {"f1", false}},
        {"cancelled", {"onQSKPurchaseFailed", {ex("f3"), FailureType(3), JavaValue{}}, {}}, {"f3", true}},
        {"gateway", {"onQSKPurchaseFailed", {ex("f2"), FailureType(2), JavaValue{}}, {}}, {"f2", false}},
        {"setup", {"onQSKPurchaseFailed", {ex("f0"), FailureType(0), JavaValue{}}, {}}, {"f0", false}},
    };
    // This buy registers the recorder for all the cases. The start, recurring, finish and pending
    // notices would not even be queued without a callback.
    payment->buyItem(KivoGameItem(Item(3)), Recorder(), nullptr);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        bought.clear();
        boughtOn.clear();
        OnKit(listener, k.call);
        ASSERT_TRUE(android::JavaThreads::WaitIdle());
        // Nothing may be heard while only the kit's thread has run. The outcome has to wait in the
        // queue until Settle runs it on the main thread.
        EXPECT_TRUE(bought.empty());
        Settle();
        EXPECT_EQ(bought, (Bought{k.heard}));
        ASSERT_EQ(boughtOn.size(), 1u);
        EXPECT_EQ(boughtOn[0], std::this_thread::get_id());
    }
    EXPECT_TRUE(logs.Contains("PurchaseFailedDueToThePendingPurchaseOfTheSameItem param: sku-3"));
    EXPECT_TRUE(logs.Contains("PaymentErrorCode: 120913"));
    EXPECT_TRUE(logs.Contains("User cancels the purchase"));
    EXPECT_TRUE(logs.Contains("unknow"));

    // Start and finish of one purchase: two calls.
    bought.clear();
    OnKit(listener, {"onQSKPurchaseStartingFinished", {kits::MakeNoException()}, {}});
    OnKit(listener, {"onQSKPurchaseFinished", {kits::MakeNoException(), JavaValue{}, JavaValue{}}, {}});
    Settle();
    EXPECT_EQ(bought, (Bought{{"0", false}, {"0", false}}));

    // The callback that is registered when the notice runs takes it.
    bought.clear();
    OnKit(listener, {"onQSKPurchaseFinished", {ex("late"), JavaValue{}, JavaValue{}}, {}});
    // Waiting here makes sure the "late" notice is already queued when the next buy replaces the
    // callback. The recorder was registered when the notice arrived but hears nothing, because the
    // callback is looked up when the queued task runs.
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    Bought second;
    payment->buyItem(
        KivoGameItem(Item(3)),
        [&](KivoException e, bool c) {
            second.push_back({*e.getCode(), c});
        },
        nullptr);
    Settle();
    EXPECT_TRUE(bought.empty());
    EXPECT_EQ(second, (Bought{{"late", false}}));
}

TEST_F(KivoPaymentTest, WithoutAPurchaseCallbackEveryNoticeIsDropped) {
    ScriptKit(kits::MakeNoException(), {});
    InitializeAndSettle();
    auto listener = PurchaseListener();
    OnKit(listener, {"onQSKPurchaseStartingFinished", {kits::MakeNoException()}, {}});
    OnKit(listener, {"onQSKPurchaseFinished", {kits::MakeNoException(), JavaValue{}, JavaValue{}}, {}});
    OnKit(listener, {"onQSKSubscriptionShouldMakeRecurringPaymentsInstead", {Item(1)}, {}});
    OnKit(listener, {"OnQSKPurchaseFailedDueToThePendingPurchaseOfTheSameItem",
                     {kits::MakeNoException(), std::string()},
                     {}});
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    // An empty queue before Settle shows that these four notices are dropped on arrival, not
    // queued and then ignored.
    EXPECT_EQ(KivoSDK::QueuedCount(), 0u);
    // A failure is posted regardless, and finds no callback when it runs.
    OnKit(listener, {"onQSKPurchaseFailed", {kits::MakeNoException(), FailureType(3), JavaValue{}}, {}});
    // This runs the queued failure with no callback registered. The task has to check for one
    // itself, since the purchase can fail without any buyItem having come first.
    EXPECT_NO_FATAL_FAILURE(Settle());
    EXPECT_TRUE(bought.empty());
}

TEST_F(KivoPaymentTest, TheCurrencySymbolIsTheFirstCharacterThatIsNoPartOfTheNumber) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"US$4.99", "$"},          {"€ 4,99", "€"}, {"4.99", ""},      {"", ""},
        {"4,99\u00A0€", "\u00A0"}, {"₩1,000", "₩"}, {"CA$ 1.00", "$"}, {"12 345", ""}};
    for (const auto& [text, symbol] : cases) {
        EXPECT_EQ(KivoGameItem::CurrencySymbolOf(text), symbol) << text;
        EXPECT_EQ(KivoGameItem(Item(1, 0, text)).LocaleCurrencySymbol(), symbol) << text;
    }
    // The no-break space takes two bytes in UTF-8, so the symbol has to be cut out as a whole
    // character and not as a single byte.
    EXPECT_EQ(std::string("\u00A0").size(), 2u);
}

TEST_F(KivoPaymentTest, AnItemReadsItsPricesAndMissingNumbersAsZero) {
    // As a double, 0.1 + 0.2 is 0.30000000000000004. LocalPrices must still give "0.3", so the
    // amount is shortened when it is formatted.
    KivoGameItem item(Item(77, 0, "US$0.30", 0.1 + 0.2));
    EXPECT_EQ(item.LocalPrices(), "0.3");
    EXPECT_EQ(item.LocaleCurrencyCode(), "USD");
    EXPECT_EQ(item.PriceText(), "US$0.30");
    EXPECT_TRUE(item.HasProduct());
    EXPECT_EQ(KivoGameItem::FormatAmount(4.99), "4.99");
    EXPECT_EQ(KivoGameItem::FormatAmount(1000), "1000");

    // Records without a Java object behind them are usable: texts read as empty, amounts as 0, and
    // LocalPrices gives "0" instead of failing.
    KivoGameItemPrice bare;
    EXPECT_EQ(bare.getCurrency(), "");
    EXPECT_EQ(bare.getAmount(), 0.0);
    EXPECT_EQ(bare.getOriginalAmount(), 0.0);
    EXPECT_FALSE(KivoGameItem().HasProduct());
    EXPECT_EQ(KivoGameItem().LocalPrices(), "0");

    // Here the Java object exists but its getters answer null. The id then reads as the text "0"
    // and the points as the number 0.
    KivoGameItem nulls(
        Kit(ItemClass, {{"getId", Is(android::JavaRef{})}, {"getPoint", Is(android::JavaRef{})}}));
    EXPECT_EQ(nulls.getId(), "0");
    EXPECT_EQ(nulls.getPoint(), 0);
    // An available standard price is enough for HasProduct, even though this item has no other
    // price data scripted.
    KivoGameItem standard(
        Kit(ItemClass, {{"getPricing", Is(Kit("com.qsk.sdk.payment.bean.QSKGameItemPricing",
                                              {{"isStandardPriceAvailable", Is(true)}}))}}));
    EXPECT_TRUE(standard.HasProduct());
    EXPECT_NE(item.ToString().find("Id:77"), std::string::npos);
}

TEST_F(KivoPaymentTest, RestoreReportsSuccessBeforeItReturns) {
    std::optional<KivoException> heard;
    payment->RestoreCompletedTransactions([&](KivoException ex) { heard = ex; });
    // There is no Settle before this check, so the callback must have run inside the call itself,
    // unlike the purchase notices, which wait for the queue.
    ASSERT_TRUE(heard);
    EXPECT_TRUE(heard->isNone());
    EXPECT_TRUE(heard->isNull());
    // Success carries no code at all here, so a restore callback has to test getCode before
    // dereferencing it.
    EXPECT_EQ(heard->getCode(), std::nullopt);
    // An empty callback is accepted, so it has to be checked before it is called.
    EXPECT_NO_THROW(payment->RestoreCompletedTransactions({}));
}

TEST_F(KivoPaymentTest, TheBridgesActivityResultsReachThePaymentObject) {
    KitFake::Script(PaymentClass, "initialize", Answer::Value(JavaValue{}));
    // The answer false differs from the true that is given without a payment object, so the last
    // line of this test can tell that the kit's own answer is passed back.
    KitFake::Script(PaymentClass, "onActivityResult", Answer::Value(false));
    payment->initialize({});
    auto intent = kits::NewKitObject(ComplianceClass);
    bridge->onActivityResult(KivoSDK::PURCHASE_QUEST_CODE, KivoSDK::ACTIVITY_RESULT_OK, KivoObject(intent));
    auto call = Only(PaymentClass, "onActivityResult");
    ASSERT_EQ(call.args.size(), 3u);
    // The request and result codes are boxed as Integer for the Java call, and the intent must
    // arrive as the same object.
    EXPECT_EQ(android::ObjectOf(call.args[0])->ClassName(), "java.lang.Integer");
    EXPECT_EQ(KivoCall::Number(call.args[0]), KivoSDK::PURCHASE_QUEST_CODE);
    EXPECT_EQ(KivoCall::Number(call.args[1]), KivoSDK::ACTIVITY_RESULT_OK);
    EXPECT_EQ(call.args[2], intent);
    EXPECT_FALSE(payment->onActivityResult(1, 2, KivoObject(intent)));
}

TEST_F(KivoPaymentTest, NoSessionKeyReachesTheLogs) {
    // One failed and one successful login are run, followed by a buy and a failed purchase, so
    // that both the error and the normal paths have written their log lines.
    ScriptKit(kits::MakeException({"5001", "", std::nullopt, ""}), {Item(1)});
    InitializeAndSettle();
    ScriptKit(kits::MakeNoException(), {Item(1)});
    InitializeAndSettle();
    payment->buyItem(KivoGameItem(Item(1)), Recorder(), nullptr);
    OnKit(PurchaseListener(),
          {"onQSKPurchaseFailed", {kits::MakeNoException(), FailureType(2), JavaValue{}}, {}});
    Settle();
    // Without any log lines the check for the key would pass without proving anything.
    ASSERT_FALSE(logs.Lines().empty());
    EXPECT_FALSE(logs.Contains(SessionKey));
}

}  // namespace
}  // namespace publishertest
