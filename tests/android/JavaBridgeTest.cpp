/*
 * Exercises a fake Java runtime that lets native wrappers run without a real virtual machine.
 * Tests register or use classes by name, create and call objects through JavaBridge, send
 * callbacks through proxies, and post work to labelled Java threads. Calls are also written to
 * JavaJournal, which the tests read back to check order, arguments, signatures and threads. The
 * class registry, journal and threads are static state shared by the whole process, so the fixture
 * resets them after each test. Tests that post work wait for idle or shut the threads down before
 * they read the results.
 */
#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/android/FakeActivity.h"
#include "platform/android/JavaBridge.h"
#include "platform/android/JavaBuiltins.h"
#include "platform/android/JavaException.h"
#include "platform/android/JavaJournal.h"
#include "platform/android/JavaProxy.h"
#include "platform/android/JavaThreads.h"

using namespace android;
using namespace std::chrono_literals;

namespace {

// Base fixture for the bridge tests. It has no state of its own: what needs resetting is held
// behind static functions, and TearDown empties it even when an assertion ended the test early.
class Bridge : public ::testing::Test {
protected:
    void TearDown() override {
        // The threads stop first, because work still running on them could add journal entries or
        // look up classes while the lines below empty both.
        JavaThreads::Shutdown();
        JavaJournal::Clear();
        JavaBridge::Clear();
        // Tests register classes under fixed names such as com.example.Widget. The reset keeps one
        // test's definitions from answering in the next, which still expects built-in names such
        // as java.util.HashMap to resolve.
        JavaBridge::ResetClasses();
    }

    // A small class standing for any Java class a wrapper looks up.
    static void RegisterWidget() {
        auto cls = std::make_shared<JavaClass>("com.example.Widget");
        // Runs for each NewObject call, with the arguments given there, so every widget gets its
        // own methods and its own label.
        cls->DefineConstructor([](const std::vector<JavaValue>& a) {
            auto widget = std::make_shared<JavaObject>("com.example.Widget");
            // Construction without arguments leaves the label as a default JavaValue, which the
            // bridge treats as null. ClassesByNameWithTypedAnswers relies on this for its
            // unlabelled widget.
            JavaValue label = a.empty() ? JavaValue{} : a[0];
            // The label is captured by value because the method is called long after the
            // constructor's argument list is gone.
            widget->Define("getLabel", [label](const std::vector<JavaValue>&) { return label; });
            widget->Define("getNothing", [](const std::vector<JavaValue>&) { return JavaValue{}; });
            widget->Define("explode", [](const std::vector<JavaValue>&) -> JavaValue {
                // Throws from inside a method body, so tests can check that the exception reaches
                // the caller of CallMethod with its class and message unchanged.
                throw JavaException("java.lang.IllegalStateException", "widget broke");
            });
            // The C++ type held in the value decides which JavaType may read it: an int32_t
            // answers JavaType::Int.
            widget->DefineField("size", int32_t{4});
            return widget;
        });
        // Held as int64_t on purpose: it answers JavaType::Long, while asking for JavaType::Int is
        // refused with a ClassCastException even though 12 would fit.
        cls->DefineStatic("count", [](const std::vector<JavaValue>&) { return JavaValue(int64_t{12}); });
        cls->DefineStaticField("DEFAULT", std::string("plain"));
        JavaBridge::RegisterClass(cls);
    }

    // Runs the call and returns the text of the JavaException it throws, in the form "class:
    // message". A call that throws nothing yields a marker text, so a missing error shows up as a
    // plain mismatch. Exceptions of other types pass through and fail the test.
    static std::string ErrorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const JavaException& e) {
            return e.what();
        }
        return "(no exception)";
    }
};

TEST_F(Bridge, BoxedValuesAnswerTheirGetters) {
    auto intValue = JavaBridge::CallMethod(BoxInt(7), "intValue", JavaType::Int);
    EXPECT_EQ(std::get<int32_t>(intValue), 7);
    // 2^40 + 1 needs more than 32 bits. If any step narrowed it to an int, only 1 would be left
    // and the comparison would fail.
    const int64_t big = (int64_t{1} << 40) + 1;
    EXPECT_EQ(std::get<int64_t>(JavaBridge::CallMethod(BoxLong(big), "longValue", JavaType::Long)), big);
    EXPECT_TRUE(std::get<bool>(JavaBridge::CallMethod(BoxBoolean(true), "booleanValue", JavaType::Bool)));
    // 0.25 is exact in binary, so comparing for strict equality is sound here.
    EXPECT_EQ(std::get<double>(JavaBridge::CallMethod(BoxDouble(0.25), "doubleValue", JavaType::Double)),
              0.25);
    // By name, as a wrapper builds them.
    auto boxed = JavaBridge::NewObject("java.lang.Long", {big});
    EXPECT_EQ(std::get<int64_t>(JavaBridge::CallMethod(boxed, "longValue", JavaType::Long)), big);
}

TEST_F(Bridge, MapsAndListsBehaveAsJavaCollections) {
    auto map = JavaBridge::NewObject("java.util.HashMap");
    // Passed with the first put only. The answers do not differ for it; the journal check further
    // down shows that it is recorded as given, and as empty text when left out.
    const std::string signature = "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;";
    JavaBridge::CallMethod(map, "put", JavaType::Object, {std::string("k"), std::string("v1")}, signature);
    // As in Java, put answers the value it replaces: the second put on "k" returns "v1", the map
    // holds "v2" and the size stays 1.
    auto old = JavaBridge::CallMethod(map, "put", JavaType::Object, {std::string("k"), std::string("v2")});
    EXPECT_EQ(std::get<std::string>(old), "v1");
    EXPECT_EQ(std::get<int32_t>(JavaBridge::CallMethod(map, "size", JavaType::Int)), 1);
    EXPECT_EQ(std::get<std::string>(JavaBridge::CallMethod(map, "get", JavaType::String, {std::string("k")})),
              "v2");
    // Find picks the entries of one class and method in call order, so index 0 is the put with a
    // signature and index 1 the one without.
    auto puts = JavaJournal::Find("java.util.HashMap", "put");
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[0].signature, signature);
    EXPECT_EQ(puts[1].signature, "");
    EXPECT_EQ(puts[0].objectId, ObjectOf(map)->Id());

    auto list = JavaBridge::NewObject("java.util.ArrayList");
    JavaBridge::CallMethod(list, "add", JavaType::Bool, {std::string("a")});
    // A null element is stored like any other and counts towards the size, which is therefore 2.
    JavaBridge::CallMethod(list, "add", JavaType::Bool, {JavaValue{}});
    EXPECT_EQ(std::get<int32_t>(JavaBridge::CallMethod(list, "size", JavaType::Int)), 2);
    // Index 1 holds the null and answers it without error, while index 2 equals the length and
    // must throw. The pair tells a stored null from a missing element.
    EXPECT_TRUE(IsNull(JavaBridge::CallMethod(list, "get", JavaType::Object, {int32_t{1}})));
    EXPECT_EQ(ErrorOf([&] { JavaBridge::CallMethod(list, "get", JavaType::Object, {int32_t{2}}); }),
              "java.lang.IndexOutOfBoundsException: Index 2 out of bounds for length 2");
}

TEST_F(Bridge, EnumConstantsAnswerOrdinalNameAndValueOf) {
    // A constant's place in the list is its ordinal: RED is 0, GREEN 1 and BLUE 2.
    JavaBridge::RegisterClass(std::make_shared<JavaEnumClass>(
        "com.example.Colour", std::vector<std::string>{"RED", "GREEN", "BLUE"}));
    auto green = JavaBridge::GetStaticField("com.example.Colour", "GREEN", JavaType::Object);
    EXPECT_EQ(std::get<int32_t>(JavaBridge::CallMethod(green, "ordinal", JavaType::Int)), 1);
    EXPECT_EQ(std::get<std::string>(JavaBridge::CallMethod(green, "name", JavaType::String)), "GREEN");
    auto found =
        JavaBridge::CallStatic("com.example.Colour", "valueOf", JavaType::Object, {std::string("GREEN")});
    // Compares object identity, not names: valueOf must hand back the very constant that the
    // static field holds, as Java code comparing enums by reference expects.
    EXPECT_EQ(ObjectOf(found), ObjectOf(green));
    EXPECT_EQ(ErrorOf([] {
                  JavaBridge::CallStatic("com.example.Colour", "valueOf", JavaType::Object,
                                         {std::string("PINK")});
              }),
              "java.lang.IllegalArgumentException: No enum constant com.example.Colour.PINK");
}

TEST_F(Bridge, ClassesByNameWithTypedAnswers) {
    RegisterWidget();
    auto widget = JavaBridge::NewObject("com.example.Widget", {std::string("w")});
    EXPECT_EQ(std::get<std::string>(JavaBridge::CallMethod(widget, "getLabel", JavaType::String)), "w");
    EXPECT_EQ(std::get<int64_t>(JavaBridge::CallStatic("com.example.Widget", "count", JavaType::Long)), 12);
    EXPECT_EQ(
        std::get<std::string>(JavaBridge::GetStaticField("com.example.Widget", "DEFAULT", JavaType::String)),
        "plain");
    // The type check applies to fields as well as to methods; size was defined as an int32_t and
    // is read as Int.
    EXPECT_EQ(std::get<int32_t>(JavaBridge::GetField(widget, "size", JavaType::Int)), 4);
    // Null String and object answers are null, not errors.
    EXPECT_TRUE(IsNull(JavaBridge::CallMethod(widget, "getNothing", JavaType::String)));
    // A method that answers null passes the check for either reference type, String or Object,
    // because null carries no type that could clash.
    EXPECT_TRUE(IsNull(JavaBridge::CallMethod(widget, "getNothing", JavaType::Object)));
    auto unlabelled = JavaBridge::NewObject("com.example.Widget");
    EXPECT_TRUE(IsNull(JavaBridge::CallMethod(unlabelled, "getLabel", JavaType::Object)));

    // Pairs a call with the full error text it must produce, since wrappers may show or match that
    // text.
    struct Case {
        std::function<void()> call;
        std::string error;
    };
    // Covers the separate ways a call can fail: unknown class, method, static method or field, an
    // answer of the wrong type, an exception from the body, and a null receiver. The wrong-type
    // cases name both types, for example "answers long, not the expected int".
    const std::vector<Case> cases = {
        {[] { JavaBridge::NewObject("com.example.Gadget"); },
         "java.lang.ClassNotFoundException: com.example.Gadget"},
        {[] { JavaBridge::CallStatic("com.example.Missing", "x", JavaType::Void); },
         "java.lang.ClassNotFoundException: com.example.Missing"},
        {[&] { JavaBridge::CallMethod(widget, "spin", JavaType::Void); },
         "java.lang.NoSuchMethodError: no method 'spin' in class com.example.Widget"},
        {[] { JavaBridge::CallStatic("com.example.Widget", "spin", JavaType::Void); },
         "java.lang.NoSuchMethodError: no static method 'spin' in class com.example.Widget"},
        {[&] { JavaBridge::CallMethod(widget, "getLabel", JavaType::Int); },
         "java.lang.ClassCastException: com.example.Widget.getLabel answers String, not the expected int"},
        {[] { JavaBridge::CallStatic("com.example.Widget", "count", JavaType::Int); },
         "java.lang.ClassCastException: com.example.Widget.count answers long, not the expected int"},
        {[&] { JavaBridge::CallMethod(widget, "explode", JavaType::Void); },
         "java.lang.IllegalStateException: widget broke"},
        {[] { JavaBridge::CallMethod(JavaRef{}, "getLabel", JavaType::String); },
         "java.lang.NullPointerException: calling 'getLabel' on null"},
        {[&] { JavaBridge::GetField(widget, "colour", JavaType::Int); },
         "java.lang.NoSuchFieldError: no field 'colour' in class com.example.Widget"},
    };
    // ErrorOf never returns an empty text for a call that succeeds, so no case can pass by
    // accident.
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.call), c.error);
}

TEST_F(Bridge, ThrownExceptionsKeepClassAndMessage) {
    RegisterWidget();
    auto widget = JavaBridge::NewObject("com.example.Widget");
    // Catches the exception here instead of using ErrorOf, because the class name and the message
    // must also be readable as separate parts.
    try {
        JavaBridge::CallMethod(widget, "explode", JavaType::Void);
        // Reached only when explode returns normally; it fails the test and leaves it at once.
        FAIL();
    } catch (const JavaException& e) {
        EXPECT_EQ(e.ClassName(), "java.lang.IllegalStateException");
        EXPECT_EQ(e.Message(), "widget broke");
    }
    // A scripted answer replaces the body, and unscripting restores it.
    ObjectOf(widget)->Script("getLabel", [](const std::vector<JavaValue>&) -> JavaValue {
        throw JavaException("java.io.IOException", "scripted");
    });
    EXPECT_EQ(ErrorOf([&] { JavaBridge::CallMethod(widget, "getLabel", JavaType::String); }),
              "java.io.IOException: scripted");
    // This widget was built without a label, so once the script is gone the original body answers
    // null again.
    ObjectOf(widget)->Unscript("getLabel");
    EXPECT_TRUE(IsNull(JavaBridge::CallMethod(widget, "getLabel", JavaType::String)));
}

TEST_F(Bridge, JournalRecordsEveryKindOfCallInOrder) {
    RegisterWidget();
    // Empties the journal so that the entry indices below start at the constructor call.
    JavaJournal::Clear();
    auto widget = JavaBridge::NewObject("com.example.Widget", {std::string("w")});
    JavaBridge::CallMethod(widget, "getLabel", JavaType::String, {}, "()Ljava/lang/String;");
    // The body of count ignores its argument, yet the journal must still keep it; the check on
    // entries[2] reads the 3 back.
    JavaBridge::CallStatic("com.example.Widget", "count", JavaType::Long, {int32_t{3}});
    JavaBridge::GetField(widget, "size", JavaType::Int);
    JavaBridge::GetStaticField("com.example.Widget", "DEFAULT", JavaType::String);
    auto proxy =
        std::make_shared<JavaProxy>("com.example.Listener", [](const ProxyCall&) { return JavaValue{}; });
    // The third part lists the declared parameter types. The journal signature is built from it,
    // giving "(java.lang.String)".
    proxy->Invoke({"onDone", {std::string("x")}, {"java.lang.String"}});

    auto entries = JavaJournal::Entries();
    // One entry for each of the six operations: constructor, instance method, static method, field
    // read, static field read and proxy call. The loop below indexes up to this count, hence the
    // fatal assertion.
    ASSERT_EQ(entries.size(), 6u);
    const uint64_t id = ObjectOf(widget)->Id();
    struct Want {
        std::string className;
        uint64_t objectId;
        std::string method;
        std::string signature;
    };
    // Shows how each kind of call is written down. A constructor appears as <init> with the id of
    // the new object, field reads put the field name in place of the method, and static access
    // uses object id 0. An omitted signature stays empty.
    const std::vector<Want> wants = {
        {"com.example.Widget", id, "<init>", ""},
        {"com.example.Widget", id, "getLabel", "()Ljava/lang/String;"},
        {"com.example.Widget", 0, "count", ""},
        {"com.example.Widget", id, "size", ""},
        {"com.example.Widget", 0, "DEFAULT", ""},
        {"com.example.Listener", proxy->Id(), "onDone", "(java.lang.String)"},
    };
    for (size_t i = 0; i < wants.size(); ++i) {
        EXPECT_EQ(entries[i].className, wants[i].className) << i;
        EXPECT_EQ(entries[i].objectId, wants[i].objectId) << i;
        EXPECT_EQ(entries[i].method, wants[i].method) << i;
        EXPECT_EQ(entries[i].signature, wants[i].signature) << i;
        // The thread running the test is not one of the posted-work threads and carries the label
        // "main".
        EXPECT_EQ(entries[i].threadLabel, "main") << i;
        EXPECT_EQ(entries[i].thread, std::this_thread::get_id()) << i;
    }
    EXPECT_EQ(std::get<int32_t>(entries[2].args.at(0)), 3);
    JavaJournal::Clear();
    EXPECT_EQ(JavaJournal::Size(), 0u);
}

TEST_F(Bridge, ProxyOverloadsStayApartEvenForNullArguments) {
    std::vector<std::string> reached;
    auto proxy = std::make_shared<JavaProxy>("com.example.CompletionListener",
                                             [&](const ProxyCall& call) -> std::optional<JavaValue> {
                                                 // An empty optional says that the handler does not
                                                 // know the method, which the proxy turns into a
                                                 // NoSuchMethodError. Returning JavaValue{} instead
                                                 // means the call was handled and answered null, so
                                                 // the two must not be mixed up.
                                                 if (call.method != "onComplete") return std::nullopt;
                                                 reached.push_back(call.Signature());
                                                 return JavaValue{};
                                             });
    // Both calls pass only nulls, which tell nothing about their types. The overloads can be told
    // apart only by the declared type names that travel with the call, and those are what
    // Signature() joins.
    InvokeProxy(Ref(proxy),
                {"onComplete", {JavaRef{}, JavaValue{}}, {"com.example.Error", "java.lang.String"}});
    InvokeProxy(Ref(proxy),
                {"onComplete", {JavaRef{}, JavaRef{}}, {"com.example.Error", "java.lang.Object"}});
    EXPECT_EQ(reached, (std::vector<std::string>{"(com.example.Error,java.lang.String)",
                                                 "(com.example.Error,java.lang.Object)"}));
    // The handler answers std::nullopt for onCancel, so the error names the method with its empty
    // parameter list and the interface the proxy stands for.
    EXPECT_EQ(
        ErrorOf([&] {
            InvokeProxy(Ref(proxy), {"onCancel", {}, {}});
        }),
        "java.lang.NoSuchMethodError: no method 'onCancel()' in proxy of com.example.CompletionListener");
    // A null reference in place of a proxy gives a NullPointerException that names the method,
    // before any handler could run.
    EXPECT_EQ(ErrorOf([&] {
                  InvokeProxy(JavaRef{}, {"run", {}, {}});
              }),
              "java.lang.NullPointerException: no proxy to call 'run' on");
}

TEST_F(Bridge, ThreadsRunInOrderAndIdleWaitsForDelayedWork) {
    // Guards order, which is written from the kit and ui threads.
    std::mutex mutex;
    std::vector<std::string> order;
    auto note = [&](std::string what) {
        std::lock_guard lock(mutex);
        // ThreadLabel() is evaluated inside the posted work, so it names the thread that really
        // ran it.
        order.push_back(what + "@" + ThreadLabel());
    };
    // Posted first but due only after 30 ms, so it must run behind the two undelayed tasks that
    // follow it on the same thread.
    JavaThreads::Post(
        JavaThreads::Which::Kit, [&] { note("late"); }, 30ms);
    JavaThreads::Post(JavaThreads::Which::Kit, [&] { note("first"); });
    JavaThreads::Post(JavaThreads::Which::Kit, [&] { note("second"); });
    // At the moment this task ends, its follow-up is still 10 ms away. WaitIdle must count that
    // delayed task as pending, or "chained" would be missing from the list.
    JavaThreads::Post(JavaThreads::Which::Plugin, [&] {
        // Work posted by work is waited for too.
        JavaThreads::Post(
            JavaThreads::Which::Ui, [&] { note("chained"); }, 10ms);
    });
    // The posted work refers to locals of this test, so the wait must also finish before they go
    // out of scope.
    ASSERT_TRUE(JavaThreads::WaitIdle());
    std::lock_guard lock(mutex);
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], "first@kit-1");
    EXPECT_EQ(order[1], "second@kit-1");
    // The last two entries are compared as a set, because they run on different threads with
    // separate delays and either may come first.
    EXPECT_EQ(std::set<std::string>(order.begin() + 2, order.end()),
              (std::set<std::string>{"late@kit-1", "chained@ui"}));
}

TEST_F(Bridge, ShutdownDropsPendingWorkAndThreadsRestart) {
    std::atomic<int> ran{0};
    // Due far later than the test may last, so it is certain to be still pending when Shutdown is
    // called.
    JavaThreads::Post(
        JavaThreads::Which::Kit, [&] { ++ran; }, 10s);
    auto started = std::chrono::steady_clock::now();
    JavaThreads::Shutdown();
    // The limit of 2 s lies well below the task's 10 s delay: Shutdown passes only if it does not
    // wait for the task to fall due.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    EXPECT_EQ(ran.load(), 0);
    // With a timeout of zero this succeeds only if nothing is pending at that moment, so the
    // dropped task must have left the count as well.
    EXPECT_TRUE(JavaThreads::WaitIdle(0ms));
    // Posting is all it takes to bring the threads back after a shutdown; no separate start call
    // is needed.
    JavaThreads::Post(JavaThreads::Which::Kit, [&] { ++ran; });
    ASSERT_TRUE(JavaThreads::WaitIdle());
    EXPECT_EQ(ran.load(), 1);
}

TEST_F(Bridge, FourKitThreadsJournalWholeRecords) {
    constexpr int perThread = 10000;
    auto object = std::make_shared<JavaObject>("com.example.Counter");
    object->Define("tick", [](const std::vector<JavaValue>&) { return JavaValue{}; });
    // The last argument of Post selects the kit thread. Each thread gets one long task, so the
    // four write to the journal at the same time.
    for (int t = 0; t < JavaThreads::KitThreadCount; ++t)
        JavaThreads::Post(
            JavaThreads::Which::Kit,
            [object, t] {
                for (int i = 0; i < perThread; ++i)
                    object->Call("tick", {int32_t{t}, int32_t{i}, std::string("payload")});
            },
            0ms, t);
    // Allows far more time than the default wait is asked for elsewhere, since 40000 calls contend
    // for one journal.
    ASSERT_TRUE(JavaThreads::WaitIdle(60s));
    auto entries = JavaJournal::Entries();
    // Ties the test to four kit threads: 4 * 10000 entries must arrive, so a lost or doubled
    // record shows here.
    ASSERT_EQ(entries.size(), size_t{4 * perThread});
    // Holds, for each thread, the counter value expected in its next record. Threads may
    // interleave freely, but each one must count 0, 1, 2 and so on.
    std::vector<int> next(JavaThreads::KitThreadCount, 0);
    for (const auto& e : entries) {
        ASSERT_EQ(e.method, "tick");
        ASSERT_EQ(e.args.size(), 3u);
        int t = std::get<int32_t>(e.args[0]);
        // Each thread's records arrive whole and in that thread's order.
        ASSERT_EQ(std::get<int32_t>(e.args[1]), next[t]++);
        // The index t in the arguments starts at 0 and the labels at 1, so work sent to thread 0
        // must carry "kit-1".
        ASSERT_EQ(e.threadLabel, "kit-" + std::to_string(t + 1));
    }
    object->ClearCalls();
}

// Adds an installed fake activity to the fixture. Cleanup still comes from Bridge::TearDown, which
// this class does not override.
class ActivityAdditions : public Bridge {
protected:
    void SetUp() override { activity = FakeActivity::Install("/nonexistent", "/nonexistent.obb"); }
    std::shared_ptr<FakeActivity> activity;
};

TEST_F(ActivityAdditions, ListenerHearsResultsAndIntentsOnAJavaThread) {
    // The listener runs on the ui thread while the test thread reads the lists later, so both
    // sides take this lock.
    std::mutex mutex;
    std::vector<ProxyCall> heard;
    std::vector<std::string> threads;
    auto listener = std::make_shared<JavaProxy>("com.tovira.lumara.ActivityListener",
                                                [&](const ProxyCall& call) -> std::optional<JavaValue> {
                                                    std::lock_guard lock(mutex);
                                                    heard.push_back(call);
                                                    threads.push_back(ThreadLabel());
                                                    return JavaValue{};
                                                });
    auto current = JavaBridge::GetStaticField(PlayerClassName, "currentActivity", JavaType::Object);
    // Wrappers find the activity through this static field, so it must lead to the installed
    // object itself.
    ASSERT_EQ(ObjectOf(current), activity);
    JavaBridge::CallMethod(current, "setActivityListener", JavaType::Void, {Ref(listener)});
    auto intent = Ref(std::make_shared<JavaObject>("android.content.Intent"));
    // The two numbers differ, so a swapped pair would be noticed by the checks on args[0] and
    // args[1].
    activity->DeliverActivityResult(53714, -1, intent);
    activity->DeliverNewIntent(intent);
    ASSERT_TRUE(JavaThreads::WaitIdle());
    std::lock_guard lock(mutex);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].method, "onActivityResult");
    EXPECT_EQ(std::get<int32_t>(heard[0].args[0]), 53714);
    EXPECT_EQ(std::get<int32_t>(heard[0].args[1]), -1);
    EXPECT_EQ(heard[0].args[2], intent);
    EXPECT_EQ(heard[1].method, "onNewIntent");
    EXPECT_EQ(heard[1].args[0], intent);
    // Both deliveries were made from the test thread, yet the listener must hear them on the ui
    // thread, and in the order they were sent.
    EXPECT_EQ(threads, (std::vector<std::string>{"ui", "ui"}));
}

TEST_F(ActivityAdditions, ApplicationPlayServicesAndUiRunnables) {
    auto activityRef = Ref(activity);
    auto first = JavaBridge::CallMethod(activityRef, "getApplication", JavaType::Object);
    auto second = JavaBridge::CallMethod(activityRef, "getApplication", JavaType::Object);
    ASSERT_TRUE(ObjectOf(first));
    // Repeated calls must answer one and the same application object, not a new one each time.
    EXPECT_EQ(ObjectOf(first), ObjectOf(second));
    EXPECT_EQ(std::get<int32_t>(
                  JavaBridge::CallMethod(activityRef, "isGooglePlayServicesAvailable", JavaType::Int)),
              0);
    // Any value set here is handed out by later calls; before that the answer is 0.
    activity->SetGooglePlayServicesAvailable(9);
    EXPECT_EQ(std::get<int32_t>(
                  JavaBridge::CallMethod(activityRef, "isGooglePlayServicesAvailable", JavaType::Int)),
              9);

    std::string ranOn;
    // The runnable writes ranOn without a lock. That works because the test reads it only after
    // WaitIdle has reported the work finished.
    auto runnable = MakeRunnable([&] { ranOn = ThreadLabel(); });
    JavaBridge::CallMethod(activityRef, "runOnUiThread", JavaType::Void, {Ref(runnable)});
    ASSERT_TRUE(JavaThreads::WaitIdle());
    EXPECT_EQ(ranOn, "ui");
    // The runnable is itself a proxy, so its run call leaves a journal entry, labelled with the
    // thread that made the call.
    auto runs = JavaJournal::Find(RunnableInterface, "run");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].threadLabel, "ui");

    // Every activity method is scriptable the same way, added ones included.
    activity->Script("requestPermissions", [](const std::vector<JavaValue>&) -> JavaValue {
        throw JavaException("java.lang.SecurityException", "denied");
    });
    EXPECT_EQ(ErrorOf([&] { JavaBridge::CallMethod(activityRef, "requestPermissions", JavaType::Void); }),
              "java.lang.SecurityException: denied");
}

}  // namespace
