#pragma once
#include <stdexcept>
#include <string>

namespace FrameWork {

// Use of a table object that has no data behind it: a table that never
// loaded or was disposed, a disposed row, a missing dictionary table, a
// manager that has exited. Callers rely on getting an error here (a missing
// table fails the window table load and the story build), so it is raised
// rather than answered with an empty result; scripts see it as a Lua error.
class NullObjectError : public std::runtime_error {
public:
    explicit NullObjectError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace FrameWork
