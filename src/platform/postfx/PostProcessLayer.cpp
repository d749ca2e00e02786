#include "platform/postfx/PostProcessLayer.h"

#include "platform/host/Host.h"

namespace postfx {

void PostProcessLayer::OnEnable() {
    if (auto* hostPtr = host::Host::CurrentOrNull()) hostPtr->Records().Add("postfx", "enabled");
}

void PostProcessLayer::OnDisable() {
    if (auto* hostPtr = host::Host::CurrentOrNull()) hostPtr->Records().Add("postfx", "disabled");
}

}  // namespace postfx
