#pragma once
#include <memory>
#include <thread>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

namespace FrameWork::Net {

// The one I/O thread of the connectors: every socket completion of the
// process runs on it, so the handlers of one connector never run at the same
// time. Started on first use and joined at process exit.
class SocketIoThread {
public:
    static asio::io_context& Context();

    ~SocketIoThread();
    SocketIoThread(const SocketIoThread&) = delete;
    SocketIoThread& operator=(const SocketIoThread&) = delete;

private:
    SocketIoThread();
    asio::io_context m_context;
    asio::executor_work_guard<asio::io_context::executor_type> m_work;
    std::thread m_thread;
};

}  // namespace FrameWork::Net
