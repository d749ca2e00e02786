/*
 * Runs one asio context on one thread, both owned by a single static instance. The work guard
 * keeps run() from returning while nothing is pending, and the loop enters it again after a
 * handler has thrown.
 */
#include "net/SocketIoThread.h"

#include <exception>

#include "framework/LMDebuger.h"

namespace FrameWork::Net {

SocketIoThread::SocketIoThread() : m_context(1), m_work(asio::make_work_guard(m_context)) {
    m_thread = std::thread([this] {
        for (;;) {
            try {
                m_context.run();
                return;
            } catch (const std::exception& e) {
                // A handler that throws must not take the I/O thread with it.
                LMDebuger::LogWarningFormat(LoggeTag::NET, "Failed to run a socket completion: {0}",
                                            e.what());
            }
        }
    });
}

SocketIoThread::~SocketIoThread() {
    m_work.reset();
    // Makes run() return without waiting for pending operations, which would otherwise hold up the
    // join.
    m_context.stop();
    if (m_thread.joinable()) m_thread.join();
}

asio::io_context& SocketIoThread::Context() {
    static SocketIoThread instance;
    return instance.m_context;
}

}  // namespace FrameWork::Net
