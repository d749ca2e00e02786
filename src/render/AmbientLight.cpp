#include "render/AmbientLight.h"

#include <fmt/format.h>

#include "platform/host/Host.h"

namespace FrameWork {

void AmbientLight::SetIntensity(float intensity) {
    s_intensity = intensity;
    if (auto* hostPtr = host::Host::CurrentOrNull())
        hostPtr->Records().Add("render", "ambientIntensity", fmt::format("{}", intensity));
}

}  // namespace FrameWork
