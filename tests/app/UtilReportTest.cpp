#include <gtest/gtest.h>

#include "framework/Util.h"
#include "publisher/KivoAdvertisementSDK.h"
#include "publisher/KivoSDK.h"
#include "support/HostDriver.h"

namespace {

TEST(UtilReport, NonFatalReportIsDroppedUntilTheAnalyticsKitIsUp) {
    testsupport::HostDriver driver("util-report");
    auto& records = driver.Host().Records();
    FrameWork::Util::LogFirebaseException("before the kit");
    EXPECT_EQ(records.Count("crashreporter"), 0u);

    auto sdk = KivoAdvertisementSDK::shareInstance();
    ASSERT_TRUE(sdk);
    EXPECT_EQ(sdk->Object()->Name(), "Advertisement");
    EXPECT_EQ(sdk->Object()->transform().Parent(), KivoSDK::shareInstance()->Object());
    sdk->fireBaseInitOk = true;
    FrameWork::Util::LogFirebaseException("after the kit");
    ASSERT_EQ(records.Count("crashreporter", "LogException"), 1u);
    EXPECT_EQ(records.OfKind("crashreporter")[0].detail, "after the kit");

    sdk->fireBaseInitOk = false;
    FrameWork::Util::LogFirebaseException("kit down again");
    EXPECT_EQ(records.Count("crashreporter"), 1u);
}

TEST(UtilReport, ReportUMengErrorOnlyRecordsTheCall) {
    testsupport::HostDriver driver("util-umeng");
    FrameWork::Util::ReportUMengError("text\nstack");
    EXPECT_EQ(driver.Host().Records().Count("report", "ReportUMengError"), 1u);
    EXPECT_EQ(driver.Host().Records().Count("crashreporter"), 0u);
    EXPECT_EQ(driver.CountLogs(host::LogType::Error), 0u);
}

}  // namespace
