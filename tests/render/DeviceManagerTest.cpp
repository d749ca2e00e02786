// The device manager as the source of the quality level that the content
// caches read.
#include <gtest/gtest.h>

#include "framework/ApplicationQuality.h"
#include "platform/host/Preferences.h"
#include "render/DeviceManager.h"
#include "support/HostDriver.h"

namespace {

using FrameWork::ApplicationQuality;
using FrameWork::ApplicationQualitySource;
using FrameWork::DeviceManager;

TEST(DeviceManagerTest, TheManagerIsTheQualitySourceFromCreationUntilItGoes) {
    testsupport::HostDriver driver("device");
    EXPECT_EQ(ApplicationQualitySource::Current(), ApplicationQuality::UnKnow) << "no manager";

    driver.Host().Prefs().SetInt(DeviceManager::QulityKey, static_cast<int>(ApplicationQuality::High));
    auto first = driver.Host().CreateObject("Device")->AddComponent<DeviceManager>();
    EXPECT_EQ(ApplicationQualitySource::Current(), ApplicationQuality::High);

    // A newer manager takes over; the older one leaving does not unregister it.
    driver.Host().Prefs().SetInt(DeviceManager::QulityKey, 0);
    auto second = driver.Host().CreateObject("Device2")->AddComponent<DeviceManager>();
    EXPECT_EQ(ApplicationQualitySource::Current(), ApplicationQuality::Medium) << "the default level";
    driver.Host().DestroyImmediate(first->Object());
    first.reset();
    EXPECT_EQ(ApplicationQualitySource::Current(), ApplicationQuality::Medium);

    driver.Host().DestroyImmediate(second->Object());
    EXPECT_EQ(ApplicationQualitySource::Current(), ApplicationQuality::UnKnow)
        << "a destroyed manager is none";
}

}  // namespace
