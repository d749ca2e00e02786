// The post-processing switch as the host sees it.
#include <gtest/gtest.h>

#include "platform/host/ComponentRegistry.h"
#include "platform/postfx/PostProcessLayer.h"
#include "support/HostDriver.h"

namespace {

// The counts are running totals for the whole test, so each expected number includes the earlier
// steps. Repeating SetEnabled(false) must add nothing, because only a real change of state is
// recorded.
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
    // The layer's own switch stayed on while the object was inactive, so reactivating the object
    // is enough to enable it again.
    EXPECT_EQ(records.Count("postfx", "enabled"), 3u);
}

TEST(PostProcessLayerTest, TheBloomRecordIsReadAndWrittenWhole) {
    testsupport::HostDriver driver("postfx-bloom");
    auto camera = driver.Host().CreateObject("Camera");
    auto layer = camera->AddComponent<postfx::PostProcessLayer>();
    EXPECT_FALSE(layer->Bloom().present) << "a stack without a bloom model";

    // This is a copy: editing it changes nothing in the layer until SetBloom hands the whole
    // record back.
    postfx::BloomSettings bloom = layer->Bloom();
    bloom.present = true;
    bloom.intensity = 1.73f;
    layer->SetBloom(bloom);
    bloom.intensity = 0.865f;
    layer->SetBloom(bloom);
    EXPECT_TRUE(layer->Bloom().present);
    EXPECT_TRUE(layer->Bloom().enabled);
    EXPECT_FLOAT_EQ(layer->Bloom().intensity, 0.865f);
    const auto records = driver.Host().Records().OfKind("postfx");
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records.back().what, "bloom");
    // The last entry belongs to the second write, with the intensity as text to six decimals.
    EXPECT_EQ(records.back().detail, "0.865000");

    // A scene's set-up gives the model; a clone keeps it.
    driver.Host().Registry().Register<postfx::PostProcessLayer>("PostProcessLayer");
    auto made = driver.Host().InstantiateTree(nlohmann::json::parse(
        R"({"name":"Cam","components":[{"type":"PostProcessLayer","bloom":{"enabled":false,"intensity":2.5}}]})"));
    auto clone = driver.Host().Instantiate(*made)->GetComponent<postfx::PostProcessLayer>();
    ASSERT_TRUE(clone);
    // The template has no such field; giving a bloom block is what makes the model present.
    EXPECT_TRUE(clone->Bloom().present);
    // False differs from the default seen above, so a clone built with fresh settings would fail
    // here.
    EXPECT_FALSE(clone->Bloom().enabled);
    EXPECT_FLOAT_EQ(clone->Bloom().intensity, 2.5f);
}

}  // namespace
