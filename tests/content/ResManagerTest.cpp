// The resource manager facade over real packed content: its start-up, the
// synchronous, asynchronous and waiter loads, releases by path (which give
// back exactly what their load took), existence checks, the soft restart
// and callbacks that raise.
#include <filesystem>
#include <stdexcept>

#include "ResManagerFixture.h"
#include "content/QuikAssetFileMap.h"
#include "framework/TimeSnapShot.h"
#include "support/BundleBuilder.h"

namespace contenttest {
namespace {

using FrameWork::ResManager;
using FrameWork::WaitForLoad;
using host::AssetKind;

class ResManagerTest : public ResManagerFixture {
protected:
    // Swaps the dependency list in the registry's own record, so later loads see the new one as
    // they would after a hot update. A failed assertion here only leaves this helper; the calling
    // test runs on.
    void SetDepends(const std::string& bundle, std::vector<std::string> depends) {
        auto record = FrameWork::AssetBundleVersionControl::Instance().GetAssetBundleInfo(bundle);
        ASSERT_TRUE(record);
        auto guard = FrameWork::CatalogueLock::Write();
        record->DependsAssetBundles = std::move(depends);
    }
    // The asset a load called back with, and whether it called back.
    struct Answer {
        bool called = false;
        std::shared_ptr<host::Asset> asset;
    };
    // The callback keeps a reference, so the Answer must live until the load has called back.
    ResManager::AssetCallback Into(Answer& answer) {
        return [&answer](std::shared_ptr<host::Asset> asset) {
            answer.called = true;
            answer.asset = std::move(asset);
        };
    }
};

TEST_F(ResManagerTest, InitIsOneStepThenOneFrameAndNothingWorksBeforeIt) {
    PackStandard(nlohmann::json::array({StandardPackage()}));
    FrameWork::AssetBundleRouting::Instance().FirstInstall = true;
    ASSERT_EQ(StartCatalogue().error, "");
    auto manager = Host().CreateObject("App")->AddComponent<ResManager>();
    ResManager::SetInstance(manager.get());

    Answer answer;
    manager->LoadAsy("UI/X/x.txt", AssetKind::Any, Into(answer));
    EXPECT_TRUE(answer.called);
    EXPECT_FALSE(answer.asset);
    EXPECT_EQ(manager->Load("UI/X/x.txt", AssetKind::Any), nullptr);
    manager->LoadMapping("/");
    manager->Reset();
    manager->UnLoadAsset("UI/X/x.txt");
    Frame(2);  // after-frame ticks with no back end
    EXPECT_EQ(Host().Records().Count("bundle.load"), 0u);
    EXPECT_FALSE(manager->InitFinish);

    // Init must close every timing stage it opens, so the depth measured here has to be the same
    // afterwards.
    const size_t openStages = FrameWork::TimeSnapShot::_Track.size();
    // StartRoutine runs Init up to its first suspension, so the manager is usable at once while
    // the task still needs one frame to end.
    auto task = manager->StartRoutine(manager->Init());
    EXPECT_TRUE(manager->InitFinish);
    EXPECT_TRUE(manager->ResImp());
    EXPECT_FALSE(task->IsDone());
    EXPECT_EQ(FrameWork::TimeSnapShot::_Track.size(), openStages);
    EXPECT_TRUE(logs.Contains("ResManager Init"));
    Frame();
    EXPECT_TRUE(task->IsDone());
    res = manager.get();
    EXPECT_TRUE(res->Load<host::TextAsset>("UI/X/x.txt"));
}

TEST_F(ResManagerTest, UnknownPathsAnswerBeforeReturningAndKnownOnesAlwaysOnALaterFrame) {
    Start();
    // The empty path and a path outside the packed content are treated alike: null in the call
    // itself and no load recorded, so nothing needs releasing.
    for (const char* path : {"", "UI/Q/q.txt"}) {
        SCOPED_TRACE(path);
        Answer answer;
        res->LoadAsy(path, AssetKind::Any, Into(answer));
        EXPECT_TRUE(answer.called);
        EXPECT_FALSE(answer.asset);
        EXPECT_EQ(res->Load(path, AssetKind::Any), nullptr);
        EXPECT_EQ(Back().HeldLoads(path), 0u);
    }

    ASSERT_TRUE(res->Load<host::TextAsset>("UI/X/x.txt"));
    std::string text;
    res->LoadAsy<host::TextAsset>(
        "UI/X/x.txt", [&](std::shared_ptr<host::TextAsset> asset) { text = asset ? asset->Text() : "null"; });
    EXPECT_EQ(text, "");  // every bundle is held, the asset still loads on the host's time
    Frame();
    EXPECT_EQ(text, "x");
    EXPECT_EQ(Count("ui/x.bndl"), 2);

    // An asset the bundle lacks: null, and the uses stay until released.
    Answer missing;
    // The path still resolves to ui/x.bndl, so the load takes a use, 2 to 3, before the asset
    // turns out to be absent. The caller must release it like a good load, which brings the count
    // back to 2.
    res->LoadAsy("UI/X/none.txt", AssetKind::Any, Into(missing));
    Frame();
    EXPECT_TRUE(missing.called);
    EXPECT_FALSE(missing.asset);
    EXPECT_EQ(Count("ui/x.bndl"), 3);
    res->UnLoadAsset("UI/X/none.txt");
    EXPECT_EQ(Count("ui/x.bndl"), 2);
}

TEST_F(ResManagerTest, EachReleaseGivesBackOneLoadAndTheLastOneUnloadsAfterTheTick) {
    Start();
    auto x = res->Load<host::TextAsset>("UI/X/x.txt");
    res->Load<host::TextAsset>("UI/X/x.txt");
    res->UnLoadAsset("UI/X/x.txt");
    Frame();
    EXPECT_EQ(Count("ui/x.bndl"), 1);
    EXPECT_FALSE(x->IsDestroyed());
    res->UnLoadAsset("UI/X/x.txt");
    // At zero uses the bundle only moves to the waiting cache; it and its dependency are still
    // listed as loaded until the frame's tick unloads them and destroys the asset.
    EXPECT_EQ(CacheOf("ui/x.bndl"), "ReadyToUnLoad");
    EXPECT_EQ(res->LoadAssetBundles(), (std::vector<std::string>{"ui/x.bndl", "ui/d.bndl"}));
    Frame();
    EXPECT_TRUE(x->IsDestroyed());
    EXPECT_TRUE(res->LoadAssetBundles().empty());

    // Releases with no load left to give back change nothing.
    auto e = res->Load<host::TextAsset>("UI/E/e.txt");
    // Three kinds of surplus release: a load already given back, an unmapped path and an empty
    // one. The held ui/e.bndl shows that none takes a use from another load.
    for (const char* path : {"UI/X/x.txt", "UI/Q/q.txt", ""}) res->UnLoadAsset(path);
    EXPECT_EQ(Count("ui/e.bndl"), 1);
    EXPECT_FALSE(logs.Contains("given back more often"));
}

TEST_F(ResManagerTest, AReleaseGivesBackWhatItsLoadTookWhateverTheVersionDataSaysNow) {
    Start();
    res->Load<host::TextAsset>("UI/X/x.txt");  // x, d
    res->Load<host::TextAsset>("UI/E/e.txt");  // e
    // A release that read the catalogue now would give back x and e, dropping the use of e that
    // e.txt still needs and leaving d held for good.
    SetDepends("ui/x.bndl", {"ui/e.bndl"});    // a hot update between load and release
    res->UnLoadAsset("UI/X/x.txt");
    EXPECT_EQ(Count("ui/e.bndl"), 1);
    EXPECT_EQ(CacheOf("ui/d.bndl"), "ReadyToUnLoad");
    Frame();
    EXPECT_TRUE(Held("ui/e.bndl"));
    EXPECT_FALSE(Held("ui/d.bndl"));

    // The oldest load goes first.
    res->Load<host::TextAsset>("UI/X/x.txt");  // x, e
    SetDepends("ui/x.bndl", {"ui/d.bndl"});
    res->Load<host::TextAsset>("UI/X/x.txt");  // x, d
    EXPECT_EQ(Count("ui/e.bndl"), 2);
    // Gives back the first load's x and e. That takes e from 2 to 1 and x from 2 to 1, and leaves
    // the d of the second load alone.
    res->UnLoadAsset("UI/X/x.txt");
    EXPECT_EQ(Count("ui/e.bndl"), 1);
    EXPECT_EQ(Count("ui/d.bndl"), 1);
    EXPECT_EQ(Count("ui/x.bndl"), 1);
    EXPECT_FALSE(logs.Contains("given back more often"));
}

TEST_F(ResManagerTest, ALoadReleasedInFlightGivesItsUsesBackWhenTheyArrive) {
    Start();
    Answer answer;
    res->LoadAsy("UI/X/x.txt", AssetKind::Any, Into(answer));
    // The record of the load goes at once, but the bundles are still on their way. Their uses are
    // given back on arrival, and the callback is still called.
    res->UnLoadAsset("UI/X/x.txt");
    EXPECT_EQ(Back().HeldLoads("UI/X/x.txt"), 0u);
    driver->PumpUntil([&] { return answer.called; }, 5);
    EXPECT_TRUE(answer.called);
    Frame();
    EXPECT_FALSE(Held("ui/x.bndl"));
    EXPECT_FALSE(Held("ui/d.bndl"));
    EXPECT_FALSE(logs.Contains("given back more often"));
}

TEST_F(ResManagerTest, UnloadAllAndResetForgetTheLoadsTheyEnded) {
    Start();
    res->Load<host::TextAsset>("UI/X/x.txt");
    res->UnLoadAllAssetBundle(false);
    // If the record outlived the bundles, the next load would make a second entry and the second
    // release below would give back a use nobody holds.
    EXPECT_EQ(Back().HeldLoads("UI/X/x.txt"), 0u);
    res->Load<host::TextAsset>("UI/X/x.txt");
    res->UnLoadAsset("UI/X/x.txt");
    res->UnLoadAsset("UI/X/x.txt");
    // No frame has passed since the release, so the bundle is still held and the count is a real
    // 0; Count would give -1000 for a bundle no cache holds.
    EXPECT_EQ(Count("ui/x.bndl"), 0);
    res->Load<host::TextAsset>("UI/E/e.txt");
    res->Reset();
    EXPECT_EQ(Back().HeldLoads("UI/E/e.txt"), 0u);
}

// Takes the waiter by value so that the suspended routine keeps it alive. The frame number goes
// out through the pointer, whose target must outlive the routine.
host::Routine AwaitLoad(std::shared_ptr<WaitForLoad> wait, long long* resumedAt) {
    co_await std::shared_ptr<host::Waiter>(wait);
    *resumedAt = host::Host::Current().Time().frameCount;
}

// Polls the waiter in each update and notes the first frame in which it no longer waits, as the
// yardstick for the routine's resume.
struct FillProbe : host::Component {
    std::shared_ptr<WaitForLoad> wait;
    long long filledAt = -1;
    void OnUpdate() override {
        if (filledAt < 0 && !wait->KeepWaiting()) filledAt = host::Host::Current().Time().frameCount;
    }
};

TEST_F(ResManagerTest, AWaiterResumesItsRoutineOnTheFirstPollAfterTheLoadEnded) {
    struct Case {
        const char* name;
        bool removeBundle;
    };
    for (const Case c : {Case{"asset", false}, Case{"missing bundle", true}}) {
        SCOPED_TRACE(c.name);
        // Each case runs on a fresh device. The framework's own SetUp and TearDown enclose the
        // loop, so the calls still pair up.
        TearDown();
        SetUp();
        Start();
        // The catalogue still lists the bundle, so the path resolves and the failure comes from
        // the file load, after the waiter was returned.
        if (c.removeBundle) std::filesystem::remove(PathOf("ui/x.bndl"));
        auto wait = res->LoadAsy<host::TextAsset>("UI/X/x.txt");
        EXPECT_TRUE(wait->KeepWaiting());
        auto probe = Host().CreateObject("probe")->AddComponent<FillProbe>();
        probe->wait = wait;
        long long resumedAt = -1;
        probe->StartRoutine(AwaitLoad(wait, &resumedAt));
        driver->PumpUntil([&] { return resumedAt >= 0; }, 10);
        ASSERT_GE(resumedAt, 0);
        EXPECT_EQ(resumedAt, probe->filledAt);
        EXPECT_EQ(wait->bIsEmpty, c.removeBundle);
        EXPECT_EQ(!wait->LoadObject, c.removeBundle);
    }
}

TEST_F(ResManagerTest, AnAssetExistsWhenItsBundleAndEveryDependencyArePresentAndValid) {
    // Downloaded copies (routed to the download folder) over packaged ones.
    PackStandard(nlohmann::json::array({StandardPackage()}));
    PackStandard(nlohmann::json::array({StandardPackage()}), {}, DownloadRoot(), "Update");
    // FirstInstall is not set here, so the start takes the downloaded version data and the bundles
    // route to the download folder.
    ASSERT_EQ(StartCatalogue().error, "");
    res = StartResources();
    const std::string e = DownloadRoot() + "/ui/e.bndl";
    std::string damaged = Read(e);
    // Changing one byte in the middle alters the MD5 but not the size, so just the stricter check
    // can notice.
    damaged[damaged.size() / 2] ^= 0x5a;
    Write(e, damaged);
    struct Case {
        const char* name;
        const char* path;
        bool md5;
        bool exists;
    };
    // The file of UI/Y/y.txt is whole; it fails the MD5 check through its dependency ui/e.bndl.
    // UI/X/x.txt depends on ui/d.bndl alone and is not touched by the damage.
    const Case cases[] = {
        {"no dependencies", "UI/E/e.txt", false, true},  // size still matches
        {"damaged, size check", "UI/Y/y.txt", false, true},
        {"damaged, MD5 check", "UI/Y/y.txt", true, false},
        {"damaged bundle itself", "UI/E/e.txt", true, false},
        {"sound dependencies", "UI/X/x.txt", true, true},
        {"unknown path", "UI/Q/q.txt", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config->DownLoadMD5Check = c.md5;
        EXPECT_EQ(res->CheckAssetExist(c.path), c.exists);
    }
    EXPECT_TRUE(logs.Contains("CheckAssetExist: cannot find asset info: UI/Q/q.txt"));
    std::filesystem::remove(DownloadRoot() + "/ui/d.bndl");
    EXPECT_FALSE(res->CheckAssetExist("UI/X/x.txt"));
    EXPECT_EQ(res->GetDependAssetBundles("UI/Y/y.txt"), (std::vector<std::string>{"ui/d.bndl", "ui/e.bndl"}));
    EXPECT_EQ(res->GetDependAssetBundles("UI/Q/q.txt"), std::nullopt);
    EXPECT_EQ(res->GetDependAssetBundleWithBundleName("ui/none.bndl"), std::nullopt);
}

TEST_F(ResManagerTest, PackagedBundlesExistWithoutAnyFileBeingLookedAt) {
    Start();
    // These bundles route to the packaged root, so the answer is true even with both files gone
    // and the MD5 check on.
    for (const char* bundle : {"ui/x.bndl", "ui/d.bndl"}) std::filesystem::remove(PathOf(bundle));
    config->DownLoadMD5Check = true;
    EXPECT_TRUE(res->CheckAssetExist("UI/X/x.txt"));
}

TEST_F(ResManagerTest, ResetKeepsLoadedObjectsAndResolvesPathsMappedSince) {
    Device(FrameWork::ApplicationQuality::Low);
    auto package = StandardPackage();
    package["cache"] = {{"ui/e.bndl", 0x4}};
    Start(package);
    auto x = res->Load<host::TextAsset>("UI/X/x.txt");
    ASSERT_TRUE(x);
    res->Load<host::TextAsset>("UI/E/e.txt");
    EXPECT_EQ(res->Load<host::TextAsset>("UI/N/n.txt"), nullptr);

    PackStandard(nlohmann::json::array({package}), {{"UI/N/n.txt", "n"}});
    FrameWork::AssetBundleVersionControl::Instance().Reset();
    res->Reset();
    EXPECT_FALSE(x->IsDestroyed());
    EXPECT_EQ(Unloads("ui/x.bndl", false), 1u);
    EXPECT_FALSE(Held("ui/x.bndl"));
    // Named in the package's cache entry, this bundle stays in its cache through the reset while
    // ui/x.bndl goes.
    EXPECT_EQ(CacheOf("ui/e.bndl"), "Inside");
    auto n = res->Load<host::TextAsset>("UI/N/n.txt");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->Text(), "n");
}

TEST_F(ResManagerTest, StartingWithoutMainVersionDataStillBuildsTheLoader) {
    CleanRegistry({"/"});
    res = StartResources();
    ASSERT_TRUE(Back().Factory());
    EXPECT_TRUE(Factory().Loader());
    Answer answer;
    res->LoadAsy("UI/X/x.txt", AssetKind::Any, Into(answer));
    EXPECT_TRUE(answer.called);
    EXPECT_EQ(res->GetAssetBundle("ui/x.bndl"), nullptr);
    EXPECT_TRUE(res->LoadAssetBundles().empty());
}

TEST_F(ResManagerTest, APackageWhoseMapFailsIsLoggedAndSkipped) {
    PackStandard(nlohmann::json::array({StandardPackage(), {{"path", "/dlc1"}}}), {{"dlc1/z/z.txt", "z"}});
    FrameWork::AssetBundleRouting::Instance().FirstInstall = true;
    ASSERT_EQ(StartCatalogue().error, "");
    auto entry = FrameWork::AssetBundleVersionControl::Instance().GetPackagePathItem("/dlc1");
    ASSERT_TRUE(entry);
    // Names are worked out from the package's own entry so that the broken bundle lands on the
    // file the manager will open.
    const std::string mapBundle = FrameWork::QuikAssetFileMap::MapBundleFileName(entry->MapBundlePath);
    // The bundle itself is well formed and holds an asset of the right name; its two bytes of
    // content are what fails, so the error comes from reading the map.
    testsupport::BundleBuilder broken;
    broken.Add(FrameWork::QuikAssetFileMap::MapAssetName(entry->MapAssetPath), std::string("\x01\x00", 2));
    broken.Write(FrameWork::AssetBundleRouting::Instance().RoutingPath(mapBundle));
    res = StartResources();
    EXPECT_TRUE(logs.Contains("Failed to load the asset file map of package '/dlc1'"));
    EXPECT_TRUE(res->Load<host::TextAsset>("UI/X/x.txt"));
    EXPECT_EQ(res->GetAssetInfo("dlc1/z/z.txt"), nullptr);
}

TEST_F(ResManagerTest, ACallbackThatRaisesIsReportedAndTheOtherLoadsStillAnswer) {
    Start();
    // Holds the bundles beforehand, so both asynchronous loads can end in the one frame pumped
    // below.
    res->Load<host::TextAsset>("UI/X/x.txt");
    int answered = 0;
    res->LoadAsy("UI/X/x.txt", AssetKind::Any,
                 [](std::shared_ptr<host::Asset>) { throw std::runtime_error("callback boom"); });
    res->LoadAsy("UI/X/x.txt", AssetKind::Any,
                 [&](std::shared_ptr<host::Asset> asset) { answered += asset != nullptr; });
    Frame();
    EXPECT_EQ(answered, 1);
    EXPECT_TRUE(driver->LogContains("callback boom"));
    EXPECT_TRUE(logs.Contains("Failed to run the load callback of 'UI/X/x.txt'"));
    // Called before the load returns, it reaches the caller.
    EXPECT_THROW(res->LoadAsy("UI/Q/q.txt", AssetKind::Any,
                              [](std::shared_ptr<host::Asset>) { throw std::runtime_error("now"); }),
                 std::runtime_error);
}

}  // namespace
}  // namespace contenttest
