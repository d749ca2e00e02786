/*
 * Turns libcurl's push callbacks into a blocking pull interface for one transfer. Open configures
 * the easy handle, adds it to a private multi handle and pumps until the final headers are in;
 * Read then empties m_buffer and pumps again only when nothing is left in it. OnHeader and OnBody
 * run inside the libcurl calls made by Pump and Read, on the caller's own thread, so the head and
 * the buffer need no lock. Abort only sets an atomic flag and wakes the poll.
 */
#include "update/HttpPullClient.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include <curl/curl.h>

#include "update/DownloadConfig.h"
#include "update/HttpTransferError.h"

namespace FrameWork::HttpDownLoad {

namespace {

// Past this many unread bytes the transfer is paused until the reader
// catches up, so a fast server cannot make us buffer a whole body.
constexpr size_t kHighWater = 256 * 1024;
constexpr long kReceiveBuffer = 128 * 1024;

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURL* Easy(void* p) {
    return static_cast<CURL*>(p);
}
CURLM* Multi(void* p) {
    return static_cast<CURLM*>(p);
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// curl_easy_setopt is variadic and converts nothing, so the value must already have the type the
// option expects: numeric options take a long, hence the 1L literals and the casts.
template <class T>
void SetOpt(CURL* easy, CURLoption option, T value) {
    CURLcode code = curl_easy_setopt(easy, option, value);
    if (code != CURLE_OK)
        throw HttpTransferError(std::string("curl option refused: ") + curl_easy_strerror(code));
}

}  // namespace

HttpPullClient::HttpPullClient() {
    GlobalInit();
    m_easy = curl_easy_init();
    m_multi = curl_multi_init();
    if (!m_easy || !m_multi) {
        if (m_easy) curl_easy_cleanup(Easy(m_easy));
        if (m_multi) curl_multi_cleanup(Multi(m_multi));
        throw std::bad_alloc();
    }
    m_errorBuffer.assign(CURL_ERROR_SIZE + 1, '\0');
}

HttpPullClient::~HttpPullClient() {
    // The easy handle must leave the multi handle before either is cleaned up; the header list
    // goes last because libcurl borrows it for the transfer instead of copying it.
    if (m_opened) curl_multi_remove_handle(Multi(m_multi), Easy(m_easy));
    curl_easy_cleanup(Easy(m_easy));
    curl_multi_cleanup(Multi(m_multi));
    if (m_headerList) curl_slist_free_all(static_cast<curl_slist*>(m_headerList));
}

std::string HttpPullClient::SchemeOf(const std::string& url) {
    CURLU* handle = curl_url();
    if (!handle) throw std::bad_alloc();
    // The flag lets the parser accept schemes libcurl does not support, so Open can refuse them as
    // not HTTP or HTTPS instead of reporting an invalid URI.
    CURLUcode code = curl_url_set(handle, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
    char* scheme = nullptr;
    if (code == CURLUE_OK) code = curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0);
    std::string result = scheme ? Lower(scheme) : std::string();
    curl_free(scheme);
    curl_url_cleanup(handle);
    if (code != CURLUE_OK || result.empty()) throw std::invalid_argument("Invalid URI: '" + url + "'.");
    return result;
}

void HttpPullClient::Open(const Request& request) {
    if (m_opened) throw std::logic_error("an HTTP transfer is opened once");
    const std::string scheme = SchemeOf(request.url);
    if (scheme != "http" && scheme != "https")
        throw HttpTransferError("the scheme '" + scheme + "' is not HTTP or HTTPS");

    CURL* easy = Easy(m_easy);
    SetOpt(easy, CURLOPT_URL, request.url.c_str());
    SetOpt(easy, CURLOPT_NOSIGNAL, 1L);
    // libcurl keeps this pointer and writes through it later, so the buffer is a member and must
    // not be resized while the handle is in use.
    SetOpt(easy, CURLOPT_ERRORBUFFER, m_errorBuffer.data());
    SetOpt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Never from HTTPS down to HTTP.
    SetOpt(easy, CURLOPT_REDIR_PROTOCOLS_STR, scheme == "https" ? "https" : "http,https");
    SetOpt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    SetOpt(easy, CURLOPT_MAXREDIRS, 10L);
    SetOpt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    SetOpt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string caFile = DownloadConfig::CaCertificateFile();
    if (!caFile.empty()) SetOpt(easy, CURLOPT_CAINFO, caFile.c_str());
    SetOpt(easy, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    // libcurl takes 0 to mean its own default connect time-out, so the value is held at 1 ms or
    // more.
    SetOpt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(1, request.responseTimeoutMs)));
    SetOpt(easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
    SetOpt(easy, CURLOPT_HEADERFUNCTION, &HttpPullClient::OnHeader);
    SetOpt(easy, CURLOPT_HEADERDATA, this);
    SetOpt(easy, CURLOPT_WRITEFUNCTION, &HttpPullClient::OnBody);
    SetOpt(easy, CURLOPT_WRITEDATA, this);

    curl_slist* list = nullptr;
    for (const auto& line : request.headers) {
        curl_slist* next = curl_slist_append(list, line.c_str());
        if (!next) {
            curl_slist_free_all(list);
            throw std::bad_alloc();
        }
        list = next;
    }
    m_headerList = list;
    if (list) SetOpt(easy, CURLOPT_HTTPHEADER, list);
    // A range wins over a start offset: 0 and 1023 give "0-1023", while an offset of 500 alone
    // gives "500-".
    std::string range;
    if (request.range)
        range = std::to_string(request.range->first) + "-" + std::to_string(request.range->second);
    else if (request.startOffset)
        range = std::to_string(*request.startOffset) + "-";
    if (!range.empty()) SetOpt(easy, CURLOPT_RANGE, range.c_str());
    m_readTimeoutMs = request.readTimeoutMs;

    CURLMcode added = curl_multi_add_handle(Multi(m_multi), easy);
    if (added != CURLM_OK) throw HttpTransferError(curl_multi_strerror(added));
    m_opened = true;

    if (!Pump([this] { return m_head.Final(); }, request.responseTimeoutMs))
        throw HttpTransferError("no response within " + std::to_string(request.responseTimeoutMs) + " ms");
    // Pump also returns true when the transfer ended early, so the head is checked again. Once the
    // final headers are in, a failure is not raised here; Read reports it after the bytes that did
    // arrive.
    if (!m_head.Final()) ThrowIfFailed();
    if (!m_head.Final()) throw HttpTransferError("the transfer ended without a response");
}

std::optional<std::string> HttpPullClient::Header(const std::string& name) const {
    return m_head.Header(name);
}

int64_t HttpPullClient::DeclaredLength() const {
    return m_head.DeclaredLength();
}

size_t HttpPullClient::Read(char* buffer, size_t size) {
    if (!m_opened) throw std::logic_error("read before open");
    if (size == 0) return 0;
    if (Buffered() == 0 && !m_done) {
        if (m_paused) {
            // Cleared before the call because curl_easy_pause may deliver the held block at once,
            // and OnBody may then set the flag again; clearing it afterwards would lose that new
            // pause.
            m_paused = false;
            curl_easy_pause(Easy(m_easy), CURLPAUSE_CONT);
        }
        if (!Pump([this] { return Buffered() > 0; }, m_readTimeoutMs))
            throw HttpTransferError("no data within " + std::to_string(m_readTimeoutMs) + " ms");
    }
    // Nothing is buffered and the transfer is over: a failed one raises here, so 0 is returned
    // only for a body that ended without error.
    if (Buffered() == 0) {
        ThrowIfFailed();
        return 0;
    }
    size_t n = std::min(size, Buffered());
    std::memcpy(buffer, m_buffer.data() + m_readPos, n);
    m_readPos += n;
    // Read bytes stay at the front until the buffer is drained, which avoids shifting the rest on
    // each call. With 5 bytes buffered, a Read of 3 moves m_readPos to 3, and the next returns 2
    // and resets both.
    if (m_readPos == m_buffer.size()) {
        m_buffer.clear();
        m_readPos = 0;
    }
    return n;
}

void HttpPullClient::Abort() {
    // The flag is set before the wake-up so that the woken Pump sees it. It is not cleared again,
    // so a later Pump on this client raises too.
    m_aborted.store(true, std::memory_order_release);
    curl_multi_wakeup(Multi(m_multi));
}

// One deadline covers the whole wait and is not extended by partial progress. It is tested after
// performing, so even a time-out of 0 gives the transfer one turn.
template <class Ready>
bool HttpPullClient::Pump(Ready ready, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    CURLM* multi = Multi(m_multi);
    for (;;) {
        if (Aborted()) throw HttpTransferError("the transfer was aborted", true);
        if (ready() || m_done) return true;
        int running = 0;
        CURLMcode code = curl_multi_perform(multi, &running);
        if (code != CURLM_OK) throw HttpTransferError(curl_multi_strerror(code));
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            m_done = true;
            m_result = msg->data.result;
            m_error = m_errorBuffer.c_str();
            if (m_error.empty()) m_error = curl_easy_strerror(msg->data.result);
        }
        if (Aborted()) throw HttpTransferError("the transfer was aborted", true);
        if (ready() || m_done) return true;
        const auto now = Clock::now();
        if (now >= deadline) return false;
        // Rounded up so that a remainder below 1 ms does not become a zero wait and spin; each
        // poll is also capped at one second.
        const auto left_ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::min<long long>(left_ms, 1000)), nullptr);
    }
}

void HttpPullClient::ThrowIfFailed() const {
    if (m_done && m_result != CURLE_OK) throw HttpTransferError(m_error);
}

size_t HttpPullClient::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* client = static_cast<HttpPullClient*>(self);
    const size_t n = size * count;
    client->m_head.Feed(std::string_view(data, n));
    return n;
}

size_t HttpPullClient::OnBody(char* data, size_t size, size_t count, void* self) {
    auto* client = static_cast<HttpPullClient*>(self);
    const size_t n = size * count;
    client->m_head.SetFinal();
    // The mark is tested before appending, so a block arriving at 262143 unread bytes is still
    // taken whole and the buffer can pass 262144. A paused block must not be stored: libcurl keeps
    // it and delivers it again after Read resumes the transfer.
    if (client->Buffered() >= kHighWater) {
        client->m_paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    client->m_buffer.insert(client->m_buffer.end(), data, data + n);
    return n;
}

}  // namespace FrameWork::HttpDownLoad
