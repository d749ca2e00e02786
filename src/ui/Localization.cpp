/*
 * Notes the request when a host exists, then has the toolkit reload its texts either way.
 */
#include "ui/Localization.h"

#include "platform/host/Host.h"
#include "platform/uikit/Localization.h"

namespace FrameWork {

void Localization::Reload() {
    if (auto* hostPtr = host::Host::CurrentOrNull()) hostPtr->Records().Add("localization", "Reload");
    uikit::Localization::Reload();
}

}  // namespace FrameWork
