// The game delegate answering the kit on its threads, and the activity's
// answers moved to the main thread.
#include <atomic>
#include <chrono>
#include <thread>

#include "KivoBridgeFixture.h"
#include "platform/android/JavaProxy.h"
#include "platform/kits/KitCatalogue.h"

namespace publishertest {
namespace {

// Sets values on the shared KivoSDK bridge and reads them back as the kit would, by invoking the
// game delegate's Java proxy by method name. What the proxy hands out is a Java object, and the
// tests judge it by the setter calls recorded on it. Two tests ask from another thread, so they
// wait for that thread before they look at a result. The activity tests go the other way: answers
// delivered from Java wait in KivoSDK's queue until the driver pumps frames.
class KivoDelegateTest : public KivoBridgeFixture {
protected:
    // What the kit gets when it asks the delegate `method` from a kit thread.
    android::JavaValue AskFromKit(const std::shared_ptr<KivoGameDelegate>& delegate,
                                  const std::string& method) {
        // The posted job writes this local by reference from the kit thread. WaitIdle has to come
        // before the return, or the job could still be writing while the value is read or gone.
        // The proxy is captured by value, so the job has its own handle.
        android::JavaValue answer;
        auto proxy = delegate->Proxy();
        android::JavaThreads::Post(android::JavaThreads::Which::Kit, [&answer, proxy, method] {
            answer = proxy->Invoke({method, {}, {}});
        });
        EXPECT_TRUE(android::JavaThreads::WaitIdle());
        return answer;
    }
    // Searches the object's recorded calls in order and returns argument 0 of the first one named
    // `method`, or an empty value when none matches. `object` must refer to a Java object, because
    // its calls are read straight away.
    static android::JavaValue LastArg(const android::JavaValue& object, const std::string& method) {
        auto target = android::ObjectOf(object);
        for (const auto& call : target->Calls())
            if (call.method == method) return call.args.at(0);
        return {};
    }
};

TEST_F(KivoDelegateTest, TheDelegateIsRegisteredOnceAndAnswersFromItsFields) {
    Channel(2);
    AddAsset("GameConfig", {{"Android", {Entry(10, "B")}}});
    auto bridge = KivoSDK::shareInstance();
    // Cleared after shareInstance, so the single registration counted below is one made from
    // setCharID onwards.
    android::JavaJournal::Clear();
    bridge->setCharID(42);
    const auto registered = Calls(KivoSDK::CoreClassName, "setGameDelegate");
    ASSERT_EQ(registered.size(), 1u);
    auto delegate = bridge->getGameDelegate();
    EXPECT_EQ(android::ObjectOf(registered[0].args[0]), delegate->Proxy());
    // Loading the configuration hands the same proxy to the provider class, while the count on the
    // core class stays at one.
    ASSERT_TRUE(bridge->loadParamFromConfig());
    EXPECT_EQ(Calls(KivoSDK::CoreClassName, "setGameDelegate").size(), 1u);
    const auto handed = Calls(KivoSDK::ProviderClassName, "setGameDelegate");
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(android::ObjectOf(handed[0].args[0]), delegate->Proxy());
    EXPECT_EQ(bridge->getCharID(), 42);

    // 2147483648 is 2^31, one more than an int32_t can hold. The bridge keeps the full 64-bit
    // number, but the kit's setter takes 32 bits, so the same ID reaches it wrapped to
    // -2147483648.
    bridge->setServerID(2147483648LL);
    EXPECT_EQ(bridge->getServerID(), 2147483648LL);
    auto server = AskFromKit(delegate, "getServerInfo");
    ASSERT_TRUE(android::ObjectOf(server));
    EXPECT_EQ(android::ObjectOf(server)->ClassName(), "com.qsk.sdk.bean.QSKServerInfo");
    EXPECT_EQ(LastArg(server, "setServerId"), android::JavaValue(int32_t{-2147483647 - 1}));
    auto character = AskFromKit(delegate, "getCharacter");
    EXPECT_EQ(android::ObjectOf(character)->ClassName(), "com.qsk.sdk.bean.QSKCharacter");
    // The character ID reaches the kit as text, unlike the server ID above, which goes over as a
    // number.
    EXPECT_EQ(LastArg(character, "setCharId"), android::JavaValue(std::string("42")));
    // Custom info is null until it has been set once; after that the delegate answers with an
    // object whose `get` finds the pairs.
    EXPECT_TRUE(android::IsNull(AskFromKit(delegate, "getCustomInfo")));
    bridge->setCustomInfo(std::map<std::string, std::string>{{"vip", "3"}});
    auto custom = AskFromKit(delegate, "getCustomInfo");
    ASSERT_TRUE(android::ObjectOf(custom));
    EXPECT_EQ(android::ObjectOf(custom)->Call("get", {std::string("vip")}),
              android::JavaValue(std::string("3")));
}

// Run under the thread checker too: the kit asks while the main thread sets.
TEST_F(KivoDelegateTest, KitThreadsReadTheFieldsWhileTheMainThreadSetsThem) {
    auto bridge = KivoSDK::shareInstance();
    bridge->setCharID(1);
    auto proxy = bridge->getGameDelegate()->Proxy();
    std::atomic<bool> stop{false};
    std::atomic<int> answers{0};
    std::thread kit([&] {
        while (!stop.load()) {
            // Index 0 is the empty alternative of the value, so only answers that carry something
            // are counted.
            for (const char* method : {"getCharacter", "getServerInfo", "getCustomInfo"})
                if (proxy->Invoke({method, {}, {}}).index() != 0) ++answers;
        }
    });
    // The writes must overlap the reads: on a loaded machine all 200 can end
    // before the kit thread first runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (answers.load() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    for (int i = 0; i < 200; ++i) {
        bridge->setCharID(i);
        bridge->setCharName("name" + std::to_string(i));
        bridge->setCharLevel(i);
        bridge->setServerID(i);
        bridge->setServerLineID(i);
        bridge->setCustomInfo(std::map<std::string, std::string>{{"k", std::to_string(i)}});
    }
    // The kit thread uses `stop`, `answers` and `proxy` by reference, so it must be stopped and
    // joined before they leave scope. Destroying a std::thread that is still joinable would also
    // end the whole process.
    stop = true;
    kit.join();
    EXPECT_GT(answers.load(), 0);
}

TEST_F(KivoDelegateTest, AnActivityResultFromAJavaThreadIsLoggedOnALaterFrame) {
    KivoSDK::shareInstance();
    activity->DeliverActivityResult(KivoSDK::PURCHASE_QUEST_CODE, KivoSDK::ACTIVITY_RESULT_OK,
                                    android::JavaRef{});
    activity->DeliverNewIntent(android::JavaRef{});
    // Both deliveries must have reached the queue before it is counted: one entry for the result,
    // one for the intent. Nothing is logged yet, because logging happens when a frame runs the
    // entry.
    ASSERT_TRUE(android::JavaThreads::WaitIdle());
    EXPECT_FALSE(logs.Contains("onActivityResult"));
    EXPECT_EQ(KivoSDK::QueuedCount(), 2u);
    driver->PumpFrames(1);
    // The colon after requestCode is the full-width character and the one after resultCode is
    // plain ASCII; the search text must match both exactly.
    EXPECT_TRUE(logs.Contains("onActivityResult:requestCode：53714 resultCode:-1"));
    driver->PumpFrames(1);
    EXPECT_EQ(KivoSDK::QueuedCount(), 0u);
}

TEST_F(KivoDelegateTest, TheActivityBridgeAnswersWithoutAnActivity) {
    EXPECT_EQ(FrameWork::ActivityBridge::currentActivity().object, activity);
    EXPECT_EQ(FrameWork::ActivityBridge::getApplication().object, activity->Application());
    EXPECT_TRUE(FrameWork::ActivityBridge::isGooglePlayServicesAvailable());
    activity->SetGooglePlayServicesAvailable(9);
    EXPECT_FALSE(FrameWork::ActivityBridge::isGooglePlayServicesAvailable());
    // From here on the current activity can't be found by its name, although the fixture still
    // holds the object. Each query then answers empty or false instead of failing, so this step
    // has to follow the checks that need the activity.
    android::JavaBridge::Unregister(android::JavaBridge::CurrentActivityName);
    EXPECT_FALSE(FrameWork::ActivityBridge::currentActivity());
    EXPECT_FALSE(FrameWork::ActivityBridge::getApplication());
    EXPECT_FALSE(FrameWork::ActivityBridge::isGooglePlayServicesAvailable());
    // No expectation follows: the test passes if null listeners are accepted without a throw or a
    // crash.
    FrameWork::ActivityBridge::setActivityListener(nullptr, nullptr);
}

}  // namespace
}  // namespace publishertest
