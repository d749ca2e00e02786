/*
 * Checks that the default Init of a manager finishes after one frame, and that ManagerInstance
 * drops its published pointer when that manager is destroyed, but not when another of the same
 * type is.
 */
#include <gtest/gtest.h>

#include "framework/BaseManager.h"
#include "framework/ManagerInstance.h"
#include "support/HostDriver.h"

namespace {

class Sample : public FrameWork::BaseManager, public FrameWork::ManagerInstance<Sample> {};

TEST(ManagerBase, DefaultInitTakesExactlyOneFrame) {
    testsupport::HostDriver driver("mgr-init");
    auto manager = driver.Host().CreateObject("App")->AddComponent<FrameWork::BaseManager>();
    auto task = manager->StartRoutine(manager->Init(), "Init");
    ASSERT_TRUE(task);
    EXPECT_FALSE(task->IsDone());
    driver.PumpFrames(1);
    EXPECT_TRUE(task->IsDone());
}

TEST(ManagerBase, PublishedInstanceIsForgottenWhenTheManagerGoesAway) {
    {
        testsupport::HostDriver driver("mgr-instance");
        auto object = driver.Host().CreateObject("App");
        auto manager = object->AddComponent<Sample>();
        Sample::SetInstance(manager.get());
        EXPECT_EQ(Sample::Instance(), manager.get());
        { Sample other; }  // another one going away leaves the published one
        EXPECT_EQ(Sample::Instance(), manager.get());
    }
    // The manager's owners and the host are gone by now, so a pointer still published here would
    // dangle.
    EXPECT_EQ(Sample::Instance(), nullptr);
}

}  // namespace
