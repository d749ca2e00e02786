#pragma once
#include <string>

namespace FrameWork {

// The text of the exception being handled; call only inside a catch block.
std::string CurrentExceptionText();

}  // namespace FrameWork
