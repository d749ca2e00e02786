/*
 * Checks how LMDebuger filters, routes and formats lines, and how TimeSnapShot closes nested
 * stages. Most tests hold a LogCapture while they log and then compare the lines that reached it.
 * The logger settings and the stage stack are static and shared by all tests in the process: the
 * capture restores the settings when it goes, and the stage test empties the stack before it
 * starts.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "framework/LMDebuger.h"
#include "framework/LogerConfig.h"
#include "framework/TimeSnapShot.h"
#include "LogCapture.h"
#include "support/HostDriver.h"

using FrameWork::LMDebuger;
using FrameWork::LoggerLevel;
using FrameWork::LoggeTag;

namespace {

TEST(Logger, SettingsDefaultToAllTagsAndFull) {
    FrameWork::LogerConfig c;
    EXPECT_EQ(c.tag, -1);
    EXPECT_EQ(c.level, LoggerLevel::FULL);
    // A key that is left out keeps its default, so the tag stays at -1 while the level is read.
    auto read = FrameWork::LogerConfig::FromJson(nlohmann::json{{"level", 2}});
    EXPECT_EQ(read.tag, -1);
    EXPECT_EQ(read.level, LoggerLevel::Warnning);
    EXPECT_THROW(FrameWork::LogerConfig::FromJson(nlohmann::json{{"tag", "NET"}}), std::invalid_argument);
    // A number alone is not enough: the first two do not fit into 32 bits (4294967296 is 2 to the
    // 32nd) and the third has a fraction. Each must be refused, not cut down to some valid value.
    for (const char* bad : {R"({"tag":1.11e95})", R"({"level":4294967296})", R"({"level":0.5})"}) {
        try {
            FrameWork::LogerConfig::FromJson(nlohmann::json::parse(bad));
            ADD_FAILURE() << "accepted " << bad;
        } catch (const std::invalid_argument& e) {
            // Cuts the key out of the JSON text, starting at index 2, behind the brace and the
            // quote. In the first text the closing quote is at index 5, which gives 5 - 2 = 3
            // characters: tag. The message has to name that field in single quotes.
            const std::string field = std::string(bad).substr(2, std::string(bad).find('"', 2) - 2);
            EXPECT_NE(std::string(e.what()).find("'" + field + "'"), std::string::npos) << e.what();
        }
    }
}

TEST(Logger, TagMaskAndLevelSelectLines) {
    testsupport::LogCapture capture;
    struct Case {
        int32_t mask;
        LoggerLevel level;
        LoggeTag tag;
        LMDebuger::Kind kind;
        bool shown;
    };
    using K = LMDebuger::Kind;
    // A line needs to pass both the mask and the level. Mask -1 has every bit set and lets even
    // the tag NONE through, while mask 0 stops it. A mask of SDK alone drops a NET error despite
    // level FULL, and level NONE drops errors despite mask -1.
    const Case cases[] = {
        {-1, LoggerLevel::FULL, LoggeTag::NET, K::Info, true},
        {-1, LoggerLevel::FULL, LoggeTag::NONE, K::Info, true},
        {static_cast<int32_t>(LoggeTag::SDK), LoggerLevel::FULL, LoggeTag::NET, K::Error, false},
        {static_cast<int32_t>(LoggeTag::SDK | LoggeTag::NET), LoggerLevel::FULL, LoggeTag::NET, K::Info,
         true},
        {0, LoggerLevel::FULL, LoggeTag::NONE, K::Error, false},
        {-1, LoggerLevel::NONE, LoggeTag::All, K::Error, false},
        {-1, LoggerLevel::ERROR, LoggeTag::NET, K::Warning, false},
        {-1, LoggerLevel::ERROR, LoggeTag::NET, K::Error, true},
        {-1, LoggerLevel::Warnning, LoggeTag::NET, K::Info, false},
        {-1, LoggerLevel::Warnning, LoggeTag::NET, K::Warning, true},
        {-1, LoggerLevel::Info, LoggeTag::NET, K::Info, true},
    };
    for (const auto& k : cases) {
        LMDebuger::InitLogerConfig(FrameWork::LogerConfig{k.mask, k.level});
        EXPECT_EQ(LMDebuger::_Config().tag, k.mask);
        size_t before = capture.Count();
        switch (k.kind) {
            case K::Info:
                LMDebuger::Log("line", k.tag);
                break;
            case K::Warning:
                LMDebuger::LogWarning("line", k.tag);
                break;
            case K::Error:
                LMDebuger::LogError("line", k.tag);
                break;
        }
        // The capture keeps the lines of earlier cases, so only the growth since `before` belongs
        // to this one.
        EXPECT_EQ(capture.Count() - before, k.shown ? 1u : 0u)
            << "mask " << k.mask << " level " << static_cast<int>(k.level) << " tag "
            << static_cast<int>(k.tag);
    }
}

TEST(Logger, EachTagHasItsOwnLoggerAndFormatsArePositional) {
    testsupport::LogCapture capture;
    // The numbers pick arguments by position, not by order of appearance: {1} is 2 and {0} is
    // first.
    LMDebuger::LogFormat(LoggeTag::NET, "{1} then {0}", "first", 2);
    LMDebuger::LogWarningFormat(LoggeTag::SDK, "warn {0}", 1.5);
    LMDebuger::LogErrorFormat("bad {0:Q}", 3);  // a format that does not fit is kept as written
    LMDebuger::Log("plain");
    LMDebuger::Log("mixed", LoggeTag::GameInfo | LoggeTag::Audio);
    auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].logger, "NET");
    EXPECT_EQ(lines[0].text, "2 then first");
    EXPECT_EQ(lines[1].logger, "SDK");
    EXPECT_EQ(lines[1].level, spdlog::level::warn);
    EXPECT_EQ(lines[1].text, "warn 1.5");
    EXPECT_EQ(lines[2].text, "bad {0:Q}");
    EXPECT_EQ(lines[2].level, spdlog::level::err);
    // A line without a tag goes to the general logger.
    EXPECT_EQ(lines[3].logger, "Lumara");
    // A combined tag still gives a single line under one logger, not one line per tag.
    EXPECT_EQ(lines[4].logger, "GameInfo");
}

TEST(Logger, ExceptionsAndNoHostLog) {
    // The host has to exist while the lines are written; without it, an empty host log would prove
    // nothing.
    testsupport::HostDriver driver("log-host");
    testsupport::LogCapture capture;
    // Both forms are accepted, an exception object and an exception_ptr, and the message has to
    // come out of either.
    LMDebuger::LogException(std::runtime_error("boom"));
    LMDebuger::LogException(std::make_exception_ptr(std::logic_error("bang")));
    LMDebuger::LogError("an error");
    EXPECT_TRUE(capture.Contains("boom"));
    EXPECT_TRUE(capture.Contains("bang"));
    // The start-up's host-log hook reports errors as crashes: the logger
    // must never feed it.
    EXPECT_TRUE(driver.Logs().empty());
}

TEST(Logger, ManyThreadsLogWhileSettingsChange) {
    testsupport::LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) LMDebuger::LogFormat(LoggeTag::NET, "t{0} i{1}", t, i);
        });
    // The same settings are written each time, so no line may be filtered out at any moment. All 4
    // * 500 = 2000 lines have to arrive, even those logged in the middle of a change.
    for (int i = 0; i < 100; ++i) LMDebuger::InitLogerConfig(FrameWork::LogerConfig{-1, LoggerLevel::FULL});
    for (auto& th : threads) th.join();
    EXPECT_EQ(capture.Count(), 2000u);
}

TEST(StageTimer, EndClosesTheInnermostStage) {
    testsupport::LogCapture capture;
    while (!FrameWork::TimeSnapShot::_Track.empty()) FrameWork::TimeSnapShot::_Track.pop();
    FrameWork::TimeSnapShot::End();  // nothing open: nothing happens
    EXPECT_EQ(capture.Count(), 0u);

    FrameWork::TimeSnapShot::SnapShot("outer");
    FrameWork::TimeSnapShot::SnapShot("inner");
    ASSERT_EQ(FrameWork::TimeSnapShot::_Track.size(), 2u);
    EXPECT_EQ(FrameWork::TimeSnapShot::_Track.top().msg, "inner");
    FrameWork::TimeSnapShot::End();
    ASSERT_EQ(FrameWork::TimeSnapShot::_Track.size(), 1u);
    EXPECT_EQ(FrameWork::TimeSnapShot::_Track.top().msg, "outer");
    FrameWork::TimeSnapShot::End();
    EXPECT_TRUE(FrameWork::TimeSnapShot::_Track.empty());
    auto lines = capture.Lines();
    // Two lines for two stages: opening one writes nothing, closing one writes its line.
    ASSERT_EQ(lines.size(), 2u);
    // rfind with position 0 can only match at the very start, so this tests for a prefix. The
    // inner stage comes first because it was closed first.
    EXPECT_EQ(lines[0].text.rfind("inner: ", 0), 0u);
    EXPECT_EQ(lines[1].text.rfind("outer: ", 0), 0u);
    EXPECT_EQ(lines[0].logger, "FRAMEWORK");
}

}  // namespace
