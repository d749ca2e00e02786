/*
 * Swaps the logger's sink for one that stores each line in memory, so a test can examine what was
 * written. Readers get a copy taken under the sink's lock, so other threads may go on logging
 * meanwhile. Captures should not overlap, because the destructor sets the default sink, not the
 * one that was in place before.
 */
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>

#include "framework/LMDebuger.h"

namespace testsupport {

struct LoggedLine {
    std::string logger;
    spdlog::level::level_enum level;
    std::string text;
};

// Collects what LMDebuger writes while it is alive, then puts the default
// sink and settings back.
class LogCapture {
public:
    LogCapture() : m_sink(std::make_shared<Sink>()) { FrameWork::LMDebuger::SetSink(m_sink); }
    ~LogCapture() {
        FrameWork::LMDebuger::SetSink(nullptr);
        FrameWork::LMDebuger::InitLogerConfig(FrameWork::LogerConfig{});
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LoggedLine> Lines() const { return m_sink->Lines(); }
    bool Contains(const std::string& fragment) const {
        for (const auto& l : Lines())
            if (l.text.find(fragment) != std::string::npos) return true;
        return false;
    }
    size_t Count() const { return Lines().size(); }

private:
    class Sink : public spdlog::sinks::base_sink<std::mutex> {
    public:
        std::vector<LoggedLine> Lines() {
            // The base class holds this same mutex while it calls sink_it_, so the copy never sees
            // a half-added line.
            std::lock_guard lock(this->mutex_);
            return m_lines;
        }

    protected:
        void sink_it_(const spdlog::details::log_msg& msg) override {
            // Name and payload are views that are only valid during the call, hence the copies
            // into strings.
            m_lines.push_back(LoggedLine{std::string(msg.logger_name.begin(), msg.logger_name.end()),
                                         msg.level, std::string(msg.payload.begin(), msg.payload.end())});
        }
        void flush_() override {}

    private:
        std::vector<LoggedLine> m_lines;
    };
    std::shared_ptr<Sink> m_sink;
};

}  // namespace testsupport
