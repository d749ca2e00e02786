// echo-server: listens on 127.0.0.1 only and sends every connection back
// what it receives. It ends on SIGINT or SIGTERM, or after --seconds.
#include <CLI/CLI.hpp>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/signal_set.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>

namespace {

using asio::ip::tcp;

// At most this many connections at once; later ones are closed at once, so
// a runaway client cannot make the demo server hold unbounded sockets.
constexpr int kMaxConnections = 16;
int g_open = 0;

class Connection : public std::enable_shared_from_this<Connection> {
public:
    explicit Connection(tcp::socket socket) : m_socket(std::move(socket)) { ++g_open; }
    ~Connection() { --g_open; }

    void Start() { Read(); }

private:
    void Read() {
        m_socket.async_read_some(asio::buffer(m_buffer),
                                 [self = shared_from_this()](std::error_code ec, size_t n) {
                                     if (ec) return;
                                     // One read's bytes go back whole before the next read starts, so
                                     // the echo keeps their order.
                                     asio::async_write(self->m_socket, asio::buffer(self->m_buffer, n),
                                                       [self](std::error_code wec, size_t) {
                                                           if (!wec) self->Read();
                                                       });
                                 });
    }

    tcp::socket m_socket;
    std::array<char, 8192> m_buffer{};
};

void Accept(tcp::acceptor& acceptor) {
    acceptor.async_accept([&acceptor](std::error_code ec, tcp::socket socket) {
        if (!acceptor.is_open()) return;
        if (!ec) {
            if (g_open < kMaxConnections) {
                std::printf("echo-server: connection from %s\n",
                            socket.remote_endpoint(ec).address().to_string().c_str());
                std::fflush(stdout);
                std::make_shared<Connection>(std::move(socket))->Start();
            } else {
                socket.close(ec);
            }
        }
        Accept(acceptor);
    });
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"echo-server: a loopback TCP echo server for the sample game's game-server connection"};
    int port = 0;
    std::string portFile;
    double seconds = 0;
    app.add_option("--port", port, "port on 127.0.0.1 (0: a free one)")->check(CLI::Range(0, 65535));
    app.add_option("--port-file", portFile, "write the port listened on to this file");
    app.add_option("--seconds", seconds, "stop after this many seconds (0: until a signal)");
    CLI11_PARSE(app, argc, argv);

    try {
        asio::io_context io;
        tcp::acceptor acceptor(io,
                               tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<uint16_t>(port)));
        const unsigned chosen = acceptor.local_endpoint().port();
        if (!portFile.empty()) {
            // Written whole under another name first, so a reader never sees half a number.
            const std::string temp = portFile + ".tmp";
            std::ofstream(temp) << chosen << "\n";
            if (std::rename(temp.c_str(), portFile.c_str()) != 0) {
                std::fprintf(stderr, "echo-server: cannot write '%s'\n", portFile.c_str());
                return 1;
            }
        }
        std::printf("echo-server: listening on 127.0.0.1:%u\n", chosen);
        std::fflush(stdout);

        asio::signal_set signals(io, SIGINT, SIGTERM);
        signals.async_wait([&io](std::error_code, int) { io.stop(); });
        asio::steady_timer limit(io);
        if (seconds > 0) {
            limit.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(seconds)));
            limit.async_wait([&io](std::error_code ec) {
                if (!ec) io.stop();
            });
        }
        Accept(acceptor);
        io.run();
        std::printf("echo-server: stopped\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "echo-server: %s\n", e.what());
        return 1;
    }
    return 0;
}
