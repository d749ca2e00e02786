// The publisher kit's bridge objects and the analytics kit's start-up result.
#include <gtest/gtest.h>

#include "framework/CrashReporter.h"
#include "publisher/KivoAdvertisementSDK.h"
#include "publisher/KivoSDK.h"
#include "support/HostDriver.h"

namespace {

using FrameWork::CrashReporter;

class KivoSDKTest : public ::testing::Test {
protected:
    void TearDown() override { CrashReporter::SetReady(false); }
    testsupport::HostDriver driver{"kivo"};
};

TEST_F(KivoSDKTest, TheBridgeIsOnePersistentObjectParentingTheAnalyticsComponent) {
    auto bridge = KivoSDK::shareInstance();
    ASSERT_TRUE(bridge);
    EXPECT_EQ(bridge->Object()->Name(), "KivoSDK");
    EXPECT_TRUE(bridge->Object()->IsPersistent());
    EXPECT_EQ(KivoSDK::shareInstance(), bridge);

    auto ads = KivoAdvertisementSDK::shareInstance();
    EXPECT_EQ(ads->Object()->Name(), "Advertisement");
    EXPECT_EQ(ads->Object()->transform().Parent(), bridge->Object());
    EXPECT_EQ(KivoAdvertisementSDK::shareInstance(), ads);

    // A destroyed instance counts as none: the next call makes a new one.
    driver.Host().DestroyImmediate(ads->Object());
    auto again = KivoAdvertisementSDK::shareInstance();
    EXPECT_NE(again, ads);
    EXPECT_FALSE(again->IsDestroyed());
}

// The crash reporter's readiness follows the analytics kit: set by its
// start-up result, cleared when the kit goes.
TEST_F(KivoSDKTest, TheStartUpResultSwitchesTheCrashReporter) {
    auto ads = KivoAdvertisementSDK::shareInstance();
    EXPECT_FALSE(ads->fireBaseInitOk);
    EXPECT_FALSE(CrashReporter::IsReady());
    ads->FireBaseInited(true);
    EXPECT_TRUE(ads->fireBaseInitOk);
    EXPECT_TRUE(CrashReporter::IsReady());
    ads->FireBaseInited(false);
    EXPECT_FALSE(CrashReporter::IsReady());

    ads->FireBaseInited(true);
    driver.Host().DestroyImmediate(ads->Object());
    EXPECT_FALSE(CrashReporter::IsReady());
    EXPECT_FALSE(KivoAdvertisementSDK::shareInstance()->fireBaseInitOk);
}

}  // namespace
