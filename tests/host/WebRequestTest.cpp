/*
 * Sends real HTTP and HTTPS requests to a loopback server and checks what a request shows while it
 * runs and how it ends. A test sets up routes, some made to be slow, cut off or stalled, then
 * creates a request, configures it, sends it and pumps the host until it is done. Results, byte
 * counts and bodies reach the request only when the host advances, so a wait without pumping would
 * not end. The certificate file is a process-wide setting, restored by a guard. The form tests
 * also read back what the server received.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/host/Host.h"
#include "platform/host/WebRequest.h"
#include "support/HostDriver.h"
#include "support/LoopbackHttpServer.h"

namespace {

using host::WebRequest;
using Result = WebRequest::Result;
using testsupport::HttpBehaviour;
using testsupport::LoopbackHttpServer;

// Steps the host (1 ms apart) until the request is done; false after `seconds`.
bool PumpUntilDone(testsupport::HostDriver& d, const WebRequest& request, double seconds = 20) {
    // A steady clock keeps the limit right even if the system time is changed. Callers must check
    // the result, since false means the request is still running.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!request.IsDone()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        d.PumpFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Reads in binary so that no byte is altered; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Restores the CA setting whatever a test did.
struct CaGuard {
    // An empty path drops the test authority. Being a destructor, it also runs when an ASSERT
    // leaves the test early.
    ~CaGuard() { WebRequest::SetCaCertificateFile(""); }
};

// Gives a fixed answer and notes what it was shown. hostName is a plain string beside atomic
// members, so read it only after the request is done.
struct CountingCheck : host::CertificateHandler {
    explicit CountingCheck(bool answer) : answer(answer) {}
    bool ValidateCertificate(const host::CertificateInfo& certificate) override {
        ++calls;
        sawVerified = certificate.chainVerified;
        sawPem = certificate.pem.find("BEGIN CERTIFICATE") != std::string::npos;
        hostName = certificate.host;
        return answer;
    }
    bool answer;
    std::atomic<int> calls{0};
    std::atomic<bool> sawVerified{false};
    std::atomic<bool> sawPem{false};
    std::string hostName;
};

TEST(WebRequestTest, BodyIntoMemoryOrFileArrivesOnlyAtTheFramesFixedPoint) {
    testsupport::HostDriver d("webrequest");
    LoopbackHttpServer server;
    const std::string body = LoopbackHttpServer::RandomBody(300000, 7);
    server.Serve("/a.bin", body);
    const std::string target = testsupport::MakeTempDir("webrequest") + "/a.bin";

    // The digest is asked for only in the file round, so the memory round shows that it stays
    // empty otherwise.
    for (bool toFile : {false, true}) {
        SCOPED_TRACE(toFile ? "file" : "memory");
        auto request = WebRequest::Get(server.Url("/a.bin"));
        if (toFile) request->SetDownloadFile(target);
        request->SetDigestBody(toFile);
        request->SendWebRequest();
        // However long the I/O takes, the request shows nothing until the
        // host advances it.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(request->IsDone());
        EXPECT_EQ(request->DownloadedBytes(), 0u);
        EXPECT_EQ(request->GetResult(), Result::InProgress);
        ASSERT_TRUE(PumpUntilDone(d, *request));
        EXPECT_EQ(request->GetResult(), Result::Success);
        EXPECT_EQ(request->ResponseCode(), 200);
        EXPECT_EQ(request->Error(), "");
        EXPECT_EQ(request->DownloadedBytes(), body.size());
        EXPECT_FLOAT_EQ(request->DownloadProgress(), 1.0f);
        // The digest only when asked for, of exactly the bytes written.
        EXPECT_EQ(request->BodyMd5(), toFile ? LoopbackHttpServer::Md5Hex(body) : "");
        if (toFile) {
            // A body sent to a file is not also kept in memory.
            EXPECT_EQ(request->Data(), "");
            EXPECT_EQ(ReadFile(target), body);
        } else {
            EXPECT_EQ(request->Data(), body);
        }
    }
    // One record for each of the two rounds.
    EXPECT_EQ(d.Host().Records().Count("webrequest", "GET"), 2u);
}

TEST(WebRequestTest, FailuresEndInTheirResultKinds) {
    testsupport::HostDriver d("webrequest");
    LoopbackHttpServer server;
    server.Serve("/missing", "not here", HttpBehaviour{.status = 404});
    server.Serve("/slow", "late", HttpBehaviour{.headerDelayMs = 4000});
    // The server breaks off after 1000 of 100000 bytes, when the status line has already been
    // sent.
    server.Serve("/cut", std::string(100000, 'x'), HttpBehaviour{.closeAfter = 1000});
    server.Serve("/ok", "fine");
    // The parent folders do not exist, so the file cannot be created.
    const std::string noFolder = testsupport::MakeTempDir("webrequest") + "/no/such/folder/f.bin";
    // A port nobody listens on: a server started and stopped.
    std::string refused;
    {
        // The inner scope destroys the server before the address is used, which frees its port.
        LoopbackHttpServer gone;
        refused = gone.Url("/x");
    }

    struct Case {
        std::string name;
        std::string url;
        int timeout;
        std::string file;
        Result result;
        long code;
        std::string errorPart;
    };
    // The code tells how far a request came: a cut-off body still has its 200, while a refused or
    // timed-out one never saw a status and has 0. The timeout case allows 1 second against headers
    // held back for 4. An empty errorPart is found in any text, so there only a non-empty error is
    // required.
    const Case cases[] = {
        {"404", server.Url("/missing"), 0, "", Result::ProtocolError, 404, "404"},
        {"refused", refused, 0, "", Result::ConnectionError, 0, ""},
        {"timeout", server.Url("/slow"), 1, "", Result::ConnectionError, 0, "timeout"},
        {"cut short", server.Url("/cut"), 0, "", Result::ConnectionError, 200, ""},
        {"unwritable file", server.Url("/ok"), 0, noFolder, Result::DataProcessingError, 0, noFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = WebRequest::Get(c.url);
        // Zero sets no limit, and most cases use it so that their own failure comes first.
        request->SetTimeout(c.timeout);
        if (!c.file.empty()) request->SetDownloadFile(c.file);
        request->SendWebRequest();
        ASSERT_TRUE(PumpUntilDone(d, *request));
        EXPECT_EQ(request->GetResult(), c.result);
        EXPECT_EQ(request->ResponseCode(), c.code);
        EXPECT_NE(request->Error(), "");
        EXPECT_NE(request->Error().find(c.errorPart), std::string::npos) << request->Error();
    }
    // Addresses are checked when the request is created, so these throw before anything is sent.
    EXPECT_THROW(WebRequest::Get("ftp://127.0.0.1/x"), std::invalid_argument);
    EXPECT_THROW(WebRequest::Get("not a url"), std::invalid_argument);
}

TEST(WebRequestTest, ATimeOutOfZeroWaitsForASlowServer) {
    testsupport::HostDriver d("webrequest");
    LoopbackHttpServer server;
    // If zero were taken as a limit of no time, this delay would make the request fail.
    server.Serve("/slow", "late", HttpBehaviour{.headerDelayMs = 1500});
    auto request = WebRequest::Get(server.Url("/slow"));
    request->SetTimeout(0);
    request->SendWebRequest();
    ASSERT_TRUE(PumpUntilDone(d, *request));
    EXPECT_EQ(request->GetResult(), Result::Success);
    EXPECT_EQ(request->Data(), "late");
}

TEST(WebRequestTest, ProgressGrowsFrameByFrameWithTheDeclaredLength) {
    testsupport::HostDriver d("webrequest");
    LoopbackHttpServer server;
    // Ten pieces of 4000 bytes, 60 ms apart, take about half a second, which leaves the loop below
    // many chances to see an unfinished body.
    server.Serve("/trickle", std::string(40000, 'p'),
                 HttpBehaviour{.trickleBytes = 4000, .trickleDelayMs = 60});
    auto request = WebRequest::Get(server.Url("/trickle"));
    request->SendWebRequest();
    uint64_t last = 0;
    int partialSeen = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!request->IsDone() && std::chrono::steady_clock::now() < deadline) {
        d.PumpFrames(1);
        const uint64_t now = request->DownloadedBytes();
        // Several frames may pass between pieces, so an unchanged count is fine; only a drop is an
        // error.
        EXPECT_GE(now, last);
        // Start and end are left out, as only a partial body tests the ratio: 12000 of 40000 bytes
        // must give 0.3.
        if (!request->IsDone() && now > 0 && now < 40000) {
            ++partialSeen;
            EXPECT_NEAR(request->DownloadProgress(), static_cast<float>(now) / 40000.0f, 1e-4);
        }
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(request->IsDone());
    // Without this the test could pass even if the whole body arrived in one frame and no ratio
    // was ever compared.
    EXPECT_GT(partialSeen, 0);
    EXPECT_EQ(request->DownloadedBytes(), 40000u);
}

TEST(WebRequestTest, CertificatesAreVerifiedAndTheCheckIsAnExtraGate) {
    // Declared first and so destroyed last, after the server and the host are gone.
    CaGuard guard;
    testsupport::HostDriver d("webrequest");
    const auto& certificates = testsupport::TestCertificates::Get();
    LoopbackHttpServer server(certificates);
    server.Serve("/s", "secret");

    struct Case {
        std::string name;
        std::string ca;
        bool hasCheck;
        bool checkAnswer;
        Result result;
    };
    // The second case has a check that would accept, yet it must fail: a check can refuse what the
    // platform has verified but cannot admit what the platform refused. The last case is the
    // reverse, a valid chain that the check turns down.
    const Case cases[] = {
        {"unknown authority", "", false, true, Result::ConnectionError},
        {"other authority", testsupport::TestCertificates::Get("other").caFile, true, true,
         Result::ConnectionError},
        {"test authority", certificates.caFile, false, true, Result::Success},
        {"test authority, check accepts", certificates.caFile, true, true, Result::Success},
        {"test authority, check rejects", certificates.caFile, true, false, Result::ConnectionError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WebRequest::SetCaCertificateFile(c.ca);
        // A new check for each case starts its call count at zero. It is created even where it is
        // not installed, so the count can be read either way.
        auto check = std::make_shared<CountingCheck>(c.checkAnswer);
        auto request = WebRequest::Get(server.Url("/s"));
        if (c.hasCheck) request->SetCertificateHandler(check);
        request->SendWebRequest();
        ASSERT_TRUE(PumpUntilDone(d, *request));
        EXPECT_EQ(request->GetResult(), c.result) << request->Error();
        // No part of the body may show when the connection was refused.
        EXPECT_EQ(request->Data(), c.result == Result::Success ? "secret" : "");
        if (c.hasCheck && c.ca == certificates.caFile) {
            // Consulted once, after the platform's own validation passed.
            EXPECT_EQ(check->calls.load(), 1);
            EXPECT_TRUE(check->sawVerified.load());
            EXPECT_TRUE(check->sawPem.load());
            EXPECT_EQ(check->hostName, "127.0.0.1");
        } else {
            // A server the platform rejects never reaches the check.
            EXPECT_EQ(check->calls.load(), 0);
        }
    }
}

TEST(WebRequestTest, DisposeStopsARunningTransferAndIsIdempotent) {
    testsupport::HostDriver d("webrequest");
    LoopbackHttpServer server;
    // Sends 1000 of 50000 bytes and then holds the connection for 20 seconds.
    server.Serve("/stall", std::string(50000, 's'), HttpBehaviour{.stallAfter = 1000, .stallMs = 20000});
    auto request = WebRequest::Get(server.Url("/stall"));
    request->SendWebRequest();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits for the first bytes, so that Dispose meets a transfer in progress and not one still
    // connecting.
    while (request->DownloadedBytes() == 0 && std::chrono::steady_clock::now() < deadline) {
        d.PumpFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GT(request->DownloadedBytes(), 0u);
    const auto started = std::chrono::steady_clock::now();
    request->Dispose();
    request->Dispose();
    // The limit is half the server's stall, so a Dispose that waited for the transfer to end would
    // fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_TRUE(request->Disposed());
    EXPECT_NE(request->GetResult(), Result::Success);
    // The host must be able to go on stepping after a request it was advancing has been disposed.
    d.PumpFrames(3);
    EXPECT_THROW(request->SendWebRequest(), std::logic_error);
    // An unsent request may be disposed and dropped freely.
    WebRequest::Get(server.Url("/stall"))->Dispose();
    server.Stop();
}

}  // namespace

namespace {

using testsupport::HttpPostRoute;

// Sends `request` and pumps it to its end; the server's one new POST.
testsupport::HttpPostRecord PostAndRead(testsupport::HostDriver& d, LoopbackHttpServer& server,
                                        const std::shared_ptr<WebRequest>& request) {
    // Taken before sending, as the count afterwards must be exactly one higher.
    const size_t before = server.Posts().size();
    request->SendWebRequest();
    // EXPECT and not ASSERT, because ASSERT can only be used in functions that return nothing. For
    // the same reason an empty list is handled below, where back() would be undefined.
    EXPECT_TRUE(PumpUntilDone(d, *request));
    auto posts = server.Posts();
    EXPECT_EQ(posts.size(), before + 1);
    return posts.empty() ? testsupport::HttpPostRecord{} : posts.back();
}

}  // namespace

TEST(WebRequestTest, FormsArriveWithTheirFieldsAndFilesInOrder) {
    testsupport::HostDriver d("webrequest");
    LoopbackHttpServer server;
    server.ServePost("/form", HttpPostRoute{.body = R"({"ok":1})"});

    // URL-encoded: bytes the encoding must escape survive, order and
    // repeated or empty names included.
    host::WebForm plain;
    // Unescaped, the first value would break at & into two fields and its + would be read as a
    // space. The name z comes twice, which a map of fields would merge.
    for (auto [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"z", "a b&c=d+e%"}, {"a", "\xC3\xA9~*"}, {"z", ""}, {"token", "t0k/en?"}})
        plain.AddField(name, value);
    auto request = WebRequest::Post(server.Url("/form"), plain);
    auto post = PostAndRead(d, server, request);
    EXPECT_EQ(request->GetResult(), Result::Success);
    EXPECT_EQ(request->Data(), R"({"ok":1})");
    EXPECT_EQ(post.contentType, "application/x-www-form-urlencoded");
    // Stops the test on a wrong count, since the loop below indexes the received parts by the sent
    // ones.
    ASSERT_EQ(post.parts.size(), 4u);
    for (size_t i = 0; i < plain.parts.size(); ++i) {
        EXPECT_EQ(post.parts[i].name, plain.parts[i].name);
        EXPECT_EQ(post.parts[i].value, plain.parts[i].value);
        EXPECT_FALSE(post.parts[i].file);
    }

    // Multipart: a file part between text fields keeps its place, its name,
    // its type and every byte, NUL included.
    host::WebForm multi;
    // The NUL bytes are appended as a counted string, so any step that treats the body as a C
    // string would cut them off and fail the comparison.
    const std::string bytes = LoopbackHttpServer::RandomBody(70000, 3) + std::string(3, '\0');
    multi.AddField("v", "3");
    multi.AddFile("video", "photo.jpg", "application/octet-stream", bytes);
    multi.AddField("sign", "abc");
    post = PostAndRead(d, server, WebRequest::Post(server.Url("/form"), multi));
    EXPECT_EQ(post.contentType, "multipart/form-data");
    EXPECT_EQ(post.Names(), (std::vector<std::string>{"v", "video", "sign"}));
    const auto* file = post.Find("video");
    // The pointer is dereferenced below, so a missing part has to end the test here.
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->file);
    EXPECT_EQ(file->fileName, "photo.jpg");
    EXPECT_EQ(file->contentType, "application/octet-stream");
    EXPECT_EQ(file->value, bytes);
    EXPECT_EQ(post.Field("sign"), "abc");

    // An empty form is still a POST.
    post = PostAndRead(d, server, WebRequest::Post(server.Url("/form"), {}));
    EXPECT_TRUE(post.parts.empty());

    // Recorded by method and address only: no field value reaches the record.
    EXPECT_EQ(d.Host().Records().Count("webrequest", "POST"), 3u);
    EXPECT_EQ(d.Host().Records().Count("webrequest", "GET"), 0u);
    // The detail must equal the bare address, so anything added from a form would fail.
    for (const auto& record : d.Host().Records().OfKind("webrequest")) {
        EXPECT_EQ(record.detail, server.Url("/form"));
    }
    EXPECT_EQ(server.RequestCount("/form"), 3u);
}

TEST(WebRequestTest, APostEndsInTheRoutesStatusOrAFailure) {
    testsupport::HostDriver d("webrequest");
    LoopbackHttpServer server;
    server.ServePost("/broken", HttpPostRoute{.status = 500, .body = "oops"});
    server.ServePost("/slow", HttpPostRoute{.body = "late", .delayMs = 4000});
    // The answer is computed from the fields the server parsed, so "12" shows that both arrived
    // and could be told apart.
    server.ServePost("/echo", HttpPostRoute{.answer = [](const testsupport::HttpPostRecord& r) {
                         return r.Field("a") + r.Field("b");
                     }});
    host::WebForm form;
    form.AddField("a", "1");
    form.AddField("b", "2");

    auto broken = WebRequest::Post(server.Url("/broken"), form);
    PostAndRead(d, server, broken);
    EXPECT_EQ(broken->GetResult(), Result::ProtocolError);
    EXPECT_EQ(broken->ResponseCode(), 500);

    auto slow = WebRequest::Post(server.Url("/slow"), form);
    slow->SetTimeout(1);
    // The helper expects a new POST on the server although the client gives up after 1 second, so
    // the server has to note the request before its 4-second delay is over.
    PostAndRead(d, server, slow);
    EXPECT_EQ(slow->GetResult(), Result::ConnectionError);
    EXPECT_EQ(slow->Error(), "Request timeout");

    auto echo = WebRequest::Post(server.Url("/echo"), form);
    PostAndRead(d, server, echo);
    EXPECT_EQ(echo->Data(), "12");
    // TakeData hands the body over and leaves the request without it, so a second read finds an
    // empty string.
    EXPECT_EQ(echo->TakeData(), "12");
    EXPECT_EQ(echo->Data(), "");

    // A path with no route answers 404, and still counts as a hit.
    auto none = WebRequest::Post(server.Url("/none"), form);
    PostAndRead(d, server, none);
    EXPECT_EQ(none->ResponseCode(), 404);
    // The helper has also checked that the POST was recorded, although no route answered it.
    EXPECT_EQ(server.RequestCount("/none"), 1u);
    EXPECT_THROW(WebRequest::Post("ftp://127.0.0.1/x", form), std::invalid_argument);
}
