// The low-memory notice over a real host.
#include <gtest/gtest.h>

#include <memory>

#include "framework/MemoryCollection.h"
#include "support/HostDriver.h"

namespace {

using FrameWork::MemoryCollection;

class MemoryCollectionTest : public ::testing::Test {
protected:
    // Init is not run here, so each test decides when, and how often, the manager subscribes.
    void SetUp() override { manager = driver.Host().CreateObject("App")->AddComponent<MemoryCollection>(); }
    host::RoutineHandle StartInit() { return manager->StartRoutine(manager->Init(), "Init"); }
    size_t Unloads() { return driver.Host().Records().Count("assets.unloadUnused"); }

    // Declared before the manager, so the host is destroyed after the fixture has released its
    // pointer.
    testsupport::HostDriver driver{"memory"};
    std::shared_ptr<MemoryCollection> manager;
};

TEST_F(MemoryCollectionTest, InitSubscribesAndEndsAfterOneFrame) {
    driver.Host().LowMemory();
    EXPECT_EQ(driver.Host().App().masterTextureLimit, 0) << "not subscribed before Init";

    auto init = StartInit();
    EXPECT_FALSE(init->Finished());
    driver.PumpFrames(1);
    EXPECT_TRUE(init->IsDone());

    driver.Host().LowMemory();
    EXPECT_EQ(driver.Host().App().masterTextureLimit, 1);
    EXPECT_EQ(Unloads(), 1u);
}

TEST_F(MemoryCollectionTest, OneSubscriptionHoweverOftenInitRuns) {
    StartInit();
    StartInit();
    driver.PumpFrames(2);
    driver.Host().LowMemory();
    // Two subscriptions would have unloaded twice for this one notice.
    EXPECT_EQ(Unloads(), 1u);
    // Set back to 0 so that the second notice has a visible effect; otherwise the 1 could be left
    // over from the first.
    driver.Host().App().masterTextureLimit = 0;
    driver.Host().LowMemory();
    EXPECT_EQ(driver.Host().App().masterTextureLimit, 1) << "every notice lowers it again";
    EXPECT_EQ(Unloads(), 2u);
}

TEST_F(MemoryCollectionTest, ANoticeAfterTheManagerIsGoneReachesNothing) {
    StartInit();
    driver.PumpFrames(1);
    driver.Host().DestroyImmediate(manager->Object());
    // The fixture's pointer would keep the manager alive after its object is destroyed, so it is
    // released as well before the notice is sent.
    manager.reset();
    driver.Host().LowMemory();
    EXPECT_EQ(driver.Host().App().masterTextureLimit, 0);
    EXPECT_EQ(Unloads(), 0u);
}

// The application installs the full clean-up; the notice then runs it in
// place of the asset-only unloading.
TEST_F(MemoryCollectionTest, AnInstalledClearMemoryRunsInPlaceOfTheAssetUnloading) {
    int clears = 0;
    manager->SetClearMemory([&] { ++clears; });
    StartInit();
    driver.PumpFrames(1);
    driver.Host().LowMemory();
    EXPECT_EQ(clears, 1);
    // The callback replaces only the unloading; the texture limit is still set to 1.
    EXPECT_EQ(Unloads(), 0u);
    EXPECT_EQ(driver.Host().App().masterTextureLimit, 1);
}

}  // namespace
