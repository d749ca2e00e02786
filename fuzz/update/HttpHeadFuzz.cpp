// The worker HTTP client's reading of a response head: status lines and
// header lines fed as libcurl delivers them (one line each, line end
// included), then the length, range and status checks the downloaders make.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "update/HttpResponseHead.h"

using FrameWork::HttpDownLoad::ContentRangeMatches;
using FrameWork::HttpDownLoad::ContentRangeStartsAt;
using FrameWork::HttpDownLoad::HttpResponseHead;

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    HttpResponseHead head;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end + 1;
        head.Feed(text.substr(start, end - start));
        start = end;
    }
    const long status = head.Status();
    Check(status >= 0 && status <= 999);
    const int64_t length = head.DeclaredLength();
    Check(length >= -1);
    const auto range = head.Header("Content-Range");
    // The range the answer names, read back the way a downloader asks it.
    if (range && range->rfind("bytes ", 0) == 0) {
        int64_t first = 0, last = 0;
        size_t i = 6;
        while (i < range->size() && (*range)[i] >= '0' && (*range)[i] <= '9' && first < (int64_t{1} << 40))
            first = first * 10 + ((*range)[i++] - '0');
        if (i < range->size() && (*range)[i] == '-') ++i;
        while (i < range->size() && (*range)[i] >= '0' && (*range)[i] <= '9' && last < (int64_t{1} << 40))
            last = last * 10 + ((*range)[i++] - '0');
        if (ContentRangeMatches(range, first, last)) Check(ContentRangeStartsAt(range, first));
    }
    (void)ContentRangeMatches(range, 0, length);
    (void)ContentRangeStartsAt(head.Header("content-range"), length);
    return 0;
}
