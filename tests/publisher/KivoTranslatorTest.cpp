// The kit's translator: its requests and its answers queued for the main
// thread; the prepared objects the bridge hands out.
#include <optional>

#include "KivoServicesFixture.h"
#include "platform/kits/KitCatalogue.h"
#include "publisher/KivoTranslator.h"

namespace publishertest {
namespace {

using kits::Answer;
using kits::KitFake;
using kits::Where;

// Drives the translator against a scripted kit fake and checks when its listeners run. A test
// scripts what the kit's `translateText` answers, gets a translator from the bridge, calls it and
// then looks at the log, the call journal and the main-thread queue. An answer is logged when it
// arrives but reaches a listener only when a frame is pumped, so the checks before and after
// `PumpFrames` mean different things. The script has to be in place before the call, and an answer
// given on the kit's thread needs `WaitIdle` before anything is read.
constexpr const char* kTranslator = "com.qsk.sdk.translate.QSKTranslator";
constexpr const char* kSetClass = "com.qsk.sdk.translate.QSKTranslationSet";

// Captures the value by copy and ignores the arguments, so the scripted method gives the same
// answer for every call: a set scripted this way returns one translation for index 0 and for index
// 7 alike.
android::JavaObject::Method Returns(android::JavaValue value) {
    return [value](const std::vector<android::JavaValue>&) { return value; };
}

class KivoTranslatorTest : public KivoServicesFixture {
protected:
    // A set whose first translation is "hello" (en) -> "bonjour" (fr).
    static android::JavaValue MakeSet() {
        auto translation = kits::NewKitObject("com.qsk.sdk.translate.QSKTranslation");
        auto t = android::ObjectOf(translation);
        t->Script("getText", Returns(std::string("bonjour")));
        t->Script("getLanguage", Returns(std::string("fr")));
        t->Script("getSourceLanguage", Returns(std::string("en")));
        t->Script("getSourceText", Returns(std::string("hello")));
        auto set = kits::NewKitObject(kSetClass);
        android::ObjectOf(set)->Script("getByIndex", Returns(translation));
        return set;
    }
    // The optionals stay empty until a listener has run, which separates "not called" from "called
    // with a record that holds no object". The second case does occur when the kit fails with a
    // null exception.
    struct Heard {
        std::optional<KivoTranslationSet> set;
        std::optional<KivoException> exception;
        std::vector<KivoTranslationSource> sources;
        std::thread::id thread;
    };
    // Holds `heard` by reference and may run frames later, so the `Heard` must outlive the pumping
    // that delivers the answer.
    KivoTranslator::TranslatedListener Success(Heard& heard) {
        return [&heard](KivoTranslationSet set) {
            heard.set = set;
            heard.thread = std::this_thread::get_id();
        };
    }
    KivoTranslator::FailedListener Failure(Heard& heard) {
        return [&heard](KivoException exception, std::vector<KivoTranslationSource> sources) {
            heard.exception = exception;
            heard.sources = std::move(sources);
            heard.thread = std::this_thread::get_id();
        };
    }
};

TEST_F(KivoTranslatorTest, TheBridgeHandsOutThePreparedTranslatorAndAppRating) {
    auto translator = bridge->getPreparedTranslator();
    auto rating = bridge->getAppRating();
    ASSERT_FALSE(translator.isNull());
    ASSERT_FALSE(rating.isNull());
    EXPECT_EQ(translator.GetObject()->ClassName(), kTranslator);
    EXPECT_EQ(rating.GetObject()->ClassName(), "com.qsk.sdk.apprating.QSKAppRating");
    // Counted before the scripts below are installed, so each getter is shown to ask the kit once.
    EXPECT_EQ(Calls(KivoSDK::CoreClassName, "getPreparedTranslator").size(), 1u);
    EXPECT_EQ(Calls(KivoSDK::CoreClassName, "getAppRating").size(), 1u);
    // A kit that answers none gives records without object.
    KitFake::Script(kits::CoreClass, "getPreparedTranslator", Answer::Value(android::JavaRef{}));
    // One getter is answered with a null reference and the other with a Java exception; both have
    // to end as a record whose `isNull` is true, with nothing thrown at the caller.
    KitFake::Script(kits::CoreClass, "getAppRating",
                    Answer::Throw("java.lang.IllegalStateException", "gone"));
    EXPECT_TRUE(bridge->getPreparedTranslator().isNull());
    EXPECT_TRUE(bridge->getAppRating().isNull());
}

TEST_F(KivoTranslatorTest, ATranslationIsQueuedForTheMainThreadAndReadsBack) {
    // The answer comes on the kit's thread, so the thread check further down proves a real
    // hand-over and not just a direct call.
    KitFake::Script(kTranslator, "translateText",
                    Answer::Call("onTranslated", {MakeSet()}, {kSetClass}).On(Where::Kit));
    auto translator = bridge->getPreparedTranslator();
    Heard heard;
    translator.translateText(KivoTranslationSource("hello"), Success(heard), Failure(heard));
    // Without this wait the journal, log and queue would be read while the kit's thread may still
    // be answering.
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    const auto made = Only(KivoTranslationSource::ClassName, "<init>");
    EXPECT_EQ(made.args, std::vector<android::JavaValue>{Str("hello")});
    const auto call = Only(kTranslator, "translateText");
    ASSERT_EQ(call.args.size(), 2u);
    // Comparing ids shows that the object passed to the kit is the very one constructed from
    // "hello", not a second source.
    EXPECT_EQ(android::ObjectOf(call.args[0])->Id(), made.objectId);
    ASSERT_TRUE(ProxyIn(call.args[1]));
    EXPECT_EQ(ProxyIn(call.args[1])->InterfaceName(), KivoTranslator::ListenerInterface);
    EXPECT_TRUE(logs.Contains("Translate Success!"));
    // The success line is already logged while the listener has heard nothing: one entry waits in
    // the queue for the next frame.
    EXPECT_FALSE(heard.set);
    EXPECT_EQ(KivoSDK::QueuedCount(), 1u);
    driver->PumpFrames(1);
    ASSERT_TRUE(heard.set);
    EXPECT_EQ(heard.thread, std::this_thread::get_id());
    EXPECT_FALSE(heard.exception);
    const auto first = heard.set->getByIndex(0);
    EXPECT_EQ(first.getText(), "bonjour");
    EXPECT_EQ(first.ToString(), "KivoTranslation:source en target:fr sourceText:hello targetText:bonjour");
    EXPECT_EQ(Only(kSetClass, "getByIndex").args, std::vector<android::JavaValue>{int32_t{0}});
}

// No thread is named for this answer, and the log and queue are read straight after the call, so
// it has to arrive before `translateText` returns.
TEST_F(KivoTranslatorTest, AFailureQueuesTheExceptionAndTheSourcesOnlyForAFailureListener) {
    auto exception = kits::MakeException({"9", "TR-9", std::nullopt, ""});
    auto a = kits::NewKitObject(KivoTranslationSource::ClassName);
    auto b = kits::NewKitObject(KivoTranslationSource::ClassName);
    KitFake::Script(kTranslator, "translateText",
                    Answer::Call("onFailed", {exception, kits::MakeList({a, b})},
                                 {kits::ExceptionClass, "java.util.List"}));
    auto translator = bridge->getPreparedTranslator();
    Heard heard;
    translator.translateText(KivoTranslationSource("x"), Success(heard), Failure(heard));
    // Text and level are matched on the same line, so the right words logged at another level
    // would not count.
    bool warned = false;
    for (const auto& line : logs.Lines())
        warned = warned || (line.text == "Translate Fail!" && line.level == spdlog::level::warn);
    EXPECT_TRUE(warned);
    EXPECT_EQ(KivoSDK::QueuedCount(), 1u);
    driver->PumpFrames(1);
    ASSERT_TRUE(heard.exception);
    EXPECT_FALSE(heard.set);
    // The wrapped object is compared, not its fields: the listener must get the exception the kit
    // raised, and below it the sources in the kit's order.
    EXPECT_EQ(heard.exception->GetObject().object, android::ObjectOf(exception));
    EXPECT_EQ(heard.exception->getCode(), "9");
    ASSERT_EQ(heard.sources.size(), 2u);
    EXPECT_EQ(heard.sources[0].GetObject().object, android::ObjectOf(a));
    EXPECT_EQ(heard.sources[1].GetObject().object, android::ObjectOf(b));

    // With only a success listener a failure queues nothing.
    Heard only;
    // The failing script is still in place, so the kit fails again. The earlier frame emptied the
    // queue, which makes a count of 0 here say something about this call alone.
    translator.translateText(KivoTranslationSource("y"), Success(only));
    EXPECT_EQ(KivoSDK::QueuedCount(), 0u);
    driver->PumpFrames(2);
    EXPECT_FALSE(only.set);
}

// A list that claims more than it holds, or none at all: what it holds, and
// an empty list.
TEST_F(KivoTranslatorTest, AFailedTranslationsListIsReadAsFarAsItGoes) {
    auto list = kits::MakeList({kits::NewKitObject(KivoTranslationSource::ClassName)});
    // The list holds one source but reports five, so a reader that trusts `size` would run past
    // the end; one source is expected.
    android::ObjectOf(list)->Script("size", Returns(int32_t{5}));
    for (auto sources : {list, android::JavaValue(android::JavaRef{})}) {
        KitFake::Script(kTranslator, "translateText",
                        Answer::Call("onFailed", {android::JavaRef{}, sources},
                                     {kits::ExceptionClass, "java.util.List"}));
        Heard heard;
        // A null success listener is accepted, and the failure still reaches the other one even
        // though the exception itself is a null reference.
        bridge->getPreparedTranslator().translateText(KivoTranslationSource("x"), nullptr, Failure(heard));
        driver->PumpFrames(1);
        ASSERT_TRUE(heard.exception);
        EXPECT_TRUE(heard.exception->isNull());
        EXPECT_EQ(heard.sources.size(), android::IsNull(sources) ? 0u : 1u);
    }
}

TEST_F(KivoTranslatorTest, ATranslatorOfTwoLanguagesNeverAsksOrAnswers) {
    // A translator built from languages has no kit object behind it, so the call below must reach
    // neither the kit nor a listener.
    KivoTranslator translator("", "fr");
    EXPECT_TRUE(translator.isNull());
    Heard heard;
    translator.translateText(KivoTranslationSource("hello"), Success(heard), Failure(heard));
    driver->PumpFrames(2);
    EXPECT_TRUE(Calls(kTranslator, "translateText").empty());
    EXPECT_FALSE(heard.set);
    EXPECT_FALSE(heard.exception);

    // The contrast: a translator from the bridge does hold a kit object, so the setter is passed
    // on with its argument unchanged.
    auto prepared = bridge->getPreparedTranslator();
    prepared.setTargetLanguage("de");
    EXPECT_EQ(Only(kTranslator, "setTargetLanguage").args, std::vector<android::JavaValue>{Str("de")});
}

}  // namespace
}  // namespace publishertest
