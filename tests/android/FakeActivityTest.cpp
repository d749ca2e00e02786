/*
 * Tests the fake Android activity: file and archive reads, disk space, call records, and lookup
 * through the Java bridge. Each test starts with a fresh folder holding a package, a file outside
 * it and a zip archive, and with an activity installed on the bridge.
 */
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/android/FakeActivity.h"
#include "platform/android/JavaBridge.h"
#include "platform/android/JavaException.h"
#include "support/BundleBuilder.h"
#include "support/HostDriver.h"

using android::FakeActivity;
using android::JavaBytes;
using android::JavaValue;

namespace {

class Activity : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testsupport::MakeTempDir("activity");
        package = folder + "/package";
        // The archive holds an entry with the same path but other bytes, so a result shows which
        // source was read.
        testsupport::WriteFile(package + "/updata/a.bndl", "bundle bytes");
        // Lies beside the package folder, so the "../" cases aim at a file that exists and a null
        // answer cannot come from its absence.
        testsupport::WriteFile(folder + "/secret.txt", "outside");
        archive = folder + "/main.3.obb";
        // The explicit length of 12 keeps the zero byte and what follows; a plain literal would
        // end after "zipped".
        testsupport::BundleBuilder()
            .Add("updata/a.bndl", std::string("zipped\0bytes", 12))
            .Add("dir/b.txt", "b")
            .Write(archive);
        activity = FakeActivity::Install(package, archive);
    }
    // The bridge is shared by the process, so an installed activity would otherwise remain
    // registered for the next test.
    void TearDown() override { android::JavaBridge::Clear(); }

    std::string folder, package, archive;
    std::shared_ptr<FakeActivity> activity;
};

TEST_F(Activity, ReadsPackageFilesAndArchiveEntries) {
    struct Case {
        const char* method;
        const char* path;
        JavaValue expected;
    };
    const Case cases[] = {
        {"ReadFile", "updata/a.bndl", JavaBytes{"bundle bytes"}},
        {"ReadFile", "updata/missing.bndl", {}},
        {"ReadFile", "updata", {}},  // a folder is no file
        {"ReadFile", "../secret.txt", {}},
        {"ReadFile", "updata/../../secret.txt", {}},
        {"ReadFile", "/etc/hostname", {}},
        {"ReadFileFromZip", "updata/a.bndl", JavaBytes{std::string("zipped\0bytes", 12)}},
        {"ReadFileFromZip", "dir/b.txt", JavaBytes{"b"}},
        {"ReadFileFromZip", "dir/missing.txt", {}},
        {"ReadFileFromZip", "../dir/b.txt", {}},
    };
    for (const auto& k : cases)
        EXPECT_EQ(activity->Call(k.method, {std::string(k.path)}), k.expected) << k.method << " " << k.path;
    // Reads that answer with nothing count as calls too: six and four are all the rows of the
    // table.
    EXPECT_EQ(activity->CallCount("ReadFile"), 6u);
    EXPECT_EQ(activity->CallCount("ReadFileFromZip"), 4u);
}

TEST_F(Activity, MissingArchiveAnswersNull) {
    auto other = std::make_shared<FakeActivity>(package, folder + "/none.obb");
    EXPECT_TRUE(android::IsNull(other->Call("ReadFileFromZip", {std::string("dir/b.txt")})));
    // A file that exists but is no zip must give the same null as a missing archive, not an
    // exception.
    testsupport::WriteFile(folder + "/broken.obb", "not a zip");
    auto broken = std::make_shared<FakeActivity>(package, folder + "/broken.obb");
    EXPECT_TRUE(android::IsNull(broken->Call("ReadFileFromZip", {std::string("dir/b.txt")})));
}

TEST_F(Activity, PathAndDiskSpace) {
    EXPECT_EQ(activity->Call("getObbFilePath"), JavaValue(archive));
    activity->SetFreeDiskSpace(2047);
    EXPECT_EQ(activity->Call("GetFreeDiskSpace"), JavaValue(int64_t{2047}));
    // Without a fixed value the figure depends on the machine, so the test asks only for a
    // positive number.
    activity->SetFreeDiskSpace(std::nullopt);
    auto real = std::get<int64_t>(activity->Call("GetFreeDiskSpace"));
    EXPECT_GT(real, 0);
}

TEST_F(Activity, RecordsEveryCallAndRefusesUnknownMethods) {
    // Three ways to be refused: an unknown method, an argument of the wrong type and a missing
    // argument. Each must still appear in the record.
    EXPECT_THROW(activity->Call("launchRockets"), android::JavaException);
    EXPECT_THROW(activity->Call("ReadFile", {int32_t{3}}), android::JavaException);
    EXPECT_THROW(activity->Call("ReadFile"), android::JavaException);
    auto calls = activity->Calls();
    // Stops the test on a wrong size, before the entries are indexed.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].method, "launchRockets");
    EXPECT_EQ(calls[1].args, std::vector<JavaValue>{int32_t{3}});
    activity->ClearCalls();
    EXPECT_TRUE(activity->Calls().empty());
}

TEST_F(Activity, FoundByNameAndCallableFromManyThreads) {
    EXPECT_EQ(android::JavaBridge::CurrentActivity(), activity);
    EXPECT_EQ(android::JavaBridge::FindObject("nothing"), nullptr);
    std::vector<std::thread> threads;
    // The lambda captures nothing, so each thread reaches the activity only through the bridge.
    // Four threads with 50 calls each make the 200 expected below.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 50; ++i) {
                auto a = android::JavaBridge::CurrentActivity();
                a->Call(i % 2 ? "ReadFile" : "ReadFileFromZip", {std::string("updata/a.bndl")});
            }
        });
    // All threads must finish before the records are counted.
    for (auto& t : threads) t.join();
    EXPECT_EQ(activity->Calls().size(), 200u);
    android::JavaBridge::Unregister(android::JavaBridge::CurrentActivityName);
    // The fixture still holds the activity, so null here comes from the removed registration and
    // not from the object's end.
    EXPECT_EQ(android::JavaBridge::CurrentActivity(), nullptr);
}

}  // namespace
