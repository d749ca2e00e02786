#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/AsyncOperation.h"

namespace host {

// What a certificate check of a web request sees of the server.
struct CertificateInfo {
    // The host name the request asked for.
    std::string host;
    // The server's own certificate, PEM encoded.
    std::string pem;
    // The platform's standard validation passed: a trusted chain, within its
    // validity period, issued for `host`. The host always verifies, so a
    // check is only consulted for servers that passed; the flag lets a check
    // say so explicitly.
    bool chainVerified = false;
};

// An extra gate on the server certificate of an HTTPS request. It runs on
// the requests' I/O thread, once per connection, after the platform's own
// validation; it must not touch game state. Answering false ends the
// request with a connection error.
class CertificateHandler {
public:
    virtual ~CertificateHandler() = default;
    virtual bool ValidateCertificate(const CertificateInfo& certificate) = 0;
};

// The body of a POST: text fields and, for a multipart form, file parts,
// sent in the order they were added.
struct WebForm {
    struct Part {
        std::string name;
        // The text, or a file part's bytes.
        std::string value;
        bool file = false;
        std::string fileName;
        std::string contentType;
    };
    // URL-encoded unless it is multipart.
    bool multipart = false;
    std::vector<Part> parts;

    void AddField(std::string name, std::string value) {
        parts.push_back({std::move(name), std::move(value), false, {}, {}});
    }
    // Makes the form multipart.
    void AddFile(std::string name, std::string fileName, std::string contentType, std::string bytes) {
        multipart = true;
        parts.push_back(
            {std::move(name), std::move(bytes), true, std::move(fileName), std::move(contentType)});
    }
};

// An HTTP GET over libcurl, into memory or streamed to a file, or a form
// POST whose answer is kept in memory. The I/O runs
// on one shared thread; what callers see (done, result, bytes, progress)
// changes only where the host advances its pending operations, once per
// frame before the per-frame notices, so a request sent in a frame is
// never done before the next one. Every request is recorded on the host as
// ("webrequest", "GET", url) or ("webrequest", "POST", url); a form body is
// neither recorded nor logged, since it carries tokens and signatures.
class WebRequest : public AsyncOperation {
public:
    enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

    // An unusable URL (not HTTP or HTTPS) raises std::invalid_argument.
    static std::shared_ptr<WebRequest> Get(std::string url);
    // The same for a POST of `form`.
    static std::shared_ptr<WebRequest> Post(std::string url, WebForm form);
    ~WebRequest() override;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Before sending: stream the body to this file (created or truncated
    // when sent) instead of keeping it in memory.
    void SetDownloadFile(std::string path);
    void SetCertificateHandler(std::shared_ptr<CertificateHandler> handler);
    // Before sending: keep an MD5 of the body as it arrives (on the I/O
    // thread), so a caller need not read a large file back on the main
    // thread to check it.
    void SetDigestBody(bool digest);
    // Seconds for the whole request; 0 means none.
    void SetTimeout(int seconds);
    int Timeout() const { return m_timeout; }
    const std::string& Url() const { return m_url; }
    const std::string& DownloadFile() const { return m_file; }
    // "GET" or "POST".
    const char* Method() const { return m_post ? "POST" : "GET"; }

    // Starts the transfer on the current host; once only. Answers this
    // request, which routines may wait on.
    std::shared_ptr<AsyncOperation> SendWebRequest();

    Result GetResult() const { return m_result; }
    // Empty unless the request failed.
    const std::string& Error() const { return m_error; }
    long ResponseCode() const { return m_responseCode; }
    uint64_t DownloadedBytes() const { return m_downloaded; }
    // 0 to 1 by the declared length (0 while it is unknown), 1 when done.
    float DownloadProgress() const;
    // The body of an in-memory request, once done.
    const std::string& Data() const { return m_data; }
    // The same body moved out, so that a large one is not copied on the
    // main thread; Data() is empty afterwards.
    std::string TakeData() {
        std::string body;
        body.swap(m_data);
        return body;
    }
    // With SetDigestBody, once done with success: the body's MD5 as 32
    // lower-case hex digits; empty otherwise.
    const std::string& BodyMd5() const { return m_bodyMd5; }

    // Stops the transfer (waiting until the I/O thread let it go) and
    // releases it; the figures keep what they showed last.
    void Dispose();
    bool Disposed() const { return m_disposed; }

    bool Advance() override;

    // Extra certificate authorities (a PEM file) trusted in place of the
    // system's; empty for the system's. Read when a request is sent.
    static void SetCaCertificateFile(std::string path);
    static std::string CaCertificateFile();

    struct Transfer;

private:
    explicit WebRequest(std::string url);

    std::string m_url;
    std::string m_file;
    bool m_post = false;
    WebForm m_form;
    std::shared_ptr<CertificateHandler> m_handler;
    int m_timeout = 0;
    bool m_digest = false;
    bool m_sent = false;
    bool m_disposed = false;
    Result m_result = Result::InProgress;
    std::string m_error;
    long m_responseCode = 0;
    uint64_t m_downloaded = 0;
    int64_t m_declared = -1;
    std::string m_data;
    std::string m_bodyMd5;
    std::shared_ptr<Transfer> m_transfer;
};

}  // namespace host
