/*
 * Turns an exception caught from a callback into one line of text for the framework log and, when
 * a host exists, for the host log too.
 */
#include "content/ResCallbackGuard.h"

#include <string>

#include "framework/LMDebuger.h"
#include "platform/host/Host.h"

namespace FrameWork {

void ResCallbackGuard::Report(std::string_view what, const std::exception_ptr& error) noexcept {
    try {
        std::string reason = "unknown exception";
        try {
            // An exception_ptr can only be inspected by rethrowing it; a null one, or a type
            // outside std::exception, keeps the default reason.
            if (error) std::rethrow_exception(error);
        } catch (const std::exception& e) {
            reason = e.what();
        } catch (...) {
        }
        std::string text = "Failed to run the load callback of '" + std::string(what) + "': " + reason + ".";
        LMDebuger::LogError(text, LoggeTag::FRAMEWORK);
        if (auto* current = host::Host::CurrentOrNull()) current->Log(host::LogType::Exception, text);
    } catch (...) {
        // Reporting must never take the loop down with it.
    }
}

}  // namespace FrameWork
