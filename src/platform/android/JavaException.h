#pragma once
#include <stdexcept>
#include <string>

namespace android {

// A Java-side failure seen by native code (no such method, wrong argument, an
// exception a Java method threw). The text reads "<class>: <message>".
class JavaException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    JavaException(std::string className, std::string message)
        : std::runtime_error(className + ": " + message),
          m_className(std::move(className)),
          m_message(std::move(message)) {}

    // Empty for an exception raised with a plain text.
    const std::string& ClassName() const { return m_className; }
    const std::string& Message() const { return m_message; }

private:
    std::string m_className;
    std::string m_message;
};

}  // namespace android
