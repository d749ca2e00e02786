/*
 * Checks where Util's error reports end up, by reading the records the test host keeps of calls
 * made to it. A report made on the main thread reaches the crash reporter at once, provided the
 * advertisement component has been told the analytics kit is up. A report made on a worker waits
 * in EventMsgCenter until Update runs, and the kit's state at that moment decides whether it is
 * sent. Each test builds its own HostDriver before it touches the SDK objects.
 */
#include <gtest/gtest.h>

#include <thread>

#include "framework/EventMsgCenter.h"
#include "framework/Util.h"
#include "publisher/KivoAdvertisementSDK.h"
#include "publisher/KivoSDK.h"
#include "support/HostDriver.h"

namespace {

TEST(UtilReport, NonFatalReportIsDroppedUntilTheAnalyticsKitIsUp) {
    testsupport::HostDriver driver("util-report");
    // This reference follows the host's records as they grow, so the counts below are running
    // totals.
    auto& records = driver.Host().Records();
    FrameWork::Util::LogFirebaseException("before the kit");
    EXPECT_EQ(records.Count("crashreporter"), 0u);

    auto sdk = KivoAdvertisementSDK::shareInstance();
    ASSERT_TRUE(sdk);
    EXPECT_EQ(sdk->Object()->Name(), "Advertisement");
    EXPECT_EQ(sdk->Object()->transform().Parent(), KivoSDK::shareInstance()->Object());
    sdk->FireBaseInited(true);
    FrameWork::Util::LogFirebaseException("after the kit");
    ASSERT_EQ(records.Count("crashreporter", "LogException"), 1u);
    EXPECT_EQ(records.OfKind("crashreporter")[0].detail, "after the kit");

    sdk->FireBaseInited(false);
    FrameWork::Util::LogFirebaseException("kit down again");
    // The total is still 1 because the earlier report stays recorded; the one made with the kit
    // down added nothing.
    EXPECT_EQ(records.Count("crashreporter"), 1u);
}

// Workers (file checks, extraction) report too; the analytics component is a
// host object, so their reports wait for the main thread's drain.
TEST(UtilReport, AReportFromAWorkerIsSentFromTheMainThread) {
    testsupport::HostDriver driver("util-report-worker");
    auto& records = driver.Host().Records();
    FrameWork::EventMsgCenter::Instance().Update();  // nothing left by earlier tests
    // Before the kit exists: the worker must not be the one to create it.
    std::thread([] { FrameWork::Util::LogFirebaseException("early, from a worker"); }).join();
    EXPECT_EQ(records.Count("object.create"), 0u) << "a worker made a host object";
    // The report is queued even though the kit is down, since that is only looked at during the
    // drain.
    EXPECT_EQ(FrameWork::EventMsgCenter::Instance().Count(), 1u);
    FrameWork::EventMsgCenter::Instance().Update();  // the kit is not up: dropped
    EXPECT_EQ(records.Count("crashreporter"), 0u);

    auto sdk = KivoAdvertisementSDK::shareInstance();
    sdk->FireBaseInited(true);
    // Joining first means the worker has finished before the count is read, so a zero here cannot
    // come from a race.
    std::thread([] { FrameWork::Util::LogFirebaseException("from a worker"); }).join();
    EXPECT_EQ(records.Count("crashreporter"), 0u) << "sent from the worker itself";
    FrameWork::EventMsgCenter::Instance().Update();
    ASSERT_EQ(records.Count("crashreporter", "LogException"), 1u);
    EXPECT_EQ(records.OfKind("crashreporter")[0].detail, "from a worker");
    sdk->FireBaseInited(false);
}

TEST(UtilReport, ReportUMengErrorOnlyRecordsTheCall) {
    testsupport::HostDriver driver("util-umeng");
    FrameWork::Util::ReportUMengError("text\nstack");
    EXPECT_EQ(driver.Host().Records().Count("report", "ReportUMengError"), 1u);
    EXPECT_EQ(driver.Host().Records().Count("crashreporter"), 0u);
    EXPECT_EQ(driver.CountLogs(host::LogType::Error), 0u);
}

}  // namespace
