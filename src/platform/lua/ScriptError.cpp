/*
 * Builds the exception for a failed Lua call, with what() joining message and traceback by a
 * newline.
 */
#include "platform/lua/ScriptError.h"

namespace luab {

namespace {
std::string Join(const std::string& message, const std::string& traceback) {
    return traceback.empty() ? message : message + "\n" + traceback;
}
}  // namespace

ScriptError::ScriptError(std::string message, std::string traceback)
    : std::runtime_error(Join(message, traceback)),
      m_message(std::move(message)),
      m_traceback(std::move(traceback)) {}

ScriptError ScriptError::FromHandlerText(const std::string& text) {
    static const std::string kMarker = "\nstack traceback:";
    auto at = text.find(kMarker);
    if (at == std::string::npos) return ScriptError(text, {});
    // For "boom\nstack traceback:..." the marker is found at 4: the message is "boom", and at + 1
    // drops the newline before the traceback.
    return ScriptError(text.substr(0, at), text.substr(at + 1));
}

}  // namespace luab
