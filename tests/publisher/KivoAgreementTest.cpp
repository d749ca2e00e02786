// Agreements: which are assigned, informing the player, the file to sign
// and signing it. Every answer comes on a kit thread and reaches its
// listener on the main thread, one per frame.
#include <set>

#include "KivoServicesFixture.h"
#include "platform/android/JavaBuiltins.h"
#include "platform/kits/KitCatalogue.h"
#include "publisher/KivoAgreementSigning.h"

namespace publishertest {
namespace {

using android::JavaValue;
using kits::Answer;
using kits::KitFake;
using kits::Where;

// Checks the agreement wrappers against kit objects built in the tests, from the request through
// to the records a callback receives. A test scripts the kit's answer, makes the call, waits until
// the kit threads are idle, sees that nothing was heard yet, then pumps frames to let callbacks
// run. That order matters: a frame pumped before the wait could come before the answer is queued.
// Other tests build records directly over scripted, null or absent objects, or invoke the listener
// adapters by hand.
constexpr const char* kSigningClass = "com.qsk.sdk.agreementsigning.QSKAgreementSigning";
constexpr const char* kControllerClass = "com.qsk.sdk.agreementsigning.QSKAgreementSigningController";
constexpr const char* kStatusClass = "com.qsk.sdk.agreementsigning.QSKAgreementSigningStatus";
constexpr const char* kFileClass = "com.qsk.sdk.agreementsigning.QSKAgreementSigningFile";
constexpr const char* kAssignedClass = "com.qsk.sdk.agreementsigning.QSKAssignedAgreements";
constexpr const char* kAgreementClass = "com.qsk.sdk.agreementsigning.QSKAgreement";
constexpr const char* kTypeClass = "com.qsk.sdk.agreementsigning.QSKAgreementType";

// Supplies the kit objects the tests share: an agreement with fixed answers, and a holder whose
// getAgreements gives a chosen list. The wrappers under test are then built over these objects or
// receive them through a callback.
class KivoAgreementTest : public KivoServicesFixture {
protected:
    // An agreement answering fixed values.
    static JavaValue Agreement(int32_t id, const char* type, const char* title, int32_t innerVersion) {
        auto agreement = kits::NewKitObject(kAgreementClass);
        // A raw pointer is enough, since agreement holds the object for as long as the helper
        // below is used.
        auto* object = android::ObjectOf(agreement).get();
        const auto answer = [object](const char* method, JavaValue value) {
            // The value is captured by copy, so the method gives the same answer on later calls,
            // long after this function has returned.
            object->Script(method, [value](const std::vector<JavaValue>&) { return value; });
        };
        answer("getId", id);
        answer("getType", kits::EnumConstant(kTypeClass, type));
        answer("getTitle", std::string(title));
        answer("getLocalizedName", std::string(title) + " (local)");
        answer("getVersion", std::string("v1.2"));
        // Stored as an integer although the wrapper hands it out as text: 7 here is read back as
        // "7".
        answer("getInnerVersion", innerVersion);
        // The id ends the address, so id 12 gives a url ending in "/12" and a mixed-up record
        // would show.
        answer("getUrl", std::string("https://agreements.example/") + std::to_string(id));
        return agreement;
    }
    static JavaValue Holding(const char* cls, JavaValue list) {
        // Works for any kit class that has getAgreements. Passing an empty JavaRef as the list
        // makes the method answer null, which is how the absent-list cases are made.
        auto holder = kits::NewKitObject(cls);
        android::ObjectOf(holder)->Script("getAgreements",
                                          [list](const std::vector<JavaValue>&) { return list; });
        return holder;
    }
    static std::vector<std::string> ItemsOf(const std::vector<KivoAgreement>& agreements) {
        // Titles stand in for whole records, so one comparison checks both the content and the
        // order of a list.
        std::vector<std::string> titles;
        for (const auto& a : agreements) titles.push_back(a.title());
        return titles;
    }
};

TEST_F(KivoAgreementTest, AssignedAgreementsArriveOnTheMainThreadInTheKitsOrder) {
    auto list = kits::MakeList(
        {Agreement(1, "TERMS_OF_SERVICE", "terms", 3), Agreement(2, "PRIVACY_POLICY", "privacy", 4)});
    KitFake::Script(kSigningClass, "requestAssignedAgreements",
                    Answer::Call("onResponse", {kits::MakeNoException(), Holding(kAssignedClass, list)},
                                 {kits::ExceptionClass, kAssignedClass})
                        .On(Where::Kit));
    int calls = 0;
    std::vector<std::string> titles;
    bool none = false;
    bridge->getAgreementSigning().requestAssignedAgreements(
        [&](KivoException exception, KivoAssignedAgreements agreements) {
            ++calls;
            EXPECT_TRUE(host::Host::OnMainThread());
            none = exception.isNone();
            titles = ItemsOf(agreements.getAgreements());
        });
    const auto request = Only(kSigningClass, "requestAssignedAgreements");
    // The callback crosses to the kit as a proxy in the first argument. Its interface name has to
    // be the kit's own listener interface.
    auto adapter = ProxyIn(request.args.at(0));
    ASSERT_TRUE(adapter);
    EXPECT_EQ(adapter->InterfaceName(),
              "com.qsk.sdk.agreementsigning.listener.QSKAssignedAgreementsRequestListener");
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    // With the kit threads idle the answer has already been given, so a zero count proves it is
    // waiting for a frame.
    EXPECT_EQ(calls, 0) << "answered off the main thread";
    driver->PumpFrames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(none);
    EXPECT_EQ(titles, (std::vector<std::string>{"terms", "privacy"}));
    // Read as "size" then "get"(0), "get"(1).
    const auto gets = Calls("java.util.ArrayList", "get");
    // Two agreements mean two reads, at index 0 and 1, after a single size call. The size is not
    // asked again on each turn.
    ASSERT_EQ(gets.size(), 2u);
    EXPECT_EQ(gets[0].args.at(0), JavaValue(int32_t{0}));
    EXPECT_EQ(gets[1].args.at(0), JavaValue(int32_t{1}));
    EXPECT_EQ(Calls("java.util.ArrayList", "size").size(), 1u);
}

TEST_F(KivoAgreementTest, AnAgreementReadsItsValuesAndTextForm) {
    KivoAgreement agreement(Agreement(12, "TERMS_OF_SUBSCRIPTION", "subscription", 7));
    EXPECT_EQ(agreement.id(), 12);
    EXPECT_EQ(agreement.type(), KivoSDKConstant::KivoAgreementType::TermsOfSubscription);
    EXPECT_EQ(agreement.innerVersion(), "7");
    EXPECT_EQ(agreement.ToString(),
              "KivoAgreement: id: 12\n"
              "KivoAgreement: type: TermsOfSubscription\n"
              "KivoAgreement: title: subscription\n"
              "KivoAgreement: localizedName: subscription (local)\n"
              "KivoAgreement: version: v1.2\n"
              "KivoAgreement: innerVersion: 7\n"
              "KivoAgreement: url: https://agreements.example/12\n");
    // The third type, TERMS_OF_SUBSCRIPTION, is covered by the agreement above.
    const std::pair<const char*, KivoSDKConstant::KivoAgreementType> types[] = {
        {"TERMS_OF_SERVICE", KivoSDKConstant::KivoAgreementType::TermsOfService},
        {"PRIVACY_POLICY", KivoSDKConstant::KivoAgreementType::PrivacyPolicy},
    };
    for (const auto& [name, type] : types) EXPECT_EQ(KivoAgreement(Agreement(1, name, "t", 0)).type(), type);
}

TEST_F(KivoAgreementTest, AbsentListsAndRecordsReadEmpty) {
    // A kit object whose list is absent, and records over no object at all.
    auto assigned = Holding(kAssignedClass, android::JavaRef{});
    EXPECT_TRUE(KivoAssignedAgreements(assigned).getAgreements().empty());
    EXPECT_TRUE(KivoAgreementSigningFile(Holding(kFileClass, android::JavaRef{})).getAgreements().empty());
    // A default-built record has no kit object behind it. Its getters must still return plain
    // empty values.
    KivoAgreementSigningFile none;
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(none.getAgreements().empty());
    EXPECT_EQ(none.getLocalizedTitle(), "");
    // The inner version is a number turned into text, so with no object it reads "0" and not an
    // empty string.
    EXPECT_EQ(KivoAgreement().innerVersion(), "0");
    // A list that claims more than it holds yields what it holds.
    auto list = kits::MakeList({Agreement(1, "PRIVACY_POLICY", "only", 1)});
    // The list now says 3 but holds one agreement, so indexes 1 and 2 have nothing behind them.
    // The result must be the single title "only", with no blank records added for the gap.
    android::ObjectOf(list)->Script("size",
                                    [](const std::vector<JavaValue>&) { return JavaValue(int32_t{3}); });
    EXPECT_EQ(ItemsOf(KivoAssignedAgreements(Holding(kAssignedClass, list)).getAgreements()),
              (std::vector<std::string>{"only"}));
}

// Inform, prepare, read, sign: the whole flow a player goes through, with
// the kit's objects checked at each step.
TEST_F(KivoAgreementTest, InformPrepareAndSignTheFile) {
    auto file = kits::NewKitObject(kFileClass);
    auto* fileObject = android::ObjectOf(file).get();
    for (const char* method : {"getLocalizedTitle", "getLocalizedCaption", "getLocalizedActionSign"})
        fileObject->Script(method, [method](const std::vector<JavaValue>&) {
            // Each getter answers with its own method name, so a wrapper that called the wrong one
            // would fail the text checks below. Capturing the pointer is fine because it points at
            // a string literal, which outlives the loop.
            return JavaValue(std::string("text of ") + method);
        });
    auto agreements = kits::MakeList({Agreement(5, "PRIVACY_POLICY", "privacy", 2)});
    fileObject->Script("getAgreements", [agreements](const std::vector<JavaValue>&) { return agreements; });
    // Each list the status is given must be new and empty when handed over.
    std::vector<std::shared_ptr<android::JavaObject>> lists;
    std::vector<int64_t> sizes;
    auto status = kits::NewKitObject(kStatusClass);
    // file is captured by copy so the same object is returned each time, while lists and sizes are
    // shared by reference with the checks below.
    android::ObjectOf(status)->Script("prepareFileToBeSigned", [&, file](const std::vector<JavaValue>& args) {
        auto list = android::ObjectOf(args.at(0));
        // Holding on to the list keeps it alive, so the second one cannot reuse its address and
        // the comparison of the two stays meaningful.
        lists.push_back(list);
        // The size is taken at the moment of the call, because the list could be filled later and
        // would then no longer show how it was handed over.
        sizes.push_back(
            std::get<int32_t>(android::JavaBridge::CallMethod(args.at(0), "size", android::JavaType::Int)));
        return file;
    });
    // Both ways of informing answer with the same status object, so either record heard later
    // leads to the one prepareFileToBeSigned script above.
    for (const char* method : {"informAsap", "informKindly"})
        KitFake::Script(kControllerClass, method,
                        Answer::Call("onResponse", {kits::MakeNoException(), status},
                                     {kits::ExceptionClass, kStatusClass})
                            .On(Where::Kit));
    KitFake::Script(
        kSigningClass, "sign",
        Answer::Call("onSigned", {kits::MakeNoException()}, {kits::ExceptionClass}).On(Where::Kit));

    auto signing = bridge->getAgreementSigning();
    auto controller = signing.getAgreementSigningController();
    ASSERT_FALSE(controller.isNull());
    std::vector<KivoAgreementSigningStatus> heard;
    controller.informAsap([&](KivoException e, KivoAgreementSigningStatus s) {
        EXPECT_TRUE(e.isNone());
        // The record is copied out of the callback and used after the frame has ended, so it must
        // stay usable on its own.
        heard.push_back(s);
    });
    controller.informKindly([&](KivoException, KivoAgreementSigningStatus s) { heard.push_back(s); });
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    // Found before any frame is pumped, so the line is logged when the listener is called and not
    // when the callback runs.
    EXPECT_TRUE(logs.Contains("KivoStatusRequestListener.onResponse"));
    EXPECT_TRUE(heard.empty());
    driver->PumpFrames(1);
    // Two answers are queued and a frame delivers one: the count goes 0, 1, 2.
    EXPECT_EQ(heard.size(), 1u);
    driver->PumpFrames(1);
    // This stops the test when an answer is missing, as both records are indexed next.
    ASSERT_EQ(heard.size(), 2u);

    auto prepared = heard[0].prepareFileToBeSigned();
    // Called just for the list it passes; the returned file is not needed.
    heard[1].prepareFileToBeSigned();
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_NE(lists[0], lists[1]);
    EXPECT_EQ(lists[0]->ClassName(), "java.util.ArrayList");
    EXPECT_EQ(sizes, (std::vector<int64_t>{0, 0}));
    EXPECT_EQ(prepared.getLocalizedTitle(), "text of getLocalizedTitle");
    EXPECT_EQ(prepared.getLocalizedCaption(), "text of getLocalizedCaption");
    // The wrapper's getLocalizedAction reads the kit method named getLocalizedActionSign.
    EXPECT_EQ(prepared.getLocalizedAction(), "text of getLocalizedActionSign");
    EXPECT_EQ(ItemsOf(prepared.getAgreements()), (std::vector<std::string>{"privacy"}));

    int signedCalls = 0;
    signing.sign(prepared, [&](KivoException e) {
        ++signedCalls;
        EXPECT_TRUE(e.isNone());
    });
    const auto sign = Only(kSigningClass, "sign");
    // Signing must pass on the very object that prepareFileToBeSigned returned. Pointers are
    // compared, so an equal copy would fail.
    EXPECT_EQ(android::ObjectOf(sign.args.at(0)), android::ObjectOf(file));
    // The file goes first here, so the listener is the second argument.
    auto adapter = ProxyIn(sign.args.at(1));
    ASSERT_TRUE(adapter);
    EXPECT_EQ(adapter->InterfaceName(), "com.qsk.sdk.agreementsigning.listener.QSKSigningListener");
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    driver->PumpFrames(1);
    EXPECT_EQ(signedCalls, 1);
}

TEST_F(KivoAgreementTest, NullAnswersStillGiveRecords) {
    // Both the exception and the status are null. The callback must still run once, with two
    // records that report themselves as null.
    KitFake::Script(
        kControllerClass, "informAsap",
        Answer::Call("onResponse", {JavaValue{}, JavaValue{}}, {kits::ExceptionClass, kStatusClass})
            .On(Where::Kit));
    // This status is not part of the answer above. It is wrapped directly in the last check, to
    // show that a null file also becomes a null record.
    auto status = kits::NewKitObject(kStatusClass);
    android::ObjectOf(status)->Script(
        "prepareFileToBeSigned", [](const std::vector<JavaValue>&) { return JavaValue(android::JavaRef{}); });
    int calls = 0;
    bool statusNull = false, exceptionNull = false;
    bridge->getAgreementSigning().getAgreementSigningController().informAsap(
        [&](KivoException e, KivoAgreementSigningStatus s) {
            ++calls;
            statusNull = s.isNull();
            exceptionNull = e.isNull();
        });
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    driver->PumpFrames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(statusNull);
    EXPECT_TRUE(exceptionNull);
    EXPECT_TRUE(KivoAgreementSigningStatus(status).prepareFileToBeSigned().isNull());
}

// An adapter without a callback drops the answer: nothing is queued. The
// two termination adapters, which no operation makes, deliver like the rest.
TEST_F(KivoAgreementTest, AdaptersDeliverOnlyWhatTheyHaveACallbackFor) {
    using Termination = KivoAgreementTerminationController;
    // Invokes an adapter directly on the calling thread, without going through the kit fake, so a
    // test decides which thread delivers.
    const auto call = [](android::JavaProxy& proxy, const char* method, std::vector<JavaValue> args) {
        proxy.Invoke({method, std::move(args), {}});
    };
    auto file = kits::NewKitObject(kFileClass);
    std::vector<std::string> heard;
    std::vector<std::shared_ptr<android::JavaProxy>> silent{
        std::make_shared<KivoAgreementSigning::KivoAssignedAgreementsRequestListener>(nullptr),
        std::make_shared<KivoAgreementSigning::KivoStatusRequestListener>(nullptr),
        std::make_shared<KivoAgreementSigning::KivoSigningListener>(nullptr),
        std::make_shared<Termination::KivoAssignedAgreementsRequestForTerminationListener>(nullptr),
        std::make_shared<Termination::KivoTerminateRequestListener>(nullptr),
    };
    // Paired by index with the adapters above: the third is the signing listener, which answers to
    // onSigned, while the others answer to onResponse.
    const char* methods[] = {"onResponse", "onResponse", "onSigned", "onResponse", "onResponse"};
    for (size_t i = 0; i < silent.size(); ++i) call(*silent[i], methods[i], {JavaValue{}, file});
    EXPECT_EQ(KivoSDK::QueuedCount(), 0u);

    Termination::KivoAssignedAgreementsRequestForTerminationListener forTermination(
        [&](KivoException e, KivoAgreementSigningFile f) {
            // The text records both arguments at once. "file set" without " no-ex" means the file
            // arrived and the exception record has an object behind it, even though that object
            // stands for no error.
            heard.push_back(std::string("file ") + (f.isNull() ? "null" : "set") +
                            (e.isNull() ? " no-ex" : ""));
        });
    Termination::KivoTerminateRequestListener terminate(
        [&](KivoException) { heard.push_back("terminated"); });
    EXPECT_EQ(forTermination.InterfaceName(),
              "com.qsk.sdk.agreementsigning.listener.QSKAssignedAgreementsRequestForTerminationListener");
    EXPECT_EQ(terminate.InterfaceName(), "com.qsk.sdk.agreementsigning.listener.QSKTerminateRequestListener");
    // A real second thread plays the kit. The adapters and heard are declared before it and it is
    // joined at once, so they outlive its use of them and both answers are queued before the
    // checks.
    std::thread kit([&] {
        call(forTermination, "onResponse", {kits::MakeNoException(), file});
        call(terminate, "onResponse", {kits::MakeNoException()});
    });
    kit.join();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(KivoSDK::QueuedCount(), 2u);
    // Two queued answers need two frames, and they come out in the order they were invoked.
    driver->PumpFrames(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"file set", "terminated"}));
}

TEST_F(KivoAgreementTest, EachSigningIsANewWrapperOverThePreparedObject) {
    auto first = bridge->getAgreementSigning();
    auto second = bridge->getAgreementSigning();
    // Nothing is cached: two requests for the signing reach the kit's core twice.
    EXPECT_EQ(Calls(KivoSDK::CoreClassName, "getPreparedAgreementSigning").size(), 2u);
    EXPECT_FALSE(first.isNull());
    EXPECT_NE(&first, &second);
    // The kit answers a null object: the wrapper says so and calls nothing.
    KitFake::Script(kits::CoreClass, "getPreparedAgreementSigning", Answer::Value(android::JavaRef{}));
    auto none = bridge->getAgreementSigning();
    EXPECT_TRUE(none.isNull());
    // The null wrapper must make no kit call, so the callback has nothing to wait for and fails
    // the test if it ever runs.
    none.requestAssignedAgreements(
        [](KivoException, KivoAssignedAgreements) { FAIL() << "no kit, no answer"; });
    EXPECT_TRUE(Calls(kSigningClass, "requestAssignedAgreements").empty());
}

}  // namespace
}  // namespace publishertest
