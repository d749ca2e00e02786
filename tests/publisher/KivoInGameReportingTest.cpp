// Complaints and scores against loopback report services that check the
// signature themselves: the fields and their order, the signing text, the
// transport (plain for complaints, HTTPS with the test authority for
// scores) and the replies each report hears.
#include <chrono>
#include <map>

#include "KivoWebFixture.h"
#include "platform/kits/KitCatalogue.h"
#include "platform/kits/KitFake.h"

namespace publishertest {
namespace {

using testsupport::HttpPostRecord;
using testsupport::HttpPostRoute;
using testsupport::LoopbackHttpServer;
using Reply = KivoInGameReporting::WebRequestReturn;

// The report service's own check, written apart from the client's: every
// field but "sign", sorted by key, as key=value with the value
// percent-encoded (RFC 3986 unreserved bytes kept), joined by "&".
std::string ServerSigningText(const HttpPostRecord& post) {
    // The map puts the keys in byte order, whatever order the fields were posted in; if a name
    // came twice, the later value would stay.
    std::map<std::string, std::string> sorted;
    for (const auto& part : post.parts)
        if (part.name != "sign") sorted[part.name] = part.value;
    std::string text;
    for (const auto& [key, value] : sorted) {
        // Only the first key goes without "&". The fields content="a b" and game_id="g" give
        // "content=a%20b&game_id=g", and an empty value still leaves its "key=" in the text.
        text += (text.empty() ? "" : "&") + key + "=";
        // The bytes are read as unsigned so that one above 0x7F formats as two digits, 0xC3 as
        // "%C3". A negative char would widen to eight hex digits and be cut off by the buffer.
        for (unsigned char c : value) {
            // The ranges are spelled out because isalnum depends on the locale and could let other
            // bytes through unescaped.
            const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                              c == '-' || c == '.' || c == '_' || c == '~';
            // Room for the percent sign, two hex digits and the terminating zero.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            text += keep ? std::string(1, static_cast<char>(c)) : std::string(escaped);
        }
    }
    return text;
}

// Each post is checked when it arrives, and the reply depends on the result: code 0 for a matching
// signature, code 41 for any other. Both are well-formed replies, so a test has to read the code
// to tell them apart.
HttpPostRoute VerifyingReports() {
    return HttpPostRoute{.answer = [](const HttpPostRecord& post) {
        const bool valid = post.Field("sign") == LoopbackHttpServer::Md5Hex(ServerSigningText(post));
        return std::string(valid ? R"({"error":{"code":0,"message":""}})"
                                 : R"({"error":{"code":41,"message":"bad sign"}})");
    }};
}

// Records what a report's callback hears. The callback holds a pointer to this object, so the
// object must stay where it is until the report has answered. `called` is separate from
// `successed` so that a failure can be told from an answer still to come.
struct ReportAnswer {
    bool called = false;
    bool successed = false;
    std::optional<Reply> reply;
    KivoInGameReporting::RequestCallback Callback() {
        return [this](bool ok, std::optional<Reply> r) {
            called = true;
            successed = ok;
            reply = std::move(r);
        };
    }
};

// Wall-clock milliseconds since the epoch, comparable with the timestamp a report posts; a steady
// clock would have no common origin with it.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Complaints go to the plain server and scores to the HTTPS one, and both start out with a route
// that verifies signatures. A test may replace a route or point a base address elsewhere before it
// sends.
class KivoInGameReportingTest : public KivoWebFixture {
protected:
    void SetUp() override {
        KivoWebFixture::SetUp();
        reporting = KivoInGameReporting::shareInstance();
        reports.ServePost("/complain/do", VerifyingReports());
        secureReports.ServePost("/score/do", VerifyingReports());
    }
    void TearDown() override {
        // The fixture lets go of its reference before the base class takes down what the reporting
        // object works with.
        reporting.reset();
        KivoWebFixture::TearDown();
    }
    // Starts a report with a recording callback and pumps until it has been called, whether it
    // succeeded or failed. The check is an EXPECT because an ASSERT can't be used in a function
    // that returns a value.
    ReportAnswer Run(const std::function<void(KivoInGameReporting::RequestCallback)>& call) {
        ReportAnswer answer;
        call(answer.Callback());
        EXPECT_TRUE(PumpUntil([&] { return answer.called; }));
        return answer;
    }
    // Makes the kit answer its next session query with a session for this ID. The access key is
    // filled in too, though the tests expect no field carrying it in a post.
    void SignedIn(const std::string& kivoid) {
        kits::SessionFields fields;
        fields.userId = kivoid;
        fields.accessKey = "access-secret";
        kits::KitFake::Script("com.qsk.sdk.account.QSKSessionManager", "currentSession",
                              kits::Answer::Value(kits::MakeSession(fields)));
    }

    std::shared_ptr<KivoInGameReporting> reporting;
};

TEST_F(KivoInGameReportingTest, UrlEncodingKeepsOnlyTheUnreservedBytes) {
    // Encoding goes byte by byte with upper-case hex digits: a space becomes %20 and not "+", and
    // the two bytes of é become %C3%A9. The last input gives its length of 6 because it starts
    // with a zero byte, which would otherwise end the text at once.
    const std::pair<std::string, std::string> cases[] = {
        {"a b&\xC3\xA9~+*", "a%20b%26%C3%A9~%2B%2A"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"", ""},
        {std::string("\0/?=%\xff", 6), "%00%2F%3F%3D%25%FF"},
    };
    for (const auto& [input, encoded] : cases)
        EXPECT_EQ(KivoInGameReporting::UrlEncode(input), encoded) << input;
    EXPECT_EQ(KivoInGameReporting::GetMd5Hash(std::string()), "d41d8cd98f00b204e9800998ecf8427e");
    // Missing text has no hash, while empty text has the well-known MD5 of no bytes.
    EXPECT_EQ(KivoInGameReporting::GetMd5Hash(std::nullopt), std::nullopt);
}

TEST_F(KivoInGameReportingTest, AComplaintPostsEveryFieldSignedOverTheSortedEntries) {
    struct Case {
        std::string name;
        std::string kivoid;
        int64_t character;
        std::optional<std::string> type;
        std::string content;
    };
    // The session stays once the kit has one: the case without comes first.
    const Case cases[] = {
        {"no session, no character", "", 0, "7", ""},
        {"signed in, character set", "kivo-42", 9007199254740993LL, std::nullopt,
         "rude words & more \xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.kivoid.empty()) SignedIn(c.kivoid);
        // The second case uses 9007199254740993, which is 2^53 + 1. A double can't hold it and
        // would round it to ...992, so the nickname check below also shows that the ID stays an
        // integer all the way.
        bridge->setCharID(c.character);
        // The times taken before and after the report enclose the moment it was stamped, so the
        // timestamp can be checked without knowing it exactly.
        const int64_t before = NowMs();
        auto answer = Run([&](auto callback) {
            // The overload without a type is expected to post type_id "1"; the other posts the
            // type it was given.
            if (c.type) {
                reporting->ReportComplain("kivo-9", "Nia Ø", c.content, *c.type, callback);
            } else {
                reporting->ReportComplain("kivo-9", "Nia Ø", c.content, callback);
            }
        });
        const int64_t after = NowMs();
        // The server's own check of the signature passed.
        ASSERT_TRUE(answer.successed);
        ASSERT_TRUE(answer.reply);
        // A reply that refuses the signature would still count as a successful call, so it is code
        // 0, not `successed`, that shows the signature matched.
        EXPECT_EQ(answer.reply->error.code, 0);
        EXPECT_EQ(answer.reply->error.message, "");

        const auto post = LastPost(reports);
        EXPECT_EQ(post.path, "/complain/do");
        EXPECT_EQ(post.contentType, "application/x-www-form-urlencoded");
        // The fields go out in sorted order with "sign" last, as it is computed from all the
        // others.
        EXPECT_EQ(post.Names(),
                  (std::vector<std::string>{"content", "game_id", "kivoid", "nickname", "target_kivoid",
                                            "target_nickname", "timestamp", "type_id", "sign"}));
        EXPECT_EQ(post.Field("content"), c.content);
        EXPECT_EQ(post.Field("game_id"), kGameId);
        EXPECT_EQ(post.Field("kivoid"), c.kivoid);
        // The nickname field carries the character ID as text, so without a character it is "0"
        // and not empty.
        EXPECT_EQ(post.Field("nickname"), std::to_string(c.character));
        EXPECT_EQ(post.Field("target_kivoid"), "kivo-9");
        EXPECT_EQ(post.Field("target_nickname"), "Nia Ø");
        EXPECT_EQ(post.Field("type_id"), c.type.value_or("1"));
        const int64_t stamp = std::stoll(post.Field("timestamp"));
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, after);
        const std::string signing = ServerSigningText(post);
        // An empty content must stay in the signed text as "content=". Searching backwards from
        // position 0 makes rfind a test for a prefix.
        if (c.content.empty()) {
            EXPECT_EQ(signing.rfind("content=&game_id=", 0), 0u) << signing;
        }
        EXPECT_EQ(post.Field("sign"), LoopbackHttpServer::Md5Hex(signing));
    }
    EXPECT_EQ(Host().Records().Count("webrequest", "POST"), 2u);
}

TEST_F(KivoInGameReportingTest, AScoreGoesOverHttpsWithItsStarBetweenKivoidAndTimestamp) {
    SignedIn("kivo-42");
    auto answer = Run([&](auto callback) { reporting->ReportScore("great game", 5, callback); });
    ASSERT_TRUE(answer.successed);
    EXPECT_EQ(answer.reply->error.code, 0);
    const auto post = LastPost(secureReports);
    EXPECT_EQ(post.path, "/score/do");
    EXPECT_EQ(post.Names(), (std::vector<std::string>{"content", "game_id", "kivoid", "star", "timestamp",
                                                      "type_id", "sign"}));
    // This time the signing text comes from the client's own function, fed with the fields as the
    // server received them, and its hash must equal the posted signature.
    std::map<std::string, std::string> fields;
    for (const auto& part : post.parts)
        if (part.name != "sign") fields[part.name] = part.value;
    const std::string signing = KivoInGameReporting::SigningText(fields);
    EXPECT_EQ(signing.rfind("content=great%20game&", 0), 0u) << signing;
    const size_t kivoid = signing.find("&kivoid=kivo-42&");
    const size_t star = signing.find("&star=5&");
    const size_t stamp = signing.find("&timestamp=");
    // The star has to be found before positions are compared: npos is the largest size_t, so a
    // missing star would let the first comparison pass.
    ASSERT_NE(star, std::string::npos);
    EXPECT_LT(kivoid, star);
    EXPECT_LT(star, stamp);
    EXPECT_EQ(post.Field("sign"), LoopbackHttpServer::Md5Hex(signing));

    auto typed = Run([&](auto callback) { reporting->ReportScore("", 1, "2", callback); });
    EXPECT_TRUE(typed.successed);
    EXPECT_EQ(LastPost(secureReports).Field("type_id"), "2");

    // A server whose certificate no trusted authority signed is refused.
    LoopbackHttpServer stranger(testsupport::TestCertificates::Get("stranger"));
    stranger.ServePost("/score/do", VerifyingReports());
    // The new address takes effect on the next report, with the same reporting object still in
    // use.
    Setting("reports.scoreBaseUrl", stranger.BaseUrl());
    auto refused = Run([&](auto callback) { reporting->ReportScore("x", 3, callback); });
    EXPECT_FALSE(refused.successed);
    EXPECT_FALSE(refused.reply);
    // The connection is refused before the form is sent, so the stranger never sees the report's
    // fields.
    EXPECT_TRUE(stranger.Posts().empty());
}

TEST_F(KivoInGameReportingTest, RepliesReachTheCallerOrFail) {
    struct Case {
        std::string name;
        HttpPostRoute route;
        bool successed;
        int32_t code;
        std::string message;
    };
    // `successed` means that a well-formed reply arrived, not that the report was accepted: code
    // 12 still succeeds and is passed on with its message. A 500 status fails even with a valid
    // body, and so does a body without an error object or with its code given as text.
    const Case cases[] = {
        {"accepted", {.body = R"({"error":{"code":0,"message":""}})"}, true, 0, ""},
        {"rejected", {.body = R"({"error":{"code":12,"message":"too often"}})"}, true, 12, "too often"},
        {"status 500", {.status = 500, .body = R"({"error":{"code":0,"message":""}})"}, false, 0, ""},
        {"not json", {.body = "Service Unavailable"}, false, 0, ""},
        {"no error object", {.body = R"({"code":0})"}, false, 0, ""},
        {"code not a number", {.body = R"({"error":{"code":"0"}})"}, false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reports.ServePost("/complain/do", c.route);
        // The log builds up over the cases, so a failure is checked as exactly one more line than
        // before.
        const size_t before = CountLogged("Send Error: ");
        auto answer = Run([&](auto callback) { reporting->ReportComplain("t", "n", "c", callback); });
        EXPECT_EQ(answer.successed, c.successed);
        EXPECT_EQ(answer.reply.has_value(), c.successed);
        if (answer.reply) {
            EXPECT_EQ(answer.reply->error.code, c.code);
            EXPECT_EQ(answer.reply->error.message, c.message);
        } else {
            EXPECT_EQ(CountLogged("Send Error: "), before + 1);
        }
    }
    // No address: failure at once, no request.
    Setting("reports.complaintBaseUrl", "");
    const size_t posts = reports.Posts().size();
    // The callback is still called when the address is empty, and the unchanged number of posts
    // shows that nothing was sent.
    auto none = Run([&](auto callback) { reporting->ReportComplain("t", "n", "c", callback); });
    EXPECT_FALSE(none.successed);
    EXPECT_EQ(reports.Posts().size(), posts);
}

TEST_F(KivoInGameReportingTest, TwoReportsInOneMillisecondAreBothSent) {
    ReportAnswer first, second;
    // Both reports start before any frame is pumped and have the same text. They may carry the
    // same timestamp, and then the same signature, yet neither may be dropped as a repeat of the
    // other.
    reporting->ReportComplain("a", "b", "same", first.Callback());
    reporting->ReportComplain("a", "b", "same", second.Callback());
    ASSERT_TRUE(PumpUntil([&] { return first.called && second.called; }));
    EXPECT_TRUE(first.successed && second.successed);
    EXPECT_EQ(reports.RequestCount("/complain/do"), 2u);
}

}  // namespace
}  // namespace publishertest
