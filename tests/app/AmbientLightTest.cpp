/*
 * Checks that the ambient light keeps no intensity of its own: a value set through it reaches the
 * host's render settings and leaves a record, and a value set there directly is what it reads
 * back.
 */
#include <gtest/gtest.h>

#include "platform/graphics/RenderSettings.h"
#include "render/AmbientLight.h"
#include "support/HostDriver.h"

namespace apptest {
namespace {

TEST(AmbientLightTest, SetIntensityLandsInTheRenderSettingsAndIsStillRecorded) {
    testsupport::HostDriver d("ambient");
    FrameWork::AmbientLight::SetIntensity(0.5f);
    EXPECT_EQ(host::RenderSettings::AmbientIntensity(), 0.5f);
    EXPECT_EQ(FrameWork::AmbientLight::Intensity(), 0.5f);
    auto records = d.Host().Records().OfKind("render");
    ASSERT_FALSE(records.empty());
    // The last record is the one compared, so earlier render records do not matter.
    EXPECT_EQ(records.back().what, "ambientIntensity");
    EXPECT_EQ(records.back().detail, "0.5");
    // Whatever sets the render settings directly is what the light reads.
    host::RenderSettings::SetAmbientIntensity(0.25f);
    EXPECT_EQ(FrameWork::AmbientLight::Intensity(), 0.25f);
}

}  // namespace
}  // namespace apptest
