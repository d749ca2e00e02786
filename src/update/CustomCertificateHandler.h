#pragma once
#include "platform/host/WebRequest.h"

namespace FrameWork {

// The certificate check of the system's web requests: the server passes
// only with the platform's standard validation (trusted chain, validity
// period, host name). Stateless, so one may serve many requests.
class CustomCertificateHandler : public host::CertificateHandler {
public:
    bool ValidateCertificate(const host::CertificateInfo& certificate) override;
};

}  // namespace FrameWork
