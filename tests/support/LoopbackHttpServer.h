#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace httplib {
class Server;
}

namespace testsupport {

// Files of a test certificate authority and of a server certificate it
// signed for 127.0.0.1 and localhost, made with the openssl command.
struct TestCertificates {
    std::string caFile;
    std::string certFile;
    std::string keyFile;
    // Made once per process (a second, unrelated authority with `tag`).
    static const TestCertificates& Get(const std::string& tag = "default");
};

// How one path answers. Unless `onlyFirst` is set, every request gets it;
// with `onlyFirst` = K only the first K requests of the path do and the
// rest are served plainly ("fail the first K requests").
struct HttpBehaviour {
    int onlyFirst = 0;
    // Answer this status with an empty body.
    int status = 0;
    // 302 to this URL.
    std::string redirectTo;
    // Answer a ranged request with 200 and the whole body.
    bool ignoreRange = false;
    // Answer a ranged request with 206 whose Content-Range names other bytes.
    bool wrongRange = false;
    // Answer a ranged request with 416.
    bool rangeNotSatisfiable = false;
    // Chunked, without Content-Length.
    bool noContentLength = false;
    // Declare this many bytes more than are sent, then close.
    int64_t declareExtra = 0;
    // Flip every byte of the body, keeping its length.
    bool corrupt = false;
    // Close the connection after this many body bytes (-1: never).
    int64_t closeAfter = -1;
    // Wait before the status and headers.
    int headerDelayMs = 0;
    // Send the body in pieces of this size, waiting between them.
    int trickleBytes = 0;
    int trickleDelayMs = 0;
    // After this many body bytes, wait `stallMs` (-1: never).
    int64_t stallAfter = -1;
    int stallMs = 0;
};

struct HttpRequestRecord {
    std::string method;
    std::string path;
    // Lower-case names.
    std::map<std::string, std::string> headers;
    std::string Header(const std::string& lowerName) const {
        auto it = headers.find(lowerName);
        return it == headers.end() ? std::string() : it->second;
    }
};

// One part of a posted form: a text field, or a file part of a multipart form.
struct HttpFormPart {
    std::string name;
    std::string value;
    bool file = false;
    std::string fileName;
    std::string contentType;
};

// A POST as the server parsed it, parts in the order they arrived.
struct HttpPostRecord {
    std::string path;
    // The request's Content-Type without its parameters.
    std::string contentType;
    std::vector<HttpFormPart> parts;

    std::vector<std::string> Names() const;
    // The first part of that name; null when there is none.
    const HttpFormPart* Find(const std::string& name) const;
    // The first part's value; empty when there is none.
    std::string Field(const std::string& name) const;
};

// How a POST path answers: a status and body after a delay, or what
// `answer` makes of the request (a server that checks a signature).
struct HttpPostRoute {
    int status = 200;
    std::string body;
    int delayMs = 0;
    std::function<std::string(const HttpPostRecord&)> answer;
};

// An HTTP or HTTPS server on 127.0.0.1 (a free port) for tests: serves
// bodies by path, honours "Range: bytes=a-b" (and "a-") with 206 and
// Content-Range, and misbehaves per path as told. Keeps a log of requests
// and the peak of responses in flight at once.
class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    // HTTPS with the given certificate.
    explicit LoopbackHttpServer(const TestCertificates& certificates);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    void Serve(const std::string& path, std::string body, HttpBehaviour behaviour = {});
    void Serve(const std::string& path, std::shared_ptr<const std::string> body,
               HttpBehaviour behaviour = {});
    void SetBehaviour(const std::string& path, HttpBehaviour behaviour);
    // POSTs of `path` get this answer; other POST paths get 404. Every POST
    // is logged with the other requests (so counted per path) and in Posts().
    void ServePost(const std::string& path, HttpPostRoute route);
    std::vector<HttpPostRecord> Posts() const;

    int Port() const { return m_port; }
    // "http(s)://127.0.0.1:<port>" + path.
    std::string Url(const std::string& path) const;
    std::string BaseUrl() const;

    std::vector<HttpRequestRecord> Requests() const;
    size_t RequestCount(const std::string& path) const;
    int PeakInFlight() const;
    void ClearLog();
    // Ends stalls and delays at once and stops serving.
    void Stop();

    // Bytes that look random, the same for the same seed.
    static std::string RandomBody(size_t size, uint32_t seed);
    static std::string Md5Hex(std::string_view bytes);

    struct Impl;

private:
    void Start(std::unique_ptr<httplib::Server> server);

    std::unique_ptr<Impl> m_impl;
    int m_port = 0;
    bool m_https = false;
};

}  // namespace testsupport
