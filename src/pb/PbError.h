#pragma once
#include <stdexcept>
#include <string>

namespace pb {

// A failure inside a "pb" function; raised to the script as a Lua error once
// every native frame of the call is gone.
class PbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace pb
