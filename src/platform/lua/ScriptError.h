#pragma once
#include <stdexcept>
#include <string>

namespace luab {

// A Lua error raised inside a call the native side made. Carries the error
// message and the Lua traceback taken where the error was raised.
class ScriptError : public std::runtime_error {
public:
    ScriptError(std::string message, std::string traceback);
    // Splits a traceback handler's text ("msg\nstack traceback:\n...").
    static ScriptError FromHandlerText(const std::string& text);

    const std::string& Message() const { return m_message; }
    const std::string& Traceback() const { return m_traceback; }

private:
    std::string m_message;
    std::string m_traceback;
};

}  // namespace luab
