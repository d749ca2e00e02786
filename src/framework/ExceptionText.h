#pragma once
#include <exception>
#include <string>

namespace FrameWork {

// Texts of exceptions for logs and reports. "unknown exception" for one that
// is not a std::exception.

// The message of the exception being handled; call only inside a catch block.
std::string CurrentExceptionText();
// The same led by the exception's type ("std::runtime_error: message"), as
// the content reports give it; call only inside a catch block.
std::string CurrentExceptionTypeAndText();
// The message of a stored exception.
std::string ExceptionText(const std::exception_ptr& error);

}  // namespace FrameWork
