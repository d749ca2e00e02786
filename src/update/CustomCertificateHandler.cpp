/*
 * Accepts a server only when its chain was verified and a certificate is present.
 */
#include "update/CustomCertificateHandler.h"

namespace FrameWork {

bool CustomCertificateHandler::ValidateCertificate(const host::CertificateInfo& certificate) {
    return certificate.chainVerified && !certificate.pem.empty();
}

}  // namespace FrameWork
