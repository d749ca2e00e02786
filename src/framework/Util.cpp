#include "framework/Util.h"

#include "framework/CrashReporter.h"
#include "platform/host/Host.h"
#include "publisher/KivoAdvertisementSDK.h"

namespace FrameWork {

void Util::LogFirebaseException(const std::string& text) {
    if (!host::Host::CurrentOrNull()) return;  // no analytics component without a host
    auto sdk = KivoAdvertisementSDK::shareInstance();
    if (sdk && sdk->fireBaseInitOk) CrashReporter::LogException(text);
}

void Util::ReportUMengError(const std::string& errorString) {
    if (auto* hostPtr = host::Host::CurrentOrNull())
        hostPtr->Records().Add("report", "ReportUMengError", errorString);
}

}  // namespace FrameWork
