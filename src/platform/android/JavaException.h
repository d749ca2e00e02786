#pragma once
#include <stdexcept>
#include <string>

namespace android {

// A Java-side failure seen by native code (no such method, wrong argument).
class JavaException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace android
