#pragma once
#include <stdexcept>

namespace FrameWork::HttpDownLoad {

// The cancellation of a download handle, seen by a download or a list
// worker at one of its checks. It ends the download without a state report.
class OperationCanceledError : public std::runtime_error {
public:
    OperationCanceledError() : std::runtime_error("The operation was canceled.") {}
};

}  // namespace FrameWork::HttpDownLoad
