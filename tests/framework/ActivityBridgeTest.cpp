/*
 * Checks that ActivityBridge passes calls to the Java activity registered with JavaBridge and
 * turns its answers into C++ values. One test installs a FakeActivity over a temporary package
 * folder and an obb archive, then reads its call log. The other starts with no activity and then
 * registers one that answers odd kinds. The registration is static state, so the fixture clears it
 * after each test.
 */
#include <gtest/gtest.h>

#include "platform/android/FakeActivity.h"
#include "platform/android/JavaBridge.h"
#include "framework/ActivityBridge.h"
#include "support/BundleBuilder.h"
#include "support/HostDriver.h"

using FrameWork::ActivityBridge;

namespace {

class Bridge : public ::testing::Test {
protected:
    void TearDown() override { android::JavaBridge::Clear(); }
};

TEST_F(Bridge, PassesTheActivitysAnswersThrough) {
    std::string folder = testsupport::MakeTempDir("bridge");
    testsupport::WriteFile(folder + "/package/t.txt", "text");
    testsupport::BundleBuilder().Add("z.txt", "zipped").Write(folder + "/x.obb");
    auto activity = android::FakeActivity::Install(folder + "/package", folder + "/x.obb");
    // Needs more than 32 bits, so a narrowed answer would show.
    activity->SetFreeDiskSpace(int64_t{5} << 40);

    EXPECT_EQ(ActivityBridge::ReadStreamFile("t.txt"), "text");
    EXPECT_EQ(ActivityBridge::ReadStreamFile("none.txt"), std::nullopt);
    EXPECT_EQ(ActivityBridge::ReadObbStreamFile("z.txt"), "zipped");
    // "t.txt" exists in the package folder only, so a read from the archive must not fall back to
    // it.
    EXPECT_EQ(ActivityBridge::ReadObbStreamFile("t.txt"), std::nullopt);
    EXPECT_EQ(ActivityBridge::GetObbFilePath(), folder + "/x.obb");
    EXPECT_EQ(ActivityBridge::GetFreeDiskSpace(), int64_t{5} << 40);

    auto calls = activity->Calls();
    // Reads that found nothing are logged too; entry 2 is the first archive read.
    ASSERT_EQ(calls.size(), 6u);
    const char* methods[] = {"ReadFile",        "ReadFile",       "ReadFileFromZip",
                             "ReadFileFromZip", "getObbFilePath", "GetFreeDiskSpace"};
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].method, methods[i]);
    EXPECT_EQ(std::get<std::string>(calls[2].args.at(0)), "z.txt");
}

// An activity whose methods answer the wrong kinds.
class OddActivity : public android::JavaObject {
public:
    OddActivity() : JavaObject("odd.Activity") {
        Define("ReadFile", [](const auto&) { return android::JavaValue(std::string("text, not bytes")); });
        Define("getObbFilePath", [](const auto&) { return android::JavaValue(); });
        Define("GetFreeDiskSpace", [](const auto&) { return android::JavaValue(int32_t{7}); });
    }
};

TEST_F(Bridge, FailuresRaise) {
    EXPECT_THROW(ActivityBridge::ReadStreamFile("t.txt"), std::runtime_error);  // no activity
    EXPECT_THROW(ActivityBridge::GetFreeDiskSpace(), std::runtime_error);
    android::JavaBridge::RegisterObject(android::JavaBridge::CurrentActivityName,
                                        std::make_shared<OddActivity>());
    EXPECT_THROW(ActivityBridge::ReadStreamFile("t.txt"), std::runtime_error);
    EXPECT_THROW(ActivityBridge::ReadObbStreamFile("t.txt"), std::runtime_error);  // no such method
    // A null answer becomes empty text, and below a 32-bit number is accepted where 64 bits are
    // returned. Bytes are stricter: text in their place raises.
    EXPECT_EQ(ActivityBridge::GetObbFilePath(), "");
    EXPECT_EQ(ActivityBridge::GetFreeDiskSpace(), 7);
}

}  // namespace
