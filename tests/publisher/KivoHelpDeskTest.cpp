// The help desk, the service addresses, incident reports and the rating
// listeners: what they ask of the kit and how its answers come back.
#include <optional>

#include "KivoServicesFixture.h"
#include "platform/kits/KitCatalogue.h"
#include "platform/android/JavaException.h"
#include "publisher/KivoAppRating.h"
#include "publisher/KivoIncidentHelper.h"
#include "publisher/KivoNativeClasses.h"
#include "publisher/KivoURLBundle.h"

namespace publishertest {
namespace {

using kits::Answer;
using kits::KitFake;
using kits::Where;
namespace Names = KivoNativeClasses;

// Drives the help desk, service address, incident and rating wrappers against a scripted kit, and
// checks the Java calls they leave in the journal. Scripted answers and direct proxy calls play
// the kit's side. What a listener proxy receives is queued in KivoSDK and reaches the C++ callback
// only when the driver pumps a frame, so the tests look at the queue or the callback's variables
// both before and after pumping. Because the journal keeps growing, a test that counts the same
// call twice clears it in between.
class KivoHelpDeskTest : public KivoServicesFixture {
protected:
    // The help desk's own calls and the photo-selector helper's, in order.
    static std::vector<std::string> HelpDeskCalls() {
        // Hybrid class entries with object id 0 are left out, so only calls on an actual help desk
        // object count. Entries of the photo-selector helper are taken whatever their id.
        std::vector<std::string> methods;
        for (const auto& e : android::JavaJournal::Entries())
            if ((e.className == KivoQVHybrid::HybridClassName && e.objectId != 0) ||
                e.className == Names::PhotoSelectorHelper)
                methods.push_back(e.method);
        return methods;
    }
    android::JavaValue Activity() const { return android::Ref(activity); }
};

TEST_F(KivoHelpDeskTest, PresentingTheHelpDeskReplacesItsRepayment) {
    for (bool registered : {false, true}) {
        // The journal has to start empty on each pass, because the expected list and the
        // single-call lookups cover one presentation only.
        android::JavaJournal::Clear();
        // On the second pass the kit already holds a repayment. That adds one `destroy` between
        // `getRepayment` and `registerRepayment`; on the first pass getRepayment is unscripted and
        // no `destroy` is expected.
        if (registered)
            KitFake::Script(KivoQVHybrid::HybridClassName, "getRepayment",
                            Answer::Value(kits::NewKitObject(KivoQVHybrid::RepaymentClassName)));
        KivoQVHybrid::shareInstance()->presentQVH([](int32_t) {});
        std::vector<std::string> expected = {"initImageLoader", "setUnreadMessageCountCallback",
                                             "getRepayment"};
        if (registered) expected.push_back("destroy");
        expected.push_back("registerRepayment");
        EXPECT_EQ(HelpDeskCalls(), expected);
        EXPECT_EQ(Only(Names::PhotoSelectorHelper, "initImageLoader").args, std::vector{Activity()});
        auto proxy = ProxyIn(Only(KivoQVHybrid::HybridClassName, "setUnreadMessageCountCallback").args.at(0));
        ASSERT_TRUE(proxy);
        EXPECT_EQ(proxy->InterfaceName(), KivoQVHybrid::UnreadCountInterface);
        // Comparing ids shows that the registered repayment is the one constructed during this
        // presentation, not the one getRepayment returned.
        const auto made = Only(KivoQVHybrid::RepaymentClassName, "<init>");
        auto repayment =
            android::ObjectOf(Only(KivoQVHybrid::HybridClassName, "registerRepayment").args.at(0));
        ASSERT_TRUE(repayment);
        EXPECT_EQ(repayment->Id(), made.objectId);
        // The help desk is destroyed, not the repayment it held.
        EXPECT_TRUE(Calls(KivoQVHybrid::RepaymentClassName, "destroy").empty());
    }
}

TEST_F(KivoHelpDeskTest, UnreadCountsFromAKitThreadAreQueuedUntilTheCallbackIsRemoved) {
    std::vector<int32_t> heard;
    std::thread::id thread;
    KivoQVHybrid::shareInstance()->presentQVH([&](int32_t code) {
        heard.push_back(code);
        thread = std::this_thread::get_id();
    });
    // The proxy is kept so that it can still be invoked after the callback has been removed, as a
    // kit holding on to it might do.
    auto proxy = Only(KivoQVHybrid::HybridClassName, "setUnreadMessageCountCallback").args.at(0);
    // Invokes the proxy on the kit thread and returns once that thread is idle, so the queue can
    // be counted right after the call. The ASSERT works here because the lambda returns void; if
    // it fails, it leaves only the lambda and not the test.
    auto notify = [&](int32_t code) {
        android::JavaThreads::Post(android::JavaThreads::Which::Kit, [proxy, code] {
            android::InvokeProxy(proxy, {"onResult", {code}, {"int"}});
        });
        ASSERT_TRUE(android::JavaThreads::WaitIdle());
    };
    notify(3);
    // The count has arrived but waits as one queued entry. The next frame runs it, and the thread
    // id shows that the callback ran on the thread pumping the frames.
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(KivoSDK::QueuedCount(), 1u);
    driver->PumpFrames(1);
    EXPECT_EQ(heard, std::vector<int32_t>{3});
    EXPECT_EQ(thread, std::this_thread::get_id());

    // After removal the old proxy still accepts the notice but queues nothing, so 4 never reaches
    // the callback and the list stays at {3}.
    KivoQVHybrid::RemoveQVHUnreadMessageCountCallback();
    notify(4);
    EXPECT_EQ(KivoSDK::QueuedCount(), 0u);
    driver->PumpFrames(1);
    EXPECT_EQ(heard, std::vector<int32_t>{3});
}

TEST_F(KivoHelpDeskTest, EachPanelGetsANewCompactProxyWithTheCurrentGameId) {
    // The game ID is changed between the two openings, so a proxy reused from the first panel, or
    // an ID remembered from it, would show up in the order below.
    bridge->mGameID = "G1";
    KivoQVHybrid::shareInstance()->OpenQVHPanel();
    bridge->mGameID = "G2";
    KivoQVHybrid::shareInstance()->OpenQVHPanel();
    const auto proxies = Calls(Names::QVHCompactDefaultProxy, "<init>");
    ASSERT_EQ(proxies.size(), 2u);
    EXPECT_NE(proxies[0].objectId, proxies[1].objectId);
    // Each step is written down with the id of the object it concerns. If the proxies had ids 5
    // and 8, the first panel would read "SetGameId G1 5", "setQVHCompactProxy 5", "showPanel", and
    // the second the same with G2 and 8. The ID must be set before the proxy is handed over, and
    // both before the panel is shown.
    std::vector<std::string> order;
    for (const auto& e : android::JavaJournal::Entries()) {
        if (e.className == Names::QVHCompactDefaultProxy && e.method == "SetGameId") {
            order.push_back("SetGameId " + std::get<std::string>(e.args.at(0)) + " " +
                            std::to_string(e.objectId));
        } else if (e.className == KivoQVHybrid::HybridClassName && e.method == "setQVHCompactProxy") {
            order.push_back("setQVHCompactProxy " + std::to_string(android::ObjectOf(e.args.at(0))->Id()));
        } else if (e.className == KivoQVHybrid::HybridClassName && e.method == "showPanel") {
            EXPECT_EQ(e.args, std::vector{Activity()});
            order.push_back("showPanel");
        }
    }
    const auto id = [&](int i) { return std::to_string(proxies[i].objectId); };
    EXPECT_EQ(order, (std::vector<std::string>{"SetGameId G1 " + id(0), "setQVHCompactProxy " + id(0),
                                               "showPanel", "SetGameId G2 " + id(1),
                                               "setQVHCompactProxy " + id(1), "showPanel"}));
}

TEST_F(KivoHelpDeskTest, EachServiceAddressIsQueuedWithItsException) {
    KivoURLBundle urls;
    EXPECT_FALSE(urls.isNull());
    using Ask = void (KivoURLBundle::*)(KivoURLBundle::Listener);
    // Pairs each Java method name with the C++ member that calls it, so one loop can script the
    // kit by name and then make the matching request.
    const std::pair<const char*, Ask> methods[] = {{"forumURL", &KivoURLBundle::forumURL},
                                                   {"livechatURL", &KivoURLBundle::livechatURL},
                                                   {"paymentLivechatURL", &KivoURLBundle::paymentLivechatURL},
                                                   {"serviceURL", &KivoURLBundle::serviceURL}};
    for (const auto& [name, ask] : methods) {
        auto exception = kits::MakeNoException();
        // The answer is given on the kit thread, so the callback can't run inside the request
        // itself.
        KitFake::Script(KivoURLBundle::ClassName, name,
                        Answer::Call("onComplete", {exception, Str("https://s")},
                                     {kits::ExceptionClass, "java.lang.String"})
                            .On(Where::Kit));
        // An optional tells "not called yet" from "called with empty values". The callback writes
        // to these locals by reference, which holds because the frame that runs it is pumped
        // within the same pass.
        std::optional<std::pair<KivoException, std::string>> heard;
        std::thread::id thread;
        (urls.*ask)([&](KivoException e, std::string url) {
            heard.emplace(e, url);
            thread = std::this_thread::get_id();
        });
        // Once the kit thread is idle its answer has been given, so an empty `heard` below means
        // that the answer is waiting for a frame and not that it is late.
        ASSERT_TRUE(android::JavaThreads::WaitIdle());
        auto proxy = ProxyIn(Only(KivoURLBundle::ClassName, name).args.at(0));
        ASSERT_TRUE(proxy) << name;
        EXPECT_EQ(proxy->InterfaceName(), KivoURLBundle::ListenerInterface);
        EXPECT_FALSE(heard);
        driver->PumpFrames(1);
        ASSERT_TRUE(heard) << name;
        // The record wraps the very object the kit passed. That object stands for "no exception",
        // so isNone is true although the record does hold something.
        EXPECT_EQ(heard->first.GetObject().object, android::ObjectOf(exception));
        EXPECT_TRUE(heard->first.isNone());
        EXPECT_EQ(heard->second, "https://s");
        EXPECT_EQ(thread, std::this_thread::get_id());
    }
    EXPECT_TRUE(logs.Contains("KivoURLBundle.onComplete"));
    // The kit's bundle was asked for once, when the wrapper was made.
    EXPECT_EQ(Calls(KivoURLBundle::ClassName, "sharedInstance").size(), 1u);

    // Without a listener the notice is logged and dropped; a null address reads as empty text.
    KitFake::Script(KivoURLBundle::ClassName, "serviceURL",
                    Answer::Call("onComplete", {android::JavaRef{}, android::JavaValue{}},
                                 {kits::ExceptionClass, "java.lang.String"}));
    // This script names no thread, so the answer comes during the call and the queue can be
    // checked without waiting.
    urls.serviceURL(nullptr);
    EXPECT_EQ(KivoSDK::QueuedCount(), 0u);
    std::optional<std::string> url;
    urls.serviceURL([&](KivoException e, std::string u) {
        EXPECT_TRUE(e.isNull());
        url = u;
    });
    driver->PumpFrames(1);
    // The optional must hold an empty string; if the callback had not run, it would be empty
    // itself and the comparison would fail.
    EXPECT_EQ(url, "");
}

TEST_F(KivoHelpDeskTest, AnIncidentCarriesOnlyItsNonEmptyPairs) {
    KivoIncidentHelper helper;
    // The list alternates keys and values: "level" goes with "3" and "map" with "". The second
    // pair has an empty value, so a single `put` is expected.
    helper.CollectionIncident("1.0", "2", "e", std::vector<std::string>{"level", "3", "map", ""});
    const auto map = Only(KivoIncidentHelper::MapClassName, "<init>");
    const auto puts = Calls(KivoIncidentHelper::MapClassName, "put");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].objectId, map.objectId);
    EXPECT_EQ(puts[0].args, (std::vector<android::JavaValue>{Str("level"), Str("3")}));
    EXPECT_EQ(puts[0].signature, KivoIncidentHelper::PutSignature);
    const auto call = Only(Names::IncidentManager, "collectIncident");
    ASSERT_EQ(call.args.size(), 4u);
    EXPECT_EQ(call.args[0], Str("1.0"));
    EXPECT_EQ(call.args[1], Str("2"));
    EXPECT_EQ(call.args[2], Str("e"));
    // The same map that received the pair is passed as the fourth argument, after the three texts
    // in their given order.
    EXPECT_EQ(android::ObjectOf(call.args[3])->Id(), map.objectId);

    android::JavaJournal::Clear();
    // Without a list no Java map is built at all, and the kit gets null as the fourth argument.
    helper.CollectionIncident("1.0", "2", "e", std::nullopt);
    EXPECT_TRUE(Calls(KivoIncidentHelper::MapClassName, "<init>").empty());
    EXPECT_TRUE(android::IsNull(Only(Names::IncidentManager, "collectIncident").args.at(3)));

    // Converting a missing list directly still gives a map object, with nothing put in it. The
    // null above is therefore decided by CollectionIncident and not by this conversion.
    auto empty = KivoIncidentHelper::convertDictionaryToJavaMap(std::nullopt);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->ClassName(), KivoIncidentHelper::MapClassName);
    EXPECT_TRUE(Calls(KivoIncidentHelper::MapClassName, "put").empty());

    // An exception thrown by the kit passes through the helper to its caller as a JavaException.
    KitFake::Script(Names::IncidentManager, "collectIncident",
                    Answer::Throw("java.lang.IllegalStateException", "no"));
    EXPECT_THROW(helper.CollectionIncident("1.0", "2", "e", std::nullopt), android::JavaException);
}

TEST_F(KivoHelpDeskTest, IncidentPairsLeaveOutEmptyValuesAndKeepTheLastValueOfAKey) {
    using Pairs = KivoIncidentHelper::Params;
    // The list is read two entries at a time, and a key left without a value at the end is
    // dropped. In {"a","1","b","2","a","3"} the third pair overwrites the first, giving a=3 and
    // b=2. In {"a","1","a",""} the second pair is skipped for its empty value, so it doesn't erase
    // the earlier a=1.
    const std::pair<std::vector<std::string>, Pairs> cases[] = {
        {{}, {}},
        {{"lone"}, {}},
        {{"a", "1", "lone"}, {{"a", "1"}}},
        {{"a", "1", "b", "2"}, {{"a", "1"}, {"b", "2"}}},
        {{"a", "1", "b", "2", "a", "3"}, {{"a", "3"}, {"b", "2"}}},
        {{"a", "1", "a", ""}, {{"a", "1"}}},
    };
    for (const auto& [list, pairs] : cases)
        EXPECT_EQ(KivoIncidentHelper::PairsOf(list), pairs) << list.size();
}

TEST_F(KivoHelpDeskTest, RatingListenersQueueANewRecordOnlyForASetCallback) {
    std::vector<std::string> heard;
    // One object serves for all the notices. `same` compares identity, so the "1" that ends an
    // entry in `heard` means that the record wraps exactly this object.
    auto object = kits::NewKitObject(kits::ExceptionClass);
    auto same = [&](const KivoObject& record) {
        return record.GetObject().object == android::ObjectOf(object);
    };
    KivoFeedbackWebPageURLResultListener page([&](std::string url) { heard.push_back("page " + url); });
    KivoFeedbackResultListener feedback(
        [&](KivoException e) { heard.push_back("feedback " + std::to_string(same(e))); });
    KivoAppRatingResultListener rating(
        [&](KivoException e) { heard.push_back("rating " + std::to_string(same(e))); });
    // The leading digit names the callback by its position. The loop below sends the notices in
    // the same order, so "3 1" says that onMinimizedModeEnabled reached the third callback with
    // the right object.
    KivoRequestReviewListener review(
        [&](KivoAppRatingStatus s) { heard.push_back("1 " + std::to_string(same(s))); },
        [&](KivoException e) { heard.push_back("2 " + std::to_string(same(e))); },
        [&](KivoMinimizedAppRating m) { heard.push_back("3 " + std::to_string(same(m))); },
        [&](KivoStarndardAppRating s) { heard.push_back("4 " + std::to_string(same(s))); });
    EXPECT_EQ(page.Proxy()->InterfaceName(), KivoFeedbackWebPageURLResultListener::Interface);
    EXPECT_EQ(review.Proxy()->InterfaceName(), KivoRequestReviewListener::Interface);
    page.Proxy()->Invoke({"onComplete", {Str("https://rate")}, {"java.lang.String"}});
    feedback.Proxy()->Invoke({"onComplete", {object}, {kits::ExceptionClass}});
    rating.Proxy()->Invoke({"onComplete", {object}, {kits::ExceptionClass}});
    for (const char* notice : {"onDisabled", "onError", "onMinimizedModeEnabled", "onStarndardModeEnabled"})
        review.Proxy()->Invoke({notice, {object}, {"java.lang.Object"}});
    EXPECT_TRUE(heard.empty());
    // One entry each for the page, feedback and rating listeners and four for the review listener
    // make seven. None has run yet, and seven frames are pumped to run them in the order they were
    // queued.
    EXPECT_EQ(KivoSDK::QueuedCount(), 7u);
    driver->PumpFrames(7);
    EXPECT_EQ(heard, (std::vector<std::string>{"page https://rate", "feedback 1", "rating 1", "1 1", "2 1",
                                               "3 1", "4 1"}));

    // With null callbacks the proxies still accept the same notices, but nothing is put in the
    // queue.
    KivoFeedbackWebPageURLResultListener noPage(nullptr);
    KivoFeedbackResultListener noFeedback(nullptr);
    KivoAppRatingResultListener noRating(nullptr);
    KivoRequestReviewListener noReview(nullptr, nullptr, nullptr, nullptr);
    noPage.Proxy()->Invoke({"onComplete", {Str("x")}, {"java.lang.String"}});
    noFeedback.Proxy()->Invoke({"onComplete", {object}, {kits::ExceptionClass}});
    noRating.Proxy()->Invoke({"onComplete", {object}, {kits::ExceptionClass}});
    for (const char* notice : {"onDisabled", "onError", "onMinimizedModeEnabled", "onStarndardModeEnabled"})
        noReview.Proxy()->Invoke({notice, {object}, {"java.lang.Object"}});
    EXPECT_EQ(KivoSDK::QueuedCount(), 0u);
}

}  // namespace
}  // namespace publishertest
