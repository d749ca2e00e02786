#pragma once
#include <exception>
#include <string_view>

namespace FrameWork {

// Runs a callback that belongs to someone else from inside the resource
// layer's own loops (waiting tasks of a bundle load, host completions). A
// failure must not stop the loop, or the other waiters are never told and
// pooled requests never go back: it is logged and sent to the host log as
// an exception, where the start-up's log hook reports it.
class ResCallbackGuard {
public:
    template <class F>
    static void Run(std::string_view what, F&& callback) noexcept {
        try {
            callback();
        } catch (...) {
            Report(what, std::current_exception());
        }
    }
    static void Report(std::string_view what, const std::exception_ptr& error) noexcept;
};

}  // namespace FrameWork
