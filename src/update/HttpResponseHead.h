#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace FrameWork::HttpDownLoad {

// The status line and headers of an HTTP response, fed one received line at
// a time (as libcurl hands them over, line end included). Interim (1xx)
// responses and redirects that will be followed are replaced by the next
// status line; Final() tells when the final response's headers are complete.
class HttpResponseHead {
public:
    void Feed(std::string_view line);
    bool Final() const { return m_final; }
    // The body started, so whatever headers came are the final ones.
    void SetFinal() { m_final = true; }
    // The status code, or 0 when the status line carries none that is valid.
    long Status() const { return m_status; }
    // A header of the current response by its name (any case); none when absent.
    std::optional<std::string> Header(const std::string& name) const;
    // The declared Content-Length, or -1 when there is none (or it is not a
    // plain decimal number).
    int64_t DeclaredLength() const;

private:
    long m_status = 0;
    bool m_final = false;
    std::map<std::string, std::string> m_headers;
};

// Whether a Content-Range header ("bytes first-last/total") names exactly the
// range first..last.
bool ContentRangeMatches(const std::optional<std::string>& header, int64_t first, int64_t last);
// Whether a Content-Range header names a range that starts at `offset`.
bool ContentRangeStartsAt(const std::optional<std::string>& header, int64_t offset);

}  // namespace FrameWork::HttpDownLoad
