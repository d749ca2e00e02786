#include "platform/host/WebRequest.h"

#include <algorithm>
#include <cctype>
#include <array>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>

#include <curl/curl.h>
#include <openssl/evp.h>

#include "platform/host/Host.h"

namespace host {

// The shared part of a request. While the transfer runs only the I/O thread
// touches the handle, the file and the body; the figures the request shows
// are copied out under `mutex` at the frame's fixed point.
struct WebRequest::Transfer {
    CURL* easy = nullptr;
    // A multipart body; it belongs to `easy` and goes after it.
    curl_mime* mime = nullptr;
    curl_slist* headers = nullptr;
    std::string url;
    std::string hostName;
    bool https = false;
    std::shared_ptr<CertificateHandler> handler;
    std::FILE* file = nullptr;
    bool fileFailed = false;
    bool certificateChecked = false;
    bool certificateRejected = false;
    std::string body;
    // The body's running MD5 when asked for; the hex digits once finished.
    EVP_MD_CTX* digest = nullptr;
    std::string bodyMd5;
    std::array<char, CURL_ERROR_SIZE> errorBuffer{};

    ~Transfer() {
        // Only a set-up that failed leaves these; the I/O thread lets them go otherwise.
        if (easy) curl_easy_cleanup(easy);
        if (mime) curl_mime_free(mime);
        if (headers) curl_slist_free_all(headers);
        if (digest) EVP_MD_CTX_free(digest);
    }

    std::mutex mutex;
    uint64_t received = 0;
    int64_t declared = -1;
    bool finished = false;
    Result result = Result::InProgress;
    std::string error;
    long responseCode = 0;
};

namespace {

std::mutex g_caMutex;
std::string g_caFile;

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

template <class T>
void SetOpt(CURL* easy, CURLoption option, T value) {
    CURLcode code = curl_easy_setopt(easy, option, value);
    if (code != CURLE_OK)
        throw std::runtime_error(std::string("web request set-up: ") + curl_easy_strerror(code));
}

// The one I/O thread of all web requests, started with the first request.
class Engine {
public:
    static Engine& Instance() {
        static Engine engine;
        return engine;
    }

    void Add(std::shared_ptr<WebRequest::Transfer> transfer) {
        Post([this, transfer](CURLM* multi) {
            CURLMcode code = curl_multi_add_handle(multi, transfer->easy);
            if (code != CURLM_OK) {
                Finish(*transfer, Result::ConnectionError, curl_multi_strerror(code));
                return;
            }
            m_active[transfer->easy] = transfer;
        });
    }

    // Returns once the I/O thread no longer touches the transfer.
    void Remove(const std::shared_ptr<WebRequest::Transfer>& transfer) {
        std::mutex doneMutex;
        std::condition_variable doneSignal;
        bool done = false;
        Post([&, transfer](CURLM* multi) {
            auto it = m_active.find(transfer->easy);
            if (it != m_active.end()) {
                curl_multi_remove_handle(multi, transfer->easy);
                m_active.erase(it);
                Release(*transfer);
            }
            std::lock_guard lock(doneMutex);
            done = true;
            doneSignal.notify_all();
        });
        std::unique_lock lock(doneMutex);
        doneSignal.wait(lock, [&] { return done; });
    }

private:
    using Result = WebRequest::Result;

    Engine() {
        GlobalInit();
        m_multi = curl_multi_init();
        if (!m_multi) throw std::bad_alloc();
        m_thread = std::thread([this] { Loop(); });
    }

    ~Engine() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        curl_multi_wakeup(m_multi);
        m_thread.join();
        curl_multi_cleanup(m_multi);
    }

    void Post(std::function<void(CURLM*)> command) {
        {
            std::lock_guard lock(m_mutex);
            m_commands.push_back(std::move(command));
        }
        curl_multi_wakeup(m_multi);
    }

    void Loop() {
        for (;;) {
            std::deque<std::function<void(CURLM*)>> commands;
            bool stop = false;
            {
                std::lock_guard lock(m_mutex);
                commands.swap(m_commands);
                stop = m_stop;
            }
            for (auto& command : commands) command(m_multi);
            if (stop) break;
            int running = 0;
            curl_multi_perform(m_multi, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                auto it = m_active.find(message->easy_handle);
                if (it == m_active.end()) continue;
                auto transfer = it->second;
                m_active.erase(it);
                curl_multi_remove_handle(m_multi, transfer->easy);
                Complete(*transfer, message->data.result);
            }
            curl_multi_poll(m_multi, nullptr, 0, m_active.empty() ? 1000 : 100, nullptr);
        }
        for (auto& [easy, transfer] : m_active) {
            curl_multi_remove_handle(m_multi, easy);
            Release(*transfer);
        }
        m_active.clear();
    }

    static void Release(WebRequest::Transfer& t) {
        if (t.file) {
            if (std::fclose(t.file) != 0) t.fileFailed = true;
            t.file = nullptr;
        }
        if (t.easy) {
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
        }
        if (t.mime) {
            curl_mime_free(t.mime);
            t.mime = nullptr;
        }
        if (t.headers) {
            curl_slist_free_all(t.headers);
            t.headers = nullptr;
        }
    }

    static void Finish(WebRequest::Transfer& t, Result result, std::string error, long code = 0) {
        Release(t);
        std::lock_guard lock(t.mutex);
        t.result = result;
        t.error = std::move(error);
        t.responseCode = code;
        t.finished = true;
    }

    static void Complete(WebRequest::Transfer& t, CURLcode code) {
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        std::string detail = t.errorBuffer[0] ? std::string(t.errorBuffer.data()) : std::string();
        Release(t);
        if (t.certificateRejected) {
            Finish(t, Result::ConnectionError,
                   "The server certificate was rejected by the request's certificate check", status);
        } else if (t.fileFailed || code == CURLE_WRITE_ERROR) {
            Finish(t, Result::DataProcessingError,
                   "Could not write the response body to '" + t.url + "' target", status);
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            Finish(t, Result::ConnectionError, "Request timeout", status);
        } else if (code != CURLE_OK) {
            std::string text = curl_easy_strerror(code);
            if (!detail.empty() && detail != text) text += ": " + detail;
            Finish(t, Result::ConnectionError, text, status);
        } else if (status >= 400) {
            Finish(t, Result::ProtocolError, "HTTP/1.1 " + std::to_string(status) + " error", status);
        } else {
            FinishDigest(t);
            Finish(t, Result::Success, {}, status);
        }
    }

    static void FinishDigest(WebRequest::Transfer& t) {
        if (!t.digest) return;
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(t.digest, md, &length) != 1) return;
        static const char* kHex = "0123456789abcdef";
        std::string hex;
        hex.reserve(length * 2);
        for (unsigned int i = 0; i < length; ++i) {
            hex.push_back(kHex[md[i] >> 4]);
            hex.push_back(kHex[md[i] & 15]);
        }
        t.bodyMd5 = std::move(hex);
    }

    CURLM* m_multi = nullptr;
    std::thread m_thread;
    std::mutex m_mutex;
    bool m_stop = false;
    std::deque<std::function<void(CURLM*)>> m_commands;
    // I/O thread only.
    std::map<CURL*, std::shared_ptr<WebRequest::Transfer>> m_active;
};

bool CheckCertificate(WebRequest::Transfer& t) {
    if (t.certificateChecked || !t.https || !t.handler) return true;
    t.certificateChecked = true;
    CertificateInfo info;
    info.host = t.hostName;
    long verify = -1;
    curl_easy_getinfo(t.easy, CURLINFO_SSL_VERIFYRESULT, &verify);
    info.chainVerified = verify == 0;
    curl_certinfo* chain = nullptr;
    if (curl_easy_getinfo(t.easy, CURLINFO_CERTINFO, &chain) == CURLE_OK && chain &&
        chain->num_of_certs > 0) {
        for (curl_slist* field = chain->certinfo[0]; field; field = field->next) {
            std::string text = field->data;
            if (text.rfind("Cert:", 0) == 0) info.pem = text.substr(5);
        }
    }
    bool accepted = false;
    try {
        accepted = t.handler->ValidateCertificate(info);
    } catch (...) {
        accepted = false;
    }
    t.certificateRejected = !accepted;
    return accepted;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<WebRequest::Transfer*>(user);
    if (!CheckCertificate(t)) return 0;
    std::string_view line(data, size * count);
    curl_off_t length = -1;
    if (line.rfind("HTTP/", 0) == 0) {
        std::lock_guard lock(t.mutex);
        t.declared = -1;
    } else if (curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
               length >= 0) {
        std::lock_guard lock(t.mutex);
        t.declared = length;
    }
    return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<WebRequest::Transfer*>(user);
    size_t bytes = size * count;
    if (!CheckCertificate(t)) return 0;
    if (t.file) {
        if (std::fwrite(data, 1, bytes, t.file) != bytes) {
            t.fileFailed = true;
            return 0;
        }
    } else {
        t.body.append(data, bytes);
    }
    if (t.digest && EVP_DigestUpdate(t.digest, data, bytes) != 1) {
        t.fileFailed = true;
        return 0;
    }
    std::lock_guard lock(t.mutex);
    t.received += bytes;
    return bytes;
}

// Scheme and host name of an absolute URL; throws for anything unusable.
std::pair<std::string, std::string> SplitUrl(const std::string& url) {
    CURLU* handle = curl_url();
    if (!handle) throw std::bad_alloc();
    char* scheme = nullptr;
    char* hostName = nullptr;
    CURLUcode code = curl_url_set(handle, CURLUPART_URL, url.c_str(), 0);
    if (code == CURLUE_OK) code = curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0);
    if (code == CURLUE_OK) code = curl_url_get(handle, CURLUPART_HOST, &hostName, 0);
    std::string s = scheme ? scheme : "";
    std::string h = hostName ? hostName : "";
    curl_free(scheme);
    curl_free(hostName);
    curl_url_cleanup(handle);
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (code != CURLUE_OK || (s != "http" && s != "https"))
        throw std::invalid_argument("Cannot make a web request of the URL '" + url + "'");
    return {s, h};
}

// The ordinary form encoding: the unreserved bytes stay, a space becomes
// "+", every other byte "%XX".
std::string FormEncode(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::string UrlEncodedBody(const WebForm& form) {
    std::string body;
    for (const auto& part : form.parts) {
        if (!body.empty()) body.push_back('&');
        body += FormEncode(part.name) + "=" + FormEncode(part.value);
    }
    return body;
}

void CheckMime(CURLcode code) {
    if (code != CURLE_OK)
        throw std::runtime_error(std::string("web request form: ") + curl_easy_strerror(code));
}

curl_mime* MultipartBody(CURL* easy, const WebForm& form) {
    curl_mime* mime = curl_mime_init(easy);
    if (!mime) throw std::bad_alloc();
    try {
        for (const auto& part : form.parts) {
            curl_mimepart* mimePart = curl_mime_addpart(mime);
            if (!mimePart) throw std::bad_alloc();
            CheckMime(curl_mime_name(mimePart, part.name.c_str()));
            CheckMime(curl_mime_data(mimePart, part.value.data(), part.value.size()));
            if (!part.file) continue;
            CheckMime(curl_mime_filename(mimePart, part.fileName.c_str()));
            if (!part.contentType.empty()) CheckMime(curl_mime_type(mimePart, part.contentType.c_str()));
        }
    } catch (...) {
        curl_mime_free(mime);
        throw;
    }
    return mime;
}

}  // namespace

WebRequest::WebRequest(std::string url) : m_url(std::move(url)) {}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    SplitUrl(url);
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url)));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, WebForm form) {
    SplitUrl(url);
    auto request = std::shared_ptr<WebRequest>(new WebRequest(std::move(url)));
    request->m_post = true;
    request->m_form = std::move(form);
    return request;
}

WebRequest::~WebRequest() {
    Dispose();
}

void WebRequest::SetDownloadFile(std::string path) {
    if (m_sent) throw std::logic_error("a web request's target is set before it is sent");
    m_file = std::move(path);
}

void WebRequest::SetCertificateHandler(std::shared_ptr<CertificateHandler> handler) {
    if (m_sent) throw std::logic_error("a web request's certificate check is set before it is sent");
    m_handler = std::move(handler);
}

void WebRequest::SetDigestBody(bool digest) {
    if (m_sent) throw std::logic_error("a web request's digest is asked for before it is sent");
    m_digest = digest;
}

void WebRequest::SetTimeout(int seconds) {
    if (m_sent) throw std::logic_error("a web request's time-out is set before it is sent");
    m_timeout = std::max(0, seconds);
}

float WebRequest::DownloadProgress() const {
    if (IsDone()) return 1.0f;
    if (m_declared <= 0) return 0.0f;
    return std::min(1.0f,
                    static_cast<float>(static_cast<double>(m_downloaded) / static_cast<double>(m_declared)));
}

std::shared_ptr<AsyncOperation> WebRequest::SendWebRequest() {
    if (m_sent) throw std::logic_error("a web request is sent once");
    if (m_disposed) throw std::logic_error("a disposed web request cannot be sent");
    Host& h = Host::Current();
    m_sent = true;
    h.Records().Add("webrequest", Method(), m_url);
    auto self = std::static_pointer_cast<WebRequest>(shared_from_this());
    h.AddPending(self);

    GlobalInit();
    auto t = std::make_shared<Transfer>();
    m_transfer = t;
    auto [scheme, hostName] = SplitUrl(m_url);
    t->url = m_url;
    t->hostName = hostName;
    t->https = scheme == "https";
    t->handler = m_handler;
    if (m_digest) {
        t->digest = EVP_MD_CTX_new();
        if (!t->digest || EVP_DigestInit_ex(t->digest, EVP_md5(), nullptr) != 1)
            throw std::runtime_error("web request set-up: no MD5 digest");
    }
    if (!m_file.empty()) {
        t->file = std::fopen(m_file.c_str(), "wb");
        if (!t->file) {
            // Reported like any other failure, at the next fixed point.
            std::lock_guard lock(t->mutex);
            t->finished = true;
            t->result = Result::DataProcessingError;
            t->error = "Cannot create the file '" + m_file + "'";
            return self;
        }
    }
    t->easy = curl_easy_init();
    if (!t->easy) throw std::bad_alloc();
    CURL* easy = t->easy;
    SetOpt(easy, CURLOPT_URL, m_url.c_str());
    SetOpt(easy, CURLOPT_NOSIGNAL, 1L);
    SetOpt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer.data());
    SetOpt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Never from HTTPS down to HTTP.
    SetOpt(easy, CURLOPT_REDIR_PROTOCOLS_STR, t->https ? "https" : "http,https");
    SetOpt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    SetOpt(easy, CURLOPT_MAXREDIRS, 10L);
    SetOpt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    SetOpt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string ca = CaCertificateFile();
    if (!ca.empty()) SetOpt(easy, CURLOPT_CAINFO, ca.c_str());
    // Each request has a connection of its own, closed when it ends: a
    // certificate is only seen on a fresh handshake and every request with a
    // check must have it consulted, and no idle connection outlives its use.
    SetOpt(easy, CURLOPT_FRESH_CONNECT, 1L);
    SetOpt(easy, CURLOPT_FORBID_REUSE, 1L);
    if (t->https && t->handler) SetOpt(easy, CURLOPT_CERTINFO, 1L);
    SetOpt(easy, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    if (m_timeout > 0) SetOpt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(m_timeout) * 1000L);
    SetOpt(easy, CURLOPT_BUFFERSIZE, 256L * 1024L);
    if (m_post) {
        if (m_form.multipart) {
            t->mime = MultipartBody(easy, m_form);
            SetOpt(easy, CURLOPT_MIMEPOST, t->mime);
        } else {
            const std::string body = UrlEncodedBody(m_form);
            SetOpt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            SetOpt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
        }
        // A form is the whole message: no "Expect: 100-continue" round trip.
        t->headers = curl_slist_append(nullptr, "Expect:");
        if (!t->headers) throw std::bad_alloc();
        SetOpt(easy, CURLOPT_HTTPHEADER, t->headers);
        // The easy handle holds its own copies now.
        m_form = WebForm{};
    }
    SetOpt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    SetOpt(easy, CURLOPT_HEADERDATA, t.get());
    SetOpt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    SetOpt(easy, CURLOPT_WRITEDATA, t.get());
    Engine::Instance().Add(t);
    return self;
}

bool WebRequest::Advance() {
    if (m_disposed || !m_transfer) return true;
    // Held here: the member lets go of the transfer below, under its lock.
    const auto transfer = m_transfer;
    Transfer& t = *transfer;
    std::lock_guard lock(t.mutex);
    m_downloaded = t.received;
    m_declared = t.declared;
    if (!t.finished) return false;
    m_result = t.result;
    m_error = t.error;
    m_responseCode = t.responseCode;
    // The I/O thread let the body go when it finished.
    m_data = std::move(t.body);
    m_bodyMd5 = std::move(t.bodyMd5);
    m_transfer.reset();
    return true;
}

void WebRequest::Dispose() {
    if (m_disposed) return;
    m_disposed = true;
    if (!m_transfer) return;
    bool finished = false;
    {
        std::lock_guard lock(m_transfer->mutex);
        finished = m_transfer->finished;
    }
    if (!finished) Engine::Instance().Remove(m_transfer);
    m_transfer.reset();
}

void WebRequest::SetCaCertificateFile(std::string path) {
    std::lock_guard lock(g_caMutex);
    g_caFile = std::move(path);
}

std::string WebRequest::CaCertificateFile() {
    std::lock_guard lock(g_caMutex);
    return g_caFile;
}

}  // namespace host
