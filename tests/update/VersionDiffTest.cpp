/*
 * Runs the version diff against real files on the test device. A table of cases yields local and
 * remote version data plus the matching download and temporary copies, and the names the diff
 * lists are compared with the table's columns. Further tests build small version data of their own
 * for checksum checks, a missing side, records shared by both sides and odd temporary tags. The
 * last one covers the merged main version made for a hot update. Diff changes the routing of the
 * remote records it is given, so the order of calls on the same data matters.
 */
#include <stdexcept>

#include "VersionDiffFixture.h"

namespace updatetest {
namespace {

// How the local version data knows the bundle: no record, one routed Local, or one routed Update.
enum class Local { None, Packaged, Downloaded };
enum class File { Missing, Intact, Damaged };

// One bundle's state on the device and whether a diff should list it. The two expectations differ
// only where an intact temporary copy can stand in for a missing or damaged download.
struct DiffCase {
    const char* name;
    Local local;
    // True when the remote record describes other bytes than the local one; the files on disk hold
    // the local bytes either way.
    bool changed;
    File download;  // the download folder's copy, judged against the local record
    File temp;      // the copy under the temporary folder's tag "7"
    // Expected with the temporary tag "7"; the next field is for an empty tag, where temporary
    // copies don't count.
    bool listedWithTemp;
    bool listedWithout;
};

// The order matters, because the expected names are read off in table order and compared with the
// diff's order. For example, interrupted.bndl has no download but an intact temporary copy, so it
// is listed only without the tag. changed-with-copy.bndl is listed both ways, since its copies
// hold the old bytes.
const DiffCase kCases[] = {
    {"identical.bndl", Local::Downloaded, false, File::Intact, File::Missing, false, false},
    {"packaged.bndl", Local::Packaged, false, File::Missing, File::Missing, false, false},
    {"packaged-changed.bndl", Local::Packaged, true, File::Missing, File::Missing, true, true},
    {"interrupted.bndl", Local::Downloaded, false, File::Missing, File::Intact, false, true},
    {"damaged.bndl", Local::Downloaded, false, File::Damaged, File::Missing, true, true},
    {"damaged-with-copy.bndl", Local::Downloaded, false, File::Damaged, File::Intact, false, true},
    {"changed-with-copy.bndl", Local::Downloaded, true, File::Intact, File::Intact, true, true},
    {"new.bndl", Local::None, false, File::Missing, File::Missing, true, true},
    {"damaged-copy.bndl", Local::Downloaded, false, File::Intact, File::Damaged, false, false},
};

// The two version pointers stay null until SetUpCases runs; tests that build their own data leave
// them unused.
class VersionDiffTest : public VersionDiffFixture {
protected:
    // Local and remote version data over the case table, with the files the
    // cases describe on the device.
    void SetUpCases() {
        local = std::make_shared<AssetBundleVersionInfo>("/");
        remote = std::make_shared<AssetBundleVersionInfo>("/");
        for (const auto& c : kCases) {
            std::string bytes = BundleBytes(std::string("v1 ") + c.name);
            // The bundle's name goes into its content, so no two cases share bytes or a checksum.
            std::string newBytes = c.changed ? BundleBytes(std::string("v2, changed ") + c.name) : bytes;
            // Remote records arrive as Local or Web from the server's point
            // of view; the diff routes them all.
            remote->Infos()->Add(c.name, MakeRecord(c.name, newBytes, RountingType::Web));
            if (c.local != Local::None) {
                auto routing = c.local == Local::Packaged ? RountingType::Local : RountingType::Update;
                local->Infos()->Add(c.name, MakeRecord(c.name, bytes, routing));
            }
            Place(Downloaded(c.name), c.download, bytes);
            Place(Temp("7", c.name), c.temp, bytes);
        }
    }
    // Missing writes nothing. Damaged keeps the first half of the bytes, so the size alone already
    // gives it away, with or without checksum checks.
    static void Place(const std::string& path, File file, const std::string& bytes) {
        if (file == File::Intact) Write(path, bytes);
        if (file == File::Damaged) Write(path, bytes.substr(0, bytes.size() / 2));
    }
    static std::vector<std::string> Expected(bool withTemp) {
        std::vector<std::string> names;
        for (const auto& c : kCases)
            if (withTemp ? c.listedWithTemp : c.listedWithout) names.push_back(c.name);
        return names;
    }
    VersionPtr local;
    VersionPtr remote;
};

TEST_F(VersionDiffTest, ListsWhatTheDeviceLacksInRemoteOrderAndRoutesEveryRemoteRecordUpdate) {
    SetUpCases();
    // With the tag, four names are expected: packaged-changed, damaged, changed-with-copy and new.
    EXPECT_EQ(Names(Helper::Diff(local, remote, "7")), Expected(true));
    for (const auto& record : remote->InfoList())
        EXPECT_EQ(record->Rounting, RountingType::Update) << record->assetBundleName;
    // This second run gets remote records the first one already routed Update, and must still
    // judge by the local routing. Without the tag, interrupted and damaged-with-copy join the
    // list, making six.
    EXPECT_EQ(Names(Helper::Diff(local, remote, "")), Expected(false));
    // The local side is only looked at.
    EXPECT_EQ(local->GetAssetInfo("packaged.bndl")->Rounting, RountingType::Local);
    // A usable temporary copy is only taken into account; the diff doesn't move or delete it.
    EXPECT_TRUE(Exists(Temp("7", "interrupted.bndl")));
}

TEST_F(VersionDiffTest, IdenticalDataGivesAnEmptyListYetEveryRemoteRecordIsRoutedUpdate) {
    std::string a = BundleBytes("a"), b = BundleBytes("bb");
    // Only a.bndl needs a file: b.bndl is routed Local, so its absence from the download folder
    // doesn't count as missing.
    Write(Downloaded("a.bndl"), a);
    auto localData = MakeVersion(
        "/", {MakeRecord("a.bndl", a, RountingType::Update), MakeRecord("b.bndl", b, RountingType::Local)});
    auto remoteData = MakeVersion(
        "/", {MakeRecord("a.bndl", a, RountingType::Local), MakeRecord("b.bndl", b, RountingType::Local)});
    auto diff = Helper::Diff(localData, remoteData, "");
    EXPECT_EQ(diff->FileCount(), 0);
    EXPECT_EQ(diff->FileByteSize(), 0u);
    for (const auto& record : remoteData->InfoList()) EXPECT_EQ(record->Rounting, RountingType::Update);
}

TEST_F(VersionDiffTest, WithMd5ChecksAFileOfTheRightSizeButOtherBytesIsDamaged) {
    config->DownLoadMD5Check = true;
    std::string good = BundleBytes("good"), forged = good;
    // Flipping bits in one byte keeps the length, so a size comparison can't tell the two files
    // apart and only the checksum can.
    forged[forged.size() / 2] ^= 0x55;
    Write(Downloaded("good.bndl"), good);
    Write(Downloaded("forged.bndl"), forged);
    auto localData = MakeVersion("/", {MakeRecord("good.bndl", good, RountingType::Update),
                                       MakeRecord("forged.bndl", good, RountingType::Update)});
    auto remoteData = MakeVersion("/", {MakeRecord("good.bndl", good, RountingType::Local),
                                        MakeRecord("forged.bndl", good, RountingType::Local)});
    EXPECT_EQ(Names(Helper::Diff(localData, remoteData, "")), (std::vector<std::string>{"forged.bndl"}));
}

TEST_F(VersionDiffTest, OneSideMissingListsTheOtherSideAndBothMissingIsAnError) {
    auto data = MakeVersion("/", {MakeRecord("x.bndl", "x", RountingType::Local),
                                  MakeRecord("y.bndl", "yy", RountingType::Local)});
    const std::vector<std::string> all{"x.bndl", "y.bndl"};
    for (bool check : {true, false}) {
        SCOPED_TRACE(check ? "Diff" : "DiffWithoutCheck");
        // Both forms must treat a missing side alike, so the same expectations run over each of
        // them.
        auto diff = [check](const VersionPtr& a, const VersionPtr& b) {
            return check ? Helper::Diff(a, b, "") : Helper::DiffWithoutCheck(a, b);
        };
        EXPECT_EQ(Names(diff(nullptr, data)), all);
        EXPECT_EQ(Names(diff(data, nullptr)), all);
        // One byte for "x" plus two for "yy".
        EXPECT_EQ(diff(nullptr, data)->FileByteSize(), 3u);
        try {
            diff(nullptr, nullptr);
            // Reached only if the call returned; without it, a diff that throws nothing would pass
            // unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "oldVersion or newVersion is nil");
        }
    }
    // One side missing changes no routing.
    EXPECT_EQ(data->GetAssetInfo("x.bndl")->Rounting, RountingType::Local);
}

TEST_F(VersionDiffTest, WithoutCheckListsChangedAndNewRecordsAndTouchesNeitherFilesNorRouting) {
    SetUpCases();
    // With the downloads gone, a diff that looked at files would also list unchanged bundles such
    // as identical.bndl.
    fs::remove_all(DownloadRoot());
    std::vector<std::string> expected;
    // File state plays no part here, which leaves packaged-changed, changed-with-copy and new.
    for (const auto& c : kCases)
        if (c.changed || c.local == Local::None) expected.push_back(c.name);
    EXPECT_EQ(Names(Helper::DiffWithoutCheck(local, remote)), expected);
    // Web is the routing SetUpCases gave the remote records, so any rerouting would show.
    for (const auto& record : remote->InfoList()) EXPECT_EQ(record->Rounting, RountingType::Web);
}

// Version data built from the local records (a diff of data with itself,
// or the unchanged set) shares records with the local side: a packaged one
// is still judged as packaged, not as a download that is missing.
TEST_F(VersionDiffTest, ARecordSharedByBothSidesIsJudgedAsItWasLocally) {
    std::string bytes = BundleBytes("p");
    auto data = MakeVersion("/", {MakeRecord("p.bndl", bytes, RountingType::Local)});
    // No file exists for p.bndl. Were the shared record rerouted to Update before being judged, it
    // would look like a lost download and be listed.
    EXPECT_EQ(Helper::Diff(data, data, "")->FileCount(), 0);
    EXPECT_EQ(data->GetAssetInfo("p.bndl")->Rounting, RountingType::Update);
}

TEST_F(VersionDiffTest, ATemporaryTagThatLeavesTheTemporaryFolderFindsNoCopy) {
    std::string bytes = BundleBytes("t");
    auto localData = MakeVersion("/", {MakeRecord("t.bndl", bytes, RountingType::Update)});
    auto remoteData = MakeVersion("/", {MakeRecord("t.bndl", bytes, RountingType::Local)});
    // An intact copy sits exactly where the tag "../escape" would lead if simply joined to the
    // path, and another directly in the temporary folder. The bundle has no download, so finding
    // either one would take it off the list.
    Write(FrameWork::PathTool::TempDownLoadPath() + "/../escape/t.bndl", bytes);
    Write(FrameWork::PathTool::TempDownLoadPath() + "/t.bndl", bytes);
    for (const char* tag : {"../escape", "/abs", "a\\b"})
        EXPECT_EQ(Names(Helper::Diff(localData, remoteData, tag)), (std::vector<std::string>{"t.bndl"}))
            << tag;
}

}  // namespace
}  // namespace updatetest

namespace updatetest {
namespace {

TEST_F(VersionDiffTest, TheHotUpdateMainVersionHoldsTheUnchangedRecordsUnderTheNewHeader) {
    std::string a = BundleBytes("a"), b = BundleBytes("b"), b2 = BundleBytes("b, changed");
    Write(Downloaded("b.bndl"), b);
    auto localData = MakeVersion(
        "/", {MakeRecord("a.bndl", a, RountingType::Local), MakeRecord("b.bndl", b, RountingType::Update)});
    localData->m_PackVersion = "1.0.8";
    // The remote side differs from the local one in package path, path version and package
    // version, so each header field checked below shows which side it came from.
    auto identical = MakeVersion(
        "/remote", {MakeRecord("a.bndl", a, RountingType::Web), MakeRecord("b.bndl", b, RountingType::Web)});
    identical->m_PathVersion = "13";
    identical->PackageVersion = 4;

    auto all = Helper::GenHotUpdateMainVersion(localData, identical);
    // The pack version and package path come from the local data, the path version and package
    // version from the remote.
    EXPECT_EQ(all->m_PackVersion, std::optional<std::string>("1.0.8"));
    EXPECT_EQ(all->m_PathVersion, std::optional<std::string>("13"));
    EXPECT_EQ(all->PackageVersion, 4);
    EXPECT_EQ(all->PackagePathName, "/");
    EXPECT_EQ(all->filecount, 2);
    // The local records themselves, routed as they were.
    EXPECT_EQ(all->GetAssetInfo("a.bndl"), localData->GetAssetInfo("a.bndl"));
    EXPECT_EQ(all->GetAssetInfo("a.bndl")->Rounting, RountingType::Local);
    EXPECT_EQ(all->GetAssetInfo("b.bndl")->Rounting, RountingType::Update);

    auto changed = MakeVersion(
        "/", {MakeRecord("a.bndl", a, RountingType::Web), MakeRecord("b.bndl", b2, RountingType::Web)});
    auto kept = Helper::GenHotUpdateMainVersion(localData, changed);
    // b.bndl has different bytes on the remote side and drops out, leaving a.bndl alone.
    EXPECT_EQ(kept->InfoList().size(), 1u);
    EXPECT_TRUE(kept->GetAssetInfo("a.bndl"));
    EXPECT_FALSE(kept->GetAssetInfo("b.bndl"));
    // Nothing is saved or registered.
    EXPECT_FALSE(AssetBundleVersionControl::Instance().ContainAssetBundleVersionInfo("/remote"));
}

}  // namespace
}  // namespace updatetest
