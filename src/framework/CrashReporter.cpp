/*
 * Adds each report to the current host's records, and drops it without a host.
 */
#include "framework/CrashReporter.h"

#include "platform/host/Host.h"

namespace FrameWork {

void CrashReporter::LogException(const std::string& message) {
    if (auto* hostPtr = host::Host::CurrentOrNull())
        hostPtr->Records().Add("crashreporter", "LogException", message);
}

}  // namespace FrameWork
