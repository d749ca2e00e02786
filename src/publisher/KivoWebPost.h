#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/host/Routine.h"
#include "platform/host/WebRequest.h"

// The one form POST of the web services: sent through the host's web
// request, waited on frame by frame, released after. Neither the form nor
// the reply is logged; only the request's error is, after the caller's
// prefix.
class KivoWebPost {
public:
    // Seconds a request may take; 0 leaves the host's default (none).
    static inline int RequestTimeoutSeconds = 0;

    // `answer` gets the body on success, or nothing once errorPrefix + the
    // request's error has been logged (an unusable URL included).
    static host::Routine Send(std::string url, host::WebForm form, std::string errorPrefix,
                              std::function<void(std::optional<std::string> body)> answer);
    // The same set-up for a GET; null (logged) for an unusable URL.
    static std::shared_ptr<host::WebRequest> Get(const std::string& url, const std::string& errorPrefix);
};
