#include "ui/Localization.h"

#include "platform/host/Host.h"

namespace FrameWork {

void Localization::Reload() {
    if (auto* hostPtr = host::Host::CurrentOrNull()) hostPtr->Records().Add("localization", "Reload");
}

}  // namespace FrameWork
