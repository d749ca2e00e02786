#include "support/LoopbackHttpServer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

#include <httplib.h>
#include <openssl/evp.h>

#include "support/HostDriver.h"

namespace testsupport {

namespace {

// The command goes to the shell as it stands, so the paths and tags built into it must hold no
// spaces or quotes.
void RunOrThrow(const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        throw std::runtime_error("command failed: " + command);
}

// Makes a CA, then a server key with a signing request, then signs that request with the CA. Each
// openssl call reads files that the earlier steps wrote, so the order is fixed.
TestCertificates MakeCertificates(const std::string& tag) {
    const std::string dir = MakeTempDir("certs-" + tag);
    TestCertificates c{dir + "/ca.crt", dir + "/server.crt", dir + "/server.key"};
    const std::string ext = dir + "/server.ext";
    {
        std::FILE* f = std::fopen(ext.c_str(), "w");
        if (!f) throw std::runtime_error("cannot write " + ext);
        // Clients check the host they dialled against subjectAltName. BaseUrl uses the bare
        // address, so the IP entry is the one that has to match it.
        std::fputs("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n", f);
        std::fclose(f);
    }
    RunOrThrow("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Lumara Test CA " + tag +
               "' -keyout " + dir + "/ca.key -out " + c.caFile);
    RunOrThrow("openssl req -newkey rsa:2048 -nodes -subj '/CN=127.0.0.1' -keyout " + c.keyFile + " -out " +
               dir + "/server.csr");
    RunOrThrow("openssl x509 -req -days 2 -in " + dir + "/server.csr -CA " + c.caFile + " -CAkey " + dir +
               "/ca.key -CAcreateserial -extfile " + ext + " -out " + c.certFile);
    return c;
}

// The body is shared so that a reply in progress keeps its bytes when Serve replaces the entry.
// The served count is what onlyFirst is measured against.
struct Entry {
    std::shared_ptr<const std::string> body;
    HttpBehaviour behaviour;
    int served = 0;
};

std::string Lower(std::string text) {
    // The cast to unsigned char matters: std::tolower is undefined for negative char values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return text;
}

// "bytes=a-b" or "bytes=a-"; false for anything else.
bool ParseRange(const std::string& header, size_t total, size_t& first, size_t& last) {
    // For "bytes=2-5" this gives 2 and 5, and for "bytes=2-" with a total of 10 it gives 2 and 9.
    // The suffix form "bytes=-5" is refused. Bounds aren't compared with the total here; Handle
    // does that.
    const std::string prefix = "bytes=";
    if (header.rfind(prefix, 0) != 0) return false;
    const std::string spec = header.substr(prefix.size());
    const size_t dash = spec.find('-');
    if (dash == std::string::npos || dash == 0) return false;
    try {
        first = std::stoull(spec.substr(0, dash));
        last = dash + 1 < spec.size() ? std::stoull(spec.substr(dash + 1)) : (total ? total - 1 : 0);
    } catch (...) {
        // std::stoull throws on text without digits and on overflow. By then first may already be
        // changed, so the outputs mean nothing after a false result.
        return false;
    }
    return true;
}

}  // namespace

const TestCertificates& TestCertificates::Get(const std::string& tag) {
    static std::mutex lock;
    static std::map<std::string, TestCertificates> made;
    // Held while the certificates are made, so two threads asking for the same tag can't both make
    // them. The returned reference stays good because std::map doesn't move its elements, and a
    // failed attempt stores nothing, so a later call tries again.
    std::lock_guard guard(lock);
    auto it = made.find(tag);
    if (it == made.end()) it = made.emplace(tag, MakeCertificates(tag)).first;
    return it->second;
}

// State shared by the test's thread and httplib's workers. The lock guards the flag, the tables,
// the logs and the two counters; inFlight counts open replies and peak keeps its highest value.
struct LoopbackHttpServer::Impl {
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    mutable std::mutex lock;
    std::condition_variable stopped;
    bool stopping = false;
    std::map<std::string, Entry> entries;
    std::vector<HttpRequestRecord> log;
    std::map<std::string, HttpPostRoute> postRoutes;
    std::vector<HttpPostRecord> posts;
    int inFlight = 0;
    int peak = 0;

    // False when the server is stopping.
    bool Wait(int ms) {
        // Gives up the lock while sleeping, so other requests go on; the caller must not hold it
        // already. The predicate also catches a stop that came before the wait began.
        std::unique_lock guard(lock);
        return !stopped.wait_for(guard, std::chrono::milliseconds(ms), [this] { return stopping; });
    }
    void Enter() {
        std::lock_guard guard(lock);
        peak = std::max(peak, ++inFlight);
    }
    void Leave() {
        std::lock_guard guard(lock);
        --inFlight;
    }
    // Leaves once per response, whichever of its ends comes first.
    void Finish(std::atomic<bool>& left) {
        // The exchange returns the old flag, so only the first caller lowers the count, even if
        // the sender and the releaser both get here.
        if (!left.exchange(true)) Leave();
    }

    void Handle(const httplib::Request& req, httplib::Response& res);
    void HandlePost(const httplib::Request& req, httplib::Response& res,
                    const httplib::ContentReader& reader);
};

namespace {

// "a=1&b=2" with "+" and "%XX" decoded, pairs in order.
std::vector<HttpFormPart> ParseUrlEncoded(const std::string& body) {
    // Splits before decoding, so an encoded "%26" stays inside its value. "a=1&b" gives a with "1"
    // and b with an empty value, repeated names are kept, and a trailing "&" adds nothing.
    std::vector<HttpFormPart> parts;
    size_t start = 0;
    while (start < body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        const size_t eq = pair.find('=');
        HttpFormPart part;
        part.name = httplib::detail::decode_url(pair.substr(0, eq), true);
        if (eq != std::string::npos) part.value = httplib::detail::decode_url(pair.substr(eq + 1), true);
        parts.push_back(std::move(part));
        start = end + 1;
    }
    return parts;
}

}  // namespace

void LoopbackHttpServer::Impl::HandlePost(const httplib::Request& req, httplib::Response& res,
                                          const httplib::ContentReader& reader) {
    Enter();
    // Lowers the count on each way out of the handler. httplib writes the reply after the handler
    // returns, so a client that has its answer is no longer counted.
    struct LeaveGuard {
        Impl* impl;
        ~LeaveGuard() { impl->Leave(); }
    } leaveGuard{this};
    HttpPostRecord post;
    post.path = req.path;
    post.contentType = Lower(req.get_header_value("Content-Type"));
    // Cuts parameters off: "multipart/form-data; boundary=x" becomes "multipart/form-data".
    // Without a semicolon the whole value stays.
    post.contentType = post.contentType.substr(0, post.contentType.find(';'));
    if (req.is_multipart_form_data()) {
        reader(
            [&](const httplib::MultipartFormData& file) {
                HttpFormPart part;
                part.name = file.name;
                part.file = !file.filename.empty();
                part.fileName = file.filename;
                part.contentType = file.content_type;
                post.parts.push_back(std::move(part));
                return true;
            },
            [&](const char* data, size_t length) {
                // httplib may deliver one part's data in several pieces, and they belong to the
                // part whose header came last.
                if (!post.parts.empty()) post.parts.back().value.append(data, length);
                return true;
            });
    } else {
        std::string body;
        reader([&](const char* data, size_t length) {
            body.append(data, length);
            return true;
        });
        post.parts = ParseUrlEncoded(body);
    }
    HttpRequestRecord record{req.method, req.path, {}};
    // Names are lower-cased for lookup; of a header sent twice, one value is kept.
    for (const auto& [name, value] : req.headers) record.headers[Lower(name)] = value;
    HttpPostRoute route;
    bool routed = false;
    {
        std::lock_guard guard(lock);
        log.push_back(std::move(record));
        // Copied and not moved, because route.answer still needs the record below. Posts without a
        // route are logged too, and then get 404.
        posts.push_back(post);
        auto it = postRoutes.find(req.path);
        if (it != postRoutes.end()) {
            // Copied so that the delay and the answer callback run without the lock; the callback
            // may therefore call the server's own methods, such as Posts.
            route = it->second;
            routed = true;
        }
    }
    if (!routed) {
        res.status = 404;
        return;
    }
    if (route.delayMs > 0 && !Wait(route.delayMs)) return;
    res.status = route.status;
    // A callback wins over the fixed body.
    res.set_content(route.answer ? route.answer(post) : route.body, "application/json");
}

// The faults are tried in a fixed order: unknown path, header delay, forced status, redirect,
// range, then the body. An entry with both a status and a redirect therefore answers with the
// status.
void LoopbackHttpServer::Impl::Handle(const httplib::Request& req, httplib::Response& res) {
    Enter();
    // While this is true the guard lowers the in-flight count on return. Body replies outlive this
    // function, so they switch it off and leave the count to Finish.
    bool leaveNow = true;
    struct LeaveGuard {
        Impl* impl;
        bool& now;
        ~LeaveGuard() {
            if (now) impl->Leave();
        }
    } leaveGuard{this, leaveNow};

    HttpRequestRecord record{req.method, req.path, {}};
    for (const auto& [name, value] : req.headers) record.headers[Lower(name)] = value;
    std::shared_ptr<const std::string> body;
    HttpBehaviour b;
    {
        std::lock_guard guard(lock);
        log.push_back(record);
        auto it = entries.find(req.path);
        if (it == entries.end()) {
            res.status = 404;
            return;
        }
        Entry& entry = it->second;
        body = entry.body;
        // Otherwise b stays at its defaults and the reply is a normal one. With onlyFirst = 2 the
        // requests that see served at 0 and 1 misbehave, and the third is plain.
        if (entry.behaviour.onlyFirst == 0 || entry.served < entry.behaviour.onlyFirst) b = entry.behaviour;
        ++entry.served;
    }
    if (b.headerDelayMs > 0 && !Wait(b.headerDelayMs)) return;
    if (b.status != 0) {
        res.status = b.status;
        return;
    }
    if (!b.redirectTo.empty()) {
        res.status = 302;
        res.set_header("Location", b.redirectTo);
        return;
    }

    const size_t total = body->size();
    size_t first = 0, last = total ? total - 1 : 0;
    const std::string rangeHeader = record.Header("range");
    const bool ranged = !rangeHeader.empty() && !b.ignoreRange;
    if (ranged) {
        // Ranges aren't clipped: with 10 bytes, "bytes=5-20" gets 416. An empty body refuses any
        // range, since last can't be below a total of 0.
        if (b.rangeNotSatisfiable || !ParseRange(rangeHeader, total, first, last) || first > last ||
            last >= total) {
            res.status = 416;
            res.set_header("Content-Range", "bytes */" + std::to_string(total));
            return;
        }
        res.status = 206;
        // Only the header lies: for "bytes=2-5" it says 3-6, while the body still holds bytes 2 to
        // 5.
        const size_t shownFirst = b.wrongRange ? first + 1 : first;
        const size_t shownLast = b.wrongRange ? last + 1 : last;
        res.set_header("Content-Range", "bytes " + std::to_string(shownFirst) + "-" +
                                            std::to_string(shownLast) + "/" + std::to_string(total));
    } else {
        res.status = 200;
    }
    // Shared because httplib asks for the data after Handle has returned and its locals are gone.
    // Both bounds are inclusive, so 2 to 5 is 4 bytes.
    auto slice = std::make_shared<std::string>();
    if (total > 0) slice->assign(*body, first, last - first + 1);
    // Inverting the bits changes every byte but keeps the length, so only a check of the content
    // can notice.
    if (b.corrupt)
        for (char& ch : *slice) ch = static_cast<char>(~ch);

    // Writes the slice from `offset` on, with the behaviour's pieces, waits
    // and cut; false ends the connection.
    auto left = std::make_shared<std::atomic<bool>>(false);
    auto send = [this, slice, b, left](size_t offset, httplib::DataSink& sink) {
        const size_t size = slice->size();
        while (offset < size) {
            // A closeAfter of 0 ends the connection before the first body byte.
            if (b.closeAfter >= 0 && offset >= static_cast<size_t>(b.closeAfter)) return false;
            // From stallAfter on, the wait comes before each piece, not just once.
            if (b.stallAfter >= 0 && offset >= static_cast<size_t>(b.stallAfter) && b.stallMs > 0) {
                if (!Wait(b.stallMs)) return false;
            }
            size_t piece = b.trickleBytes > 0 ? static_cast<size_t>(b.trickleBytes) : size_t{64 * 1024};
            piece = std::min(piece, size - offset);
            // Pieces are trimmed to end exactly on the limit: with closeAfter = 10 and
            // trickleBytes = 4 the client gets 4, 4 and 2 bytes, then the cut. The check above has
            // ensured offset is below closeAfter, so the subtraction can't wrap.
            if (b.closeAfter >= 0) piece = std::min(piece, static_cast<size_t>(b.closeAfter) - offset);
            if (b.stallAfter >= 0 && offset < static_cast<size_t>(b.stallAfter))
                piece = std::min(piece, static_cast<size_t>(b.stallAfter) - offset);
            // The last piece lets the client go on to its next request,
            // which may reach this server before this thread runs again:
            // the response stops counting as in flight before it is sent.
            if (offset + piece == size) Finish(*left);
            if (!sink.write(slice->data() + offset, piece)) return false;
            offset += piece;
            if (offset < size && b.trickleBytes > 0 && b.trickleDelayMs > 0 && !Wait(b.trickleDelayMs))
                return false;
        }
        // The client has every byte and may go on: this response no longer counts.
        Finish(*left);
        return true;
    };
    // httplib runs this when it is done with the response, whether or not the body went out, so a
    // cut connection leaves the count as well.
    auto release = [this, left](bool) { Finish(*left); };
    leaveNow = false;
    if (b.noContentLength) {
        auto done = std::make_shared<bool>(false);
        res.set_chunked_content_provider(
            "application/octet-stream",
            [send, done, slice](size_t offset, httplib::DataSink& sink) {
                // One call sends the whole slice, and done then writes the closing chunk. A cut
                // returns first, so the client never sees a proper end.
                if (!send(offset, sink)) return false;
                sink.done();
                return true;
            },
            release);
        return;
    }
    // With a 100-byte slice and declareExtra = 20 the client is promised 120 bytes. httplib asks
    // again at offset 100, the provider answers false, and the connection ends short. Negative
    // values count as 0.
    const size_t declared = slice->size() + static_cast<size_t>(std::max<int64_t>(0, b.declareExtra));
    res.set_content_provider(
        declared, "application/octet-stream",
        [send, slice](size_t offset, size_t /*length*/, httplib::DataSink& sink) {
            if (offset >= slice->size()) return false;  // a declared length the body does not fill
            return send(offset, sink);
        },
        release);
}

// Handlers are set before the port opens, and the port is known before the thread starts, so Url
// works once a constructor returns.
void LoopbackHttpServer::Start(std::unique_ptr<httplib::Server> server) {
    m_impl->server = std::move(server);
    auto& s = *m_impl->server;
    // A delayed or stalled reply blocks its worker, so the pool size limits how many can hang at
    // once. httplib owns the returned pool.
    s.new_task_queue = [] { return new httplib::ThreadPool(48); };
    // The handler answers ranges itself, so that it can also answer them wrongly.
    s.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        // Drops only httplib's parsed ranges, so it won't slice the reply itself; the Range header
        // stays in place for Handle to read.
        const_cast<httplib::Request&>(req).ranges.clear();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // The raw pointer stays good because Stop joins the server thread before m_impl is destroyed.
    s.Get(".*", [impl = m_impl.get()](const httplib::Request& req, httplib::Response& res) {
        impl->Handle(req, res);
    });
    s.Post(".*", [impl = m_impl.get()](const httplib::Request& req, httplib::Response& res,
                                       const httplib::ContentReader& reader) {
        impl->HandlePost(req, res, reader);
    });
    m_port = s.bind_to_any_port("127.0.0.1");
    if (m_port <= 0) throw std::runtime_error("loopback HTTP server: no port");
    m_impl->thread = std::thread([&s] { s.listen_after_bind(); });
    while (!s.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackHttpServer::LoopbackHttpServer() : m_impl(std::make_unique<Impl>()) {
    Start(std::make_unique<httplib::Server>());
}

LoopbackHttpServer::LoopbackHttpServer(const TestCertificates& certificates)
    : m_impl(std::make_unique<Impl>()), m_https(true) {
    Start(std::make_unique<httplib::SSLServer>(certificates.certFile.c_str(), certificates.keyFile.c_str()));
}

LoopbackHttpServer::~LoopbackHttpServer() {
    Stop();
}

// A second call returns at once, so an explicit Stop followed by the destructor is fine. The logs
// can still be read afterwards.
void LoopbackHttpServer::Stop() {
    {
        std::lock_guard guard(m_impl->lock);
        if (m_impl->stopping) return;
        // Set under the lock, so a Wait about to sleep can't miss it. The lock is then released,
        // since handlers need it to finish and the join waits for them.
        m_impl->stopping = true;
    }
    m_impl->stopped.notify_all();
    m_impl->server->stop();
    if (m_impl->thread.joinable()) m_impl->thread.join();
}

void LoopbackHttpServer::Serve(const std::string& path, std::string body, HttpBehaviour behaviour) {
    Serve(path, std::make_shared<const std::string>(std::move(body)), std::move(behaviour));
}

// The body must not be null, as Handle reads its size unchecked. Serving a path again replaces
// body and behaviour and restarts the onlyFirst count.
void LoopbackHttpServer::Serve(const std::string& path, std::shared_ptr<const std::string> body,
                               HttpBehaviour behaviour) {
    std::lock_guard guard(m_impl->lock);
    m_impl->entries[path] = Entry{std::move(body), std::move(behaviour), 0};
}

void LoopbackHttpServer::SetBehaviour(const std::string& path, HttpBehaviour behaviour) {
    std::lock_guard guard(m_impl->lock);
    auto& entry = m_impl->entries[path];
    // A path that was never served gets an empty body, which Handle needs, and so stops answering
    // 404.
    if (!entry.body) entry.body = std::make_shared<const std::string>();
    entry.behaviour = std::move(behaviour);
    entry.served = 0;
}

void LoopbackHttpServer::ServePost(const std::string& path, HttpPostRoute route) {
    std::lock_guard guard(m_impl->lock);
    m_impl->postRoutes[path] = std::move(route);
}

// Returns a copy, because workers may append while the caller reads.
std::vector<HttpPostRecord> LoopbackHttpServer::Posts() const {
    std::lock_guard guard(m_impl->lock);
    return m_impl->posts;
}

std::vector<std::string> HttpPostRecord::Names() const {
    std::vector<std::string> names;
    for (const auto& part : parts) names.push_back(part.name);
    return names;
}

// The first match wins. The pointer leads into this record's parts, so the record must outlive it:
// keep the result of Posts in a variable first.
const HttpFormPart* HttpPostRecord::Find(const std::string& name) const {
    for (const auto& part : parts)
        if (part.name == name) return &part;
    return nullptr;
}

// A missing part and an empty one look the same here; Find tells them apart.
std::string HttpPostRecord::Field(const std::string& name) const {
    const HttpFormPart* part = Find(name);
    return part ? part->value : std::string();
}

std::string LoopbackHttpServer::BaseUrl() const {
    return std::string(m_https ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port);
}

// The path is appended as it is and has to bring its own leading slash.
std::string LoopbackHttpServer::Url(const std::string& path) const {
    return BaseUrl() + path;
}

std::vector<HttpRequestRecord> LoopbackHttpServer::Requests() const {
    std::lock_guard guard(m_impl->lock);
    return m_impl->log;
}

// Counts GET and POST alike, as both go into the log. httplib keeps the query out of path, so pass
// the path without one.
size_t LoopbackHttpServer::RequestCount(const std::string& path) const {
    std::lock_guard guard(m_impl->lock);
    return static_cast<size_t>(std::count_if(m_impl->log.begin(), m_impl->log.end(),
                                             [&](const HttpRequestRecord& r) { return r.path == path; }));
}

int LoopbackHttpServer::PeakInFlight() const {
    std::lock_guard guard(m_impl->lock);
    return m_impl->peak;
}

void LoopbackHttpServer::ClearLog() {
    std::lock_guard guard(m_impl->lock);
    m_impl->log.clear();
    m_impl->posts.clear();
    // Starts from the replies still open, not from 0, so the peak can't be lower than what is
    // running now.
    m_impl->peak = m_impl->inFlight;
}

// The same seed gives the same bytes on one platform. Whole words are copied first, in native byte
// order: size 10 takes two words for 8 bytes and one more draw for each of the last two.
std::string LoopbackHttpServer::RandomBody(size_t size, uint32_t seed) {
    std::mt19937 engine(seed);
    std::string out(size, '\0');
    size_t i = 0;
    for (; i + 4 <= size; i += 4) {
        const uint32_t v = engine();
        std::memcpy(out.data() + i, &v, 4);
    }
    for (; i < size; ++i) out[i] = static_cast<char>(engine());
    return out;
}

std::string LoopbackHttpServer::Md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 failed");
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, so byte 0xAF becomes "af"; the 16-byte digest gives 32 lower-case
        // digits.
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

}  // namespace testsupport
