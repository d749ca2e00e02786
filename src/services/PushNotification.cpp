/*
 * Adds one entry per clean-all request to the current host's records, and does nothing when no
 * host is current.
 */
#include "services/PushNotification.h"

#include "platform/host/Host.h"

namespace FrameWork {

void PushNotification::CleanAll() {
    if (auto* hostPtr = host::Host::CurrentOrNull()) hostPtr->Records().Add("notification", "CleanAll");
}

}  // namespace FrameWork
