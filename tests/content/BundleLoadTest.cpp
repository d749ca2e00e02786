// Bundle loading with dependencies over real packed bundles: one file load
// per bundle shared by every request, counted uses, missing files, the
// duplicate handle of a synchronous load racing an asynchronous one, and
// callbacks that raise.
#include <filesystem>
#include <stdexcept>

#include "ResManagerFixture.h"

namespace contenttest {
namespace {

// Runs against ui/x.bndl, which depends on ui/d.bndl, and ui/y.bndl, which depends on d and
// ui/e.bndl. Asynchronous loads complete in Frame(), so what a test checks before and after that
// call differs.
class BundleLoadTest : public ResManagerFixture {
protected:
    // The pools list their objects whether lent out or free, so the available flag has to be read
    // on each one. A false answer means that a finished load kept a task or request.
    bool AllPooledFree() {
        for (const auto& task : Factory().Loader()->TaskPool().PoolObjects)
            if (!task->available) return false;
        for (const auto& request : Factory().Loader()->RequestPool().PoolObjects)
            if (!request->available) return false;
        return true;
    }
};

TEST_F(BundleLoadTest, RequestsInFlightShareOneFileLoadAndHeldBundlesFinishAtOnce) {
    Start();
    auto& factory = Factory();
    const auto x = Info("UI/X/x.txt");
    int finished = 0;
    factory.LoadAssetBundleAsy(x, [&] { ++finished; });
    factory.LoadAssetBundleAsy(x, [&] { ++finished; });
    EXPECT_EQ(finished, 0);
    // Two requests for x still make two loads, one for x and one for d, because the second request
    // joins the ones under way.
    EXPECT_EQ(factory.Loader()->LoadingCount(), 2u);  // the bundle and its dependency
    Frame();
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(FileLoads("ui/x.bndl"), 1u);
    EXPECT_EQ(FileLoads("ui/d.bndl"), 1u);
    // File loads are shared but uses are not: each request takes one use of x and one of its
    // dependency.
    EXPECT_EQ(Count("ui/x.bndl"), 2);
    EXPECT_EQ(Count("ui/d.bndl"), 2);
    EXPECT_TRUE(AllPooledFree());

    // The pool sizes are noted first so that growth shows: a request for held bundles must reuse
    // free objects.
    const size_t tasks = factory.Loader()->TaskPool().PoolObjects.size();
    const size_t requests = factory.Loader()->RequestPool().PoolObjects.size();
    bool ranInside = false;
    bool freeInside = false;
    factory.LoadAssetBundleAsy(x, [&] {
        ranInside = true;
        // Read inside the callback, because checking after the call would not show whether the
        // pooled objects went back before the callback ran.
        freeInside = AllPooledFree();
    });
    // No Frame() came in between, so with x and d held the callback ran before LoadAssetBundleAsy
    // returned.
    EXPECT_TRUE(ranInside);
    EXPECT_TRUE(freeInside);
    EXPECT_EQ(factory.Loader()->TaskPool().PoolObjects.size(), tasks);
    EXPECT_EQ(factory.Loader()->RequestPool().PoolObjects.size(), requests);
    EXPECT_EQ(Count("ui/x.bndl"), 3);
    EXPECT_EQ(Count("ui/d.bndl"), 3);
    EXPECT_EQ(FileLoads("ui/x.bndl"), 1u);
}

TEST_F(BundleLoadTest, AMissingBundleAnswersNothingAndItsDependencyKeepsTheUseItTook) {
    struct Case {
        const char* name;
        bool archive;  // false: the file is not there at all
        size_t hostRequests;
    };
    for (const Case c : {Case{"file missing", false, 0}, Case{"not an archive", true, 1}}) {
        SCOPED_TRACE(c.name);
        // Rebuilds the fixture for each case. The test framework has already run SetUp once and
        // will run TearDown at the end, so this order keeps the pairs matched.
        TearDown();
        SetUp();
        Start();
        // The file is spoilt after Start, so the catalogue still lists x and the failure appears
        // only when it is loaded.
        if (c.archive)
            Write(PathOf("ui/x.bndl"), "not a zip archive");
        else
            std::filesystem::remove(PathOf("ui/x.bndl"));
        auto& factory = Factory();
        const auto x = Info("UI/X/x.txt");
        bool finished = false;
        factory.LoadAssetBundleAsy(x, [&] { finished = true; });
        EXPECT_FALSE(finished);
        Frame();
        EXPECT_TRUE(finished);
        EXPECT_EQ(Count("ui/d.bndl"), 1);
        EXPECT_EQ(Held("ui/x.bndl"), nullptr);
        // A file that is absent is not even requested from the host, while one with unreadable
        // content costs one request.
        EXPECT_EQ(FileLoads("ui/x.bndl"), c.hostRequests);

        EXPECT_EQ(factory.LoadAssetBundle(x), nullptr);
        // The synchronous attempt fails as well and takes a second use of d; neither failure rolls
        // its use back. UnLoadAsset gives back dependency uses even when the bundle itself is not
        // held, as the release test below shows.
        EXPECT_EQ(Count("ui/d.bndl"), 2);
        EXPECT_EQ(Held("ui/x.bndl"), nullptr);
        EXPECT_TRUE(AllPooledFree());
    }
}

TEST_F(BundleLoadTest, ASynchronousLoadDuringTheAsynchronousOneKeepsOneBundleAndCountsOnIt) {
    Start();
    auto& factory = Factory();
    const auto x = Info("UI/X/x.txt");
    bool finished = false;
    factory.LoadAssetBundleAsy(x, [&] { finished = true; });
    // This call does not wait for the load in flight: it opens its own handles and holds them at
    // once with one use.
    auto sync = factory.LoadAssetBundle(x);
    ASSERT_TRUE(sync);
    EXPECT_EQ(Count("ui/x.bndl"), 1);
    Frame();
    ASSERT_TRUE(finished);
    // The late copies were set aside (their objects kept), the held ones count.
    EXPECT_EQ(Held("ui/x.bndl")->Value(), sync->Value());
    EXPECT_EQ(Count("ui/x.bndl"), 2);
    EXPECT_EQ(Count("ui/d.bndl"), 2);
    // The flag is false because objects may already be in use; unloading the duplicates with true
    // would destroy what they had loaded.
    EXPECT_EQ(Unloads("ui/x.bndl", false), 1u);
    EXPECT_EQ(Unloads("ui/d.bndl", false), 1u);
    EXPECT_EQ(res->LoadAssetBundles(), (std::vector<std::string>{"ui/d.bndl", "ui/x.bndl"}));

    // One release for the asynchronous use and one for the synchronous one. With just one, the
    // count would stay at 1 and Frame() would unload nothing.
    factory.UnLoadAsset(&x);
    factory.UnLoadAsset(&x);
    Frame();
    EXPECT_EQ(Unloads("ui/x.bndl", true), 1u);
    EXPECT_EQ(Unloads("ui/d.bndl", true), 1u);
    EXPECT_TRUE(res->LoadAssetBundles().empty());
    EXPECT_TRUE(sync->Value()->IsUnloaded());
}

TEST_F(BundleLoadTest, ACallbackThatRaisesIsReportedAndTheOtherWaitersAreStillTold) {
    Start();
    auto& factory = Factory();
    const auto x = Info("UI/X/x.txt");
    int told = 0;
    factory.LoadAssetBundleAsy(x, [] { throw std::runtime_error("listener boom"); });
    factory.LoadAssetBundleAsy(x, [&] { ++told; });
    Frame();
    EXPECT_EQ(told, 1);
    // The request whose callback raised keeps its use, since the load itself succeeded.
    EXPECT_EQ(Count("ui/x.bndl"), 2);
    EXPECT_TRUE(AllPooledFree());
    // The exception must not cut the clean-up short, or the finished load would stay registered as
    // running.
    EXPECT_EQ(factory.Loader()->LoadingCount(), 0u);
    EXPECT_TRUE(driver->LogContains("listener boom"));
    EXPECT_TRUE(logs.Contains("listener boom"));

    // Run before the call returns, it reaches the caller; the task is back.
    EXPECT_THROW(factory.LoadAssetBundleAsy(x, [] { throw std::runtime_error("caller boom"); }),
                 std::runtime_error);
    EXPECT_TRUE(AllPooledFree());
}

TEST_F(BundleLoadTest, ReleasesGiveBackHeldUsesAndAnOverReleasedBundleStaysNegative) {
    Start();
    auto& factory = Factory();
    const auto x = Info("UI/X/x.txt");
    const auto y = Info("UI/Y/y.txt");
    factory.LoadAssetBundle(y);  // d, e, y
    // x is not held: only its held dependency loses a use.
    factory.UnLoadAsset(&x);
    EXPECT_EQ(Held("ui/x.bndl"), nullptr);
    // d falls from 1 to 0 and moves to the waiting list even though y, which depends on it, is
    // still held: counts decide, not the dependency graph.
    EXPECT_EQ(Count("ui/d.bndl"), 0);
    EXPECT_EQ(CacheOf("ui/d.bndl"), "ReadyToUnLoad");
    factory.LoadAssetBundle(x);  // d revived, x loaded
    EXPECT_EQ(Count("ui/d.bndl"), 1);
    EXPECT_EQ(CacheOf("ui/d.bndl"), "References");

    // A dependency listed twice is given back twice: d skips 0 and stays.
    {
        auto record = FrameWork::AssetBundleVersionControl::Instance().GetAssetBundleInfo("ui/y.bndl");
        // The guard ends with this block, before UnLoadAsset has to look up the same record's
        // dependencies.
        auto guard = FrameWork::CatalogueLock::Write();
        record->DependsAssetBundles = {"ui/d.bndl", "ui/d.bndl"};
    }
    factory.UnLoadAsset(&y);
    // Starting from the one use that x took, two give-backs lead to 1 - 2 = -1.
    EXPECT_EQ(Count("ui/d.bndl"), -1);
    EXPECT_TRUE(logs.Contains("Bundle 'ui/d.bndl' was given back more often than it was taken"));
    Frame();
    EXPECT_EQ(Unloads("ui/d.bndl", true), 0u);
    EXPECT_EQ(CacheOf("ui/d.bndl"), "References");
    EXPECT_EQ(Unloads("ui/y.bndl", true), 1u);
}

TEST_F(BundleLoadTest, AdoptingAHeldNameIsRefusedAndAnAdoptedBundleGoesAtTheNextRelease) {
    Start();
    auto& factory = Factory();
    auto held = factory.LoadAssetBundle("ui/e.bndl");
    ASSERT_TRUE(held);
    auto other = host::AssetBundle::LoadFromFile(PathOf("ui/e.bndl"));
    // The name is taken, so the second handle is refused and neither the held handle nor its count
    // changes.
    EXPECT_FALSE(res->RegisterAssetBundleLoaded("ui/e.bndl", other));
    EXPECT_EQ(Held("ui/e.bndl")->Value(), held->Value());
    EXPECT_EQ(Count("ui/e.bndl"), 1);
    EXPECT_FALSE(res->RegisterAssetBundleLoaded("ui/none.bndl", nullptr));

    auto adopted = host::AssetBundle::LoadFromFile(PathOf("ui/x.bndl"));
    EXPECT_TRUE(res->RegisterAssetBundleLoaded("ui/x.bndl", adopted));
    // Adoption takes no use, so the bundle sits among the referenced ones with a count of 0 until
    // a release looks through them.
    EXPECT_EQ(Count("ui/x.bndl"), 0);
    EXPECT_EQ(CacheOf("ui/x.bndl"), "References");
    const auto e = Info("UI/E/e.txt");
    // Releasing the unrelated e is enough to move x, so a release collects other bundles without
    // uses too.
    factory.UnLoadAsset(&e);
    EXPECT_EQ(CacheOf("ui/x.bndl"), "ReadyToUnLoad");
    Frame();
    EXPECT_TRUE(adopted->IsUnloaded());
}

TEST_F(BundleLoadTest, UnloadingByNameGoesAtOnceWithItsObjectsWhateverTheCount) {
    Start();
    auto bundle = res->GetAssetBundle("ui/x.bndl");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->Name(), "ui/x.bndl");
    // GetAssetBundle loads on demand and counts as a use, for the bundle and for its dependency.
    EXPECT_EQ(Count("ui/x.bndl"), 1);
    EXPECT_EQ(Count("ui/d.bndl"), 1);
    auto asset = res->Load<host::TextAsset>("UI/X/x.txt");
    ASSERT_TRUE(asset);
    res->Load<host::TextAsset>("UI/X/x.txt");
    EXPECT_EQ(Count("ui/x.bndl"), 3);
    // No Frame() is needed: this path skips the waiting list and ignores the three uses still
    // counted.
    res->UnLoadAssetBundle("ui/x.bndl");
    EXPECT_TRUE(asset->IsDestroyed());
    EXPECT_TRUE(bundle->Value()->IsUnloaded());
    EXPECT_EQ(Held("ui/x.bndl"), nullptr);
    EXPECT_EQ(Count("ui/d.bndl"), 3);  // dependencies untouched
}

}  // namespace
}  // namespace contenttest
