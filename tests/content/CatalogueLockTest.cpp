/*
 * Stresses the catalogue's locking with three reader threads and one writer. The readers look up
 * records, query the main package's data and read the routing, while the main thread adds,
 * removes, reroutes, reloads and replaces the same data for 200 rounds. Each round ends with the
 * main package back at the same 50 records, which gives the final checks a known state. The
 * threads meet through three atomics: one stops the readers, the other two count their work.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "CatalogueFixture.h"
#include "VersionBytes.h"
#include "content/CatalogueLock.h"

namespace contenttest {
namespace {

using FrameWork::AssetBundleInfo;
using FrameWork::AssetBundleRouting;
using FrameWork::AssetBundleVersionControl;
using FrameWork::AssetBundleVersionInfo;
using FrameWork::CatalogueLock;
using FrameWork::RountingType;

// Size 3 and key "m" are the values the workers pass to ChcekAssetInfo, and 3 is also the length
// of the "abc" file written for main0.bndl.
std::shared_ptr<AssetBundleInfo> Rec(const std::string& name) {
    auto r = std::make_shared<AssetBundleInfo>();
    r->assetBundleName = name;
    r->size = 3;
    r->md5key = "m";
    return r;
}

class CatalogueLockTest : public CatalogueFixture {};

// Download and extraction workers read the registry, the index and the
// records while the main thread changes all three; run under
// ThreadSanitizer this shows whether every access is guarded.
TEST_F(CatalogueLockTest, WorkersReadWhileTheMainThreadChangesTheCatalogue) {
    CleanRegistry({"/", "/dlc"});
    auto& registry = AssetBundleVersionControl::Instance();
    auto main = std::make_shared<AssetBundleVersionInfo>("/");
    auto dlc = std::make_shared<AssetBundleVersionInfo>("/dlc");
    for (int i = 0; i < 50; ++i) main->AddAssetInfo(Rec("main" + std::to_string(i) + ".bndl"));
    dlc->AddAssetInfo(Rec("dlc.bndl"));
    registry.LoadAssetBundlerVersionInfo("/", main);
    registry.LoadAssetBundlerVersionInfo("/dlc", dlc);
    Write(DownloadRoot() + "/main0.bndl", "abc");

    // Holds the names main0 to main49 again, so loading it brings back the set the test began
    // with.
    VersionBytes replacement;
    for (int i = 0; i < 50; ++i) replacement.records.push_back({"main" + std::to_string(i) + ".bndl", 3});
    const std::string replacementBytes = replacement.New();

    std::atomic<bool> stop{false};
    std::atomic<long> found{0};
    std::atomic<long> checks{0};
    // The seed shifts which lookups go to the second package: worker 0 asks for dlc.bndl at i = 0,
    // 7, 14 and so on, worker 1 at 6, 13, 20. The names main50 to main59 are in no package, so
    // misses are exercised too.
    auto worker = [&](int seed) {
        long localFound = 0;
        while (!stop.load()) {
            for (int i = 0; i < 60; ++i) {
                std::string name = (i + seed) % 7 == 0 ? "dlc.bndl" : "main" + std::to_string(i) + ".bndl";
                if (auto record = registry.GetAssetBundleInfo(name)) {
                    // The record outlives the lookup, but the main thread may reroute it
                    // meanwhile, so reading its path needs the read lock. The guard ends with this
                    // block, before the registry is called again.
                    auto guard = CatalogueLock::Read();
                    if (!record->AssetBundlePath().empty()) ++localFound;
                }
            }
            if (auto data = registry.GetAssetBundleVersionInfo("/")) {
                data->CheckResourceCorrect();
                data->ChcekAssetInfo("main1.bndl", "m", 3);
                data->TotalFileSize();
                data->InfoList();
            }
            if (auto mainInfo = AssetBundleRouting::Instance().MainVersionInfo())
                mainInfo->GetAssetInfo("main2.bndl");
            (void)AssetBundleRouting::Instance().OverrideInstall.load();
            ++checks;
        }
        // Added once, after the loop, so the total is complete only when the workers are joined.
        found += localFound;
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < 3; ++i) workers.emplace_back(worker, i);

    for (int round = 0; round < 200; ++round) {
        main->AddAssetInfo(Rec("late" + std::to_string(round) + ".bndl"));
        main->RemoveAssetInfo("main" + std::to_string(round % 50) + ".bndl");
        main->SetAssetBundleInfoRouting(round % 2 ? RountingType::Local : RountingType::Update);
        if (round % 20 == 0) {
            ASSERT_TRUE(main->DeserializeNew(replacementBytes));
            // Bytes that cannot be parsed must be refused while readers are active. The load that
            // follows restores the 50 records whatever the refused one left behind.
            EXPECT_FALSE(main->DeserializeNew("broken"));
            ASSERT_TRUE(main->DeserializeNew(replacementBytes));
        }
        if (round % 10 == 0) {
            // Between the removal and the new load the package is absent, so workers must cope
            // with a failed lookup. Giving up the test's reference to the old data may leave a
            // worker holding the last one.
            registry.RemoveAssetBunldeVersionInfo("/dlc");
            auto next = std::make_shared<AssetBundleVersionInfo>("/dlc");
            next->AddAssetInfo(Rec("dlc.bndl"));
            registry.LoadAssetBundlerVersionInfo("/dlc", next);
            dlc = next;
        }
        // Drops the "late" record of this round and brings back the removed "main" one, so the
        // list does not grow.
        main->RemoveAllAssetInfo();
        main->DeserializeNew(replacementBytes);
        AssetBundleRouting::Instance().OverrideInstall = round % 3 == 0;
    }
    // Let the workers run at least a few rounds against the final state.
    while (checks.load() < 30) std::this_thread::yield();
    // Must be set before the joins, because the workers loop until they see it.
    stop = true;
    for (auto& t : workers) t.join();
    EXPECT_GT(found.load(), 0);
    EXPECT_EQ(main->InfoList().size(), 50u);
    EXPECT_TRUE(registry.GetAssetBundleInfo("dlc.bndl"));
}

}  // namespace
}  // namespace contenttest
