/*
 * Reads and writes the ambient intensity through the host's render settings and keeps no copy
 * here.
 */
#include "render/AmbientLight.h"

#include <fmt/format.h>

#include "platform/graphics/RenderSettings.h"
#include "platform/host/Host.h"

namespace FrameWork {

float AmbientLight::Intensity() {
    return host::RenderSettings::AmbientIntensity();
}

void AmbientLight::SetIntensity(float intensity) {
    host::RenderSettings::SetAmbientIntensity(intensity);
    // Without a current host the setting still changes; only the record is skipped.
    if (auto* hostPtr = host::Host::CurrentOrNull())
        hostPtr->Records().Add("render", "ambientIntensity", fmt::format("{}", intensity));
}

}  // namespace FrameWork
