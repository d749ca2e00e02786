/*
 * Covers two ways of having one instance per type. Singleton builds a plain object on first use
 * and must do so once even when many threads ask together. ComponentSingleton looks for a
 * component in the running host, creates one if there is none and logs what it found. It keeps its
 * answer for later calls, and a released type goes on answering null, so the component types are
 * not shared between tests.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "framework/ComponentSingleton.h"
#include "framework/Singleton.h"
#include "support/HostDriver.h"

namespace {

// Atomic because, if creation were not guarded, several constructors could run at once and a plain
// counter might miss some.
std::atomic<int> g_constructions{0};

class Counted : public FrameWork::Singleton<Counted> {
public:
    Counted() {
        ++g_constructions;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // widen the creation window
    }
};

TEST(Singleton, ConcurrentFirstUseMakesOneInstance) {
    std::vector<std::thread> threads;
    // Sized before the threads start, so each writes to its own element and the vector never
    // reallocates under them.
    std::vector<const Counted*> seen(16, nullptr);
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &Counted::Instance(); });
    // All threads must be finished before their results are read.
    for (auto& t : threads) t.join();
    EXPECT_EQ(g_constructions.load(), 1);
    // A set drops equal pointers, so a size of 1 means that all 16 threads saw the same object.
    EXPECT_EQ(std::set<const Counted*>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(&Counted::Instance(), seen.front());
}

// One component type per test: the instance is process-wide.
class PoolA : public FrameWork::ComponentSingleton<PoolA> {};
class PoolB : public FrameWork::ComponentSingleton<PoolB> {};
class PoolC : public FrameWork::ComponentSingleton<PoolC> {};
class PoolD : public FrameWork::ComponentSingleton<PoolD> {};

// Two components are already there, so the first call has to choose. It reports an error but still
// returns a usable instance.
TEST(ComponentSingleton, WithTwoComponentsKeepsTheFirstFoundAndLogsTheError) {
    testsupport::HostDriver driver("singleton-two");
    auto first = driver.Host().CreateObject("First")->AddComponent<PoolA>();
    auto second = driver.Host().CreateObject("Second")->AddComponent<PoolA>();
    EXPECT_EQ(PoolA::Instance(), first);
    ASSERT_FALSE(driver.Logs().empty());
    EXPECT_EQ(driver.Logs().back().text, "More than 1 !!");
    EXPECT_EQ(driver.Logs().back().type, host::LogType::Error);
    // Emptied so that the silence of the next call can be checked.
    driver.ClearLogs();
    EXPECT_EQ(PoolA::Instance(), first);  // kept: no second search
    EXPECT_TRUE(driver.Logs().empty());
}

// A single existing component is adopted, not duplicated. Exactly one entry is expected, a warning
// that names the object holding it.
TEST(ComponentSingleton, WithOneComponentTakesItAndWarns) {
    testsupport::HostDriver driver("singleton-one");
    auto only = driver.Host().CreateObject("Holder")->AddComponent<PoolB>();
    EXPECT_EQ(PoolB::Instance(), only);
    ASSERT_EQ(driver.Logs().size(), 1u);
    EXPECT_EQ(driver.Logs()[0].text, "Already Exist: Holder");
    EXPECT_EQ(driver.Logs()[0].type, host::LogType::Warning);
}

// With nothing to find, the call makes its own object, marked persistent. Its name is the bare
// type name, without the namespace.
TEST(ComponentSingleton, WithoutComponentMakesAPersistentObjectNamedAfterTheType) {
    testsupport::HostDriver driver("singleton-none");
    auto made = PoolC::Instance();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Object()->Name(), "PoolC");
    EXPECT_TRUE(made->Object()->IsPersistent());
    EXPECT_TRUE(driver.LogContains("Instance Name : PoolC"));
    EXPECT_TRUE(driver.LogContains("Add New Singleton PoolC in Game"));
    EXPECT_EQ(PoolC::Instance(), made);
}

// Release is final for the type: later calls neither search nor create, so another test using
// PoolD would get null.
TEST(ComponentSingleton, AfterReleaseAnswersNullWithTheWarningForGood) {
    testsupport::HostDriver driver("singleton-release");
    auto made = PoolD::Instance();
    ASSERT_TRUE(made);
    PoolD::ReleaseInstance();
    driver.ClearLogs();
    EXPECT_EQ(PoolD::Instance(), nullptr);
    ASSERT_EQ(driver.Logs().size(), 1u);
    EXPECT_EQ(driver.Logs()[0].type, host::LogType::Warning);
    // Unlike the object name, this text holds the qualified type name, so moving the class to
    // another namespace changes it.
    EXPECT_EQ(driver.Logs()[0].text,
              "[Singleton] Instance '(anonymous namespace)::PoolD' already destroyed on "
              "application quit. Won't create again - returning null.");
    EXPECT_FALSE(made->IsDestroyed());  // the component itself is left alone
    EXPECT_EQ(PoolD::Instance(), nullptr);
}

}  // namespace
