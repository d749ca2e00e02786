// The post-processing switch as the host sees it.
#include <gtest/gtest.h>

#include "platform/postfx/PostProcessLayer.h"
#include "support/HostDriver.h"

namespace {

TEST(PostProcessLayerTest, EachChangeOfTheSwitchIsRecordedOnce) {
    testsupport::HostDriver driver("postfx");
    auto& records = driver.Host().Records();
    auto camera = driver.Host().CreateObject("Camera");
    auto layer = camera->AddComponent<postfx::PostProcessLayer>();
    EXPECT_EQ(records.Count("postfx", "enabled"), 1u) << "a new component starts enabled";

    layer->SetEnabled(false);
    layer->SetEnabled(false);
    EXPECT_EQ(records.Count("postfx", "disabled"), 1u);
    layer->SetEnabled(true);
    EXPECT_EQ(records.Count("postfx", "enabled"), 2u);

    // The object going inactive takes the layer with it.
    camera->SetActive(false);
    EXPECT_EQ(records.Count("postfx", "disabled"), 2u);
    camera->SetActive(true);
    EXPECT_EQ(records.Count("postfx", "enabled"), 3u);
}

}  // namespace
