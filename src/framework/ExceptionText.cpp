#include "framework/ExceptionText.h"

#include <exception>

namespace FrameWork {

std::string CurrentExceptionText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace FrameWork
