#pragma once
#include <stdexcept>
#include <string>

namespace FrameWork::HttpDownLoad {

// A failure of the transfer itself (connection, name lookup, protocol,
// certificate, time-out, abort): it fails one attempt, and the next attempt
// starts over.
class HttpTransferError : public std::runtime_error {
public:
    explicit HttpTransferError(const std::string& what, bool aborted = false)
        : std::runtime_error(what), m_aborted(aborted) {}
    // The transfer was aborted from outside (a cancelled handle).
    bool Aborted() const { return m_aborted; }

private:
    bool m_aborted;
};

}  // namespace FrameWork::HttpDownLoad
