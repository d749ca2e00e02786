// The bundle cache chain over real packed bundles: resident membership from
// the cache flags for the device's quality level, the lifetimes each cache
// gives its bundles, revival before the after-frame tick and the order the
// held bundles are listed in.
#include <optional>

#include "ResManagerFixture.h"

namespace contenttest {
namespace {

using FrameWork::ApplicationQuality;

// The chain has four caches, hit in the order Inside, Default, References, ReadyToUnLoad. The
// first two hold members fixed by flags, the third holds bundles by use count, and the last keeps
// released ones until Frame().
class CacheChainTest : public ResManagerFixture {
protected:
    // The standard content with `flags` on ui/x.bndl (which depends on ui/d.bndl).
    void StartFlagged(std::optional<ApplicationQuality> quality, uint32_t flags) {
        // The quality is set before Start so that it is there when the member lists are built;
        // without a value no device manager is set up.
        if (quality) Device(*quality);
        auto package = StandardPackage();
        package["cache"] = {{"ui/x.bndl", flags}};
        Start(package);
    }
    const FrameWork::MemberAssetBundleCache& Member(size_t index) {
        // The cast is unchecked, so the index must name a member cache: 0 for Inside or 1 for
        // Default.
        return static_cast<const FrameWork::MemberAssetBundleCache&>(*Center().HitInternalCaches()[index]);
    }
};

TEST_F(CacheChainTest, MembershipFollowsTheFlagsOfTheDevicesQualityLevel) {
    using Names = std::vector<std::string>;
    struct Case {
        const char* name;
        std::optional<ApplicationQuality> quality;
        uint32_t flags;
        Names inside, resident;
        const char* cacheOfX;
    };
    const Names both{"ui/x.bndl", "ui/d.bndl"};
    // Each quality level reads its own four bits: Low the lowest, Medium the next, High the third.
    // Within them 1 means Default and 4 means Inside, while 2 alone gives no membership. So 0x100
    // is Default on High but nothing on Medium, and 0x5 = 4 + 1 puts x in both lists. The
    // dependency d joins wherever x does.
    const Case cases[] = {
        {"High 0x100", ApplicationQuality::High, 0x100, {}, both, "Default"},
        {"Medium 0x100", ApplicationQuality::Medium, 0x100, {}, {}, "References"},
        {"Medium 0x010", ApplicationQuality::Medium, 0x010, {}, both, "Default"},
        {"Low 0x5", ApplicationQuality::Low, 0x5, both, both, "Inside"},
        {"High 0x400", ApplicationQuality::High, 0x400, both, {}, "Inside"},
        {"TEMP only", ApplicationQuality::Low, 0x2, {}, {}, "References"},
        {"no device manager", std::nullopt, 0xFFF, {}, {}, "References"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        StartFlagged(c.quality, c.flags);
        EXPECT_EQ(Member(0).MemberList(), c.inside);
        EXPECT_EQ(Member(1).MemberList(), c.resident);
        EXPECT_EQ(Member(0).Qulity(), c.quality.value_or(ApplicationQuality::UnKnow));
        res->Load<host::TextAsset>("UI/X/x.txt");
        // With 0x5 both member lists contain x, and it lands in Inside because that cache comes
        // first.
        EXPECT_EQ(CacheOf("ui/x.bndl"), c.cacheOfX);
        EXPECT_EQ(CacheOf("ui/d.bndl"), c.cacheOfX);
    }
}

TEST_F(CacheChainTest, ResidentMembersOutliveTheirUsesAndInsideMembersOutliveUnloadAll) {
    StartFlagged(ApplicationQuality::Low, 0x004);  // x and d Inside
    auto x = res->Load<host::TextAsset>("UI/X/x.txt");
    auto e = res->Load<host::TextAsset>("UI/E/e.txt");
    res->UnLoadAsset("UI/X/x.txt");
    Frame();
    // The count is 0 and the tick has passed, which would have ended a bundle in References;
    // membership keeps it and its objects.
    EXPECT_EQ(CacheOf("ui/x.bndl"), "Inside");
    EXPECT_EQ(Count("ui/x.bndl"), 0);
    EXPECT_FALSE(x->IsDestroyed());

    res->UnLoadAllAssetBundle(true);
    EXPECT_EQ(CacheOf("ui/x.bndl"), "Inside");
    EXPECT_TRUE(e->IsDestroyed());
    EXPECT_EQ(Held("ui/e.bndl"), nullptr);
    // Membership does not protect against unloading by name, and the dependency stays where it
    // was.
    res->UnLoadAssetBundle("ui/x.bndl");
    EXPECT_TRUE(x->IsDestroyed());
    EXPECT_EQ(Held("ui/x.bndl"), nullptr);
    EXPECT_EQ(CacheOf("ui/d.bndl"), "Inside");

    // Default members go with unload-all.
    TearDown();
    SetUp();
    StartFlagged(ApplicationQuality::Low, 0x001);
    res->Load<host::TextAsset>("UI/X/x.txt");
    res->UnLoadAsset("UI/X/x.txt");
    Frame();
    EXPECT_EQ(CacheOf("ui/x.bndl"), "Default");
    res->UnLoadAllAssetBundle(false);
    EXPECT_EQ(Held("ui/x.bndl"), nullptr);
    // The argument of UnLoadAllAssetBundle is handed on to the host, so false unloads the bundle
    // but leaves its loaded objects alone.
    EXPECT_EQ(Unloads("ui/x.bndl", false), 1u);
}

TEST_F(CacheChainTest, AReleasedBundleWaitsForTheTickAndALoadBeforeItRevivesTheSameHandle) {
    Start();
    auto x = res->Load<host::TextAsset>("UI/X/x.txt");
    ASSERT_TRUE(x);
    // Kept for comparison: an equal handle later proves that the bundle was revived and not loaded
    // from its file again.
    const auto handle = Held("ui/x.bndl")->Value();
    res->UnLoadAsset("UI/X/x.txt");
    EXPECT_EQ(CacheOf("ui/x.bndl"), "ReadyToUnLoad");
    EXPECT_EQ(res->LoadAssetBundles(), (std::vector<std::string>{"ui/x.bndl", "ui/d.bndl"}));
    auto w = res->Load<host::TextAsset>("UI/X/w.txt");
    ASSERT_TRUE(w);
    EXPECT_EQ(Held("ui/x.bndl")->Value(), handle);
    EXPECT_EQ(Count("ui/x.bndl"), 1);
    EXPECT_EQ(CacheOf("ui/x.bndl"), "References");
    // The tick comes after the revival and must find x no longer waiting; otherwise it would
    // destroy objects in use.
    Frame();
    EXPECT_FALSE(x->IsDestroyed());
    EXPECT_EQ(FileLoads("ui/x.bndl"), 1u);

    // Looked up without a use, a waiting bundle still goes at the tick.
    res->UnLoadAsset("UI/X/w.txt");
    // The lookup finds the bundle but takes no use, so it stays on the waiting list, unlike the
    // load of w.txt above.
    EXPECT_TRUE(Factory().GetAssetBundleNoCountRefrence("ui/x.bndl"));
    Frame();
    EXPECT_TRUE(x->IsDestroyed());
    EXPECT_TRUE(w->IsDestroyed());
    EXPECT_EQ(Unloads("ui/x.bndl", true), 1u);
    EXPECT_TRUE(res->LoadAssetBundles().empty());
}

TEST_F(CacheChainTest, HeldBundlesAreListedInHitOrderWithTheWaitingOnesLastToFirst) {
    StartFlagged(ApplicationQuality::Low, 0x004);
    res->Load<host::TextAsset>("UI/Y/y.txt");  // d (Inside), e, y
    res->Load<host::TextAsset>("UI/X/x.txt");  // x (Inside)
    // Inside comes before References, so x stands ahead of e and y although it was loaded last;
    // inside a cache the load order holds.
    EXPECT_EQ(res->LoadAssetBundles(),
              (std::vector<std::string>{"ui/d.bndl", "ui/x.bndl", "ui/e.bndl", "ui/y.bndl"}));
    // e and y drop to 0 and move on, listed in reverse as y, e. d also loses a use but stays,
    // being an Inside member.
    res->UnLoadAsset("UI/Y/y.txt");
    EXPECT_EQ(res->LoadAssetBundles(),
              (std::vector<std::string>{"ui/d.bndl", "ui/x.bndl", "ui/y.bndl", "ui/e.bndl"}));
    EXPECT_EQ(CacheOf("ui/e.bndl"), "ReadyToUnLoad");
    Frame();
    EXPECT_EQ(res->LoadAssetBundles(), (std::vector<std::string>{"ui/d.bndl", "ui/x.bndl"}));
}

TEST_F(CacheChainTest, OnlyTheWaitingListTakesBundlesHandedOn) {
    Start();
    const auto& caches = Center().HitInternalCaches();
    ASSERT_EQ(caches.size(), 4u);
    // A null handle is enough, because each call made with this bundle raises.
    auto bundle = std::make_shared<FrameWork::NativeAssetBundle>(nullptr, "ui/none.bndl");
    for (size_t i = 0; i < 3; ++i)
        EXPECT_THROW(caches[i]->PushPreCache(bundle), FrameWork::NotImplementedError);
    // The waiting list is the end of the chain and has nowhere to pass a bundle on to.
    EXPECT_THROW(caches[3]->PushAfterCache(bundle), FrameWork::NotImplementedError);
    // The links must follow the vector order, since a lookup that walks HitNextNode and a listing
    // that walks the vector have to agree on which cache comes first.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(caches[i]->HitNextNode, caches[i + 1].get());
    EXPECT_EQ(caches[3]->HitNextNode, nullptr);
    EXPECT_EQ(Center().GetInternalCaches(), caches);
}

}  // namespace
}  // namespace contenttest
