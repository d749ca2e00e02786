/*
 * Feeds raw header lines to a response head and checks the status, headers and length it reports,
 * then checks two free functions that compare a Content-Range value with expected bounds. No
 * network is involved. A fresh head goes through Read for isolated cases, while the redirect case
 * keeps feeding one head, since what it drops and keeps between responses is the point.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/HttpResponseHead.h"

namespace {

using FrameWork::HttpDownLoad::ContentRangeMatches;
using FrameWork::HttpDownLoad::ContentRangeStartsAt;
using FrameWork::HttpDownLoad::HttpResponseHead;

HttpResponseHead Read(const std::vector<std::string>& lines) {
    HttpResponseHead head;
    for (const auto& line : lines) head.Feed(line);
    return head;
}

TEST(HttpResponseHeadTest, StatusLinesAreReadAsThreeDigitCodesAndNothingLongerOverflows) {
    struct Case {
        const char* line;
        long status;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\n", 200},
        {"HTTP/2 206\r\n", 206},
        {"HTTP/1.1 99999999999999999999999 Huge\r\n", 0},
        {"HTTP/1.1 2000 Wide\r\n", 0},
        {"HTTP/1.1 OK\r\n", 0},
        {"HTTP/1.1\r\n", 0},
    };
    // A code that is not exactly three digits reads as 0, so 2000 is refused rather than cut to
    // 200.
    for (const auto& c : cases) EXPECT_EQ(Read({c.line, "\r\n"}).Status(), c.status) << c.line;
}

TEST(HttpResponseHeadTest, InterimAndFollowedResponsesGiveWayToTheFinalOne) {
    auto head = Read({"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 302 Found\r\n", "Location: /b\r\n",
                      "Content-Length: 9\r\n", "\r\n"});
    // The blank line ended the 302, but its Location means another response will follow.
    EXPECT_FALSE(head.Final());
    head.Feed("HTTP/1.1 206 Partial Content\r\n");
    head.Feed("content-RANGE:  bytes 10-19/100 \r\n");
    head.Feed("Content-Length: 10\r\n");
    head.Feed("\r\n");
    EXPECT_TRUE(head.Final());
    EXPECT_EQ(head.Status(), 206);
    EXPECT_EQ(head.Header("Content-Range"), "bytes 10-19/100");
    EXPECT_FALSE(head.Header("Location")) << "headers of a followed response are dropped";
    EXPECT_EQ(head.DeclaredLength(), 10);
    // A redirect without a target is itself the final answer.
    EXPECT_TRUE(Read({"HTTP/1.1 301 Moved\r\n", "\r\n"}).Final());
}

TEST(HttpResponseHeadTest, LengthsAndRangesAreTakenOnlyWhenWellFormed) {
    // -1 means no usable length. The 19-digit value would fit a signed 64-bit integer and is still
    // refused.
    for (const char* bad : {"", "-1", "12a", "1234567890123456789", " "})
        EXPECT_EQ(
            Read({"HTTP/1.1 200 OK\r\n", std::string("Content-Length: ") + bad + "\r\n"}).DeclaredLength(),
            -1)
            << bad;
    const std::optional<std::string> range = "bytes 100-199/1000";
    EXPECT_TRUE(ContentRangeMatches(range, 100, 199));
    // 19 is a prefix of 199, and 10 below a prefix of 100, so comparing text by prefix would fail
    // here.
    EXPECT_FALSE(ContentRangeMatches(range, 100, 19));
    EXPECT_FALSE(ContentRangeMatches(std::string("bytes 100-199/"), 100, 199));
    EXPECT_FALSE(ContentRangeMatches(std::nullopt, 0, 0));
    EXPECT_TRUE(ContentRangeStartsAt(range, 100));
    EXPECT_FALSE(ContentRangeStartsAt(range, 10));
    EXPECT_FALSE(ContentRangeStartsAt(std::string("bytes */1000"), 0));
}

}  // namespace
