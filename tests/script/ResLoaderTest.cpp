/*
 * Exercises the loaders through which scripts take uses of packed assets and later give them back.
 * A test draws a loader from a pool shared by the whole process, loads some of three small text
 * files, and often compares the loader's own count for a path with the one the back end holds.
 * Because the pool outlives a test, the fixture returns every named loader afterwards. A derived
 * fixture adds a running Lua machine whose functions write what they receive into a global list;
 * the asynchronous tests run frames and then read that list.
 */
#include <gtest/gtest.h>

#include "ContentPacker.h"
#include "LuaHostFixture.h"
#include "content/AssetBundleRouting.h"
#include "content/WaitForLoad.h"
#include "script/ResLoader.h"

namespace scripttest {
namespace {

using FrameWork::ResLoader;
using host::AssetKind;

// Three packed text assets, one bundle each, and the use count the resource
// manager's back end holds per path.
class ResLoaderTest : public LuaHostFixture {
protected:
    void PrepareContent() override {
        const std::string source = driver->DeviceFolder() + "/source";
        for (const char* path : {"UI/A/a.txt", "UI/B/b.txt", "UI/C/c.txt"})
            testsupport::WriteFile(source + "/" + path, std::string("text of ") + path);
        // Packs from the folder, so the three files have to be on disk by now.
        FrameWork::Tools::ContentPacker::Pack(
            source, FrameWork::PathTool::AssetBundleBuildPath,
            FrameWork::Tools::PackManifest::FromJson({{"packages", {{{"path", "/"}}}}}), *config);
        // The flag sits in a process-wide object, so TearDown has to put it back.
        FrameWork::AssetBundleRouting::Instance().FirstInstall = true;
        FrameWork::AssetBundleVersionControl::Instance().Reset();
    }
    // Loaders go back before the base class tears the host down, since Return hands their uses to
    // the resource manager. An empty name marks a loader that is already free.
    void TearDown() override {
        // The pool is the process's; loaders left named would skew later tests.
        for (const auto& loader : ResLoader::Pool())
            if (!loader->name.empty()) ResLoader::Return(loader);
        FrameWork::AssetBundleRouting::Instance().FirstInstall = false;
        LuaHostFixture::TearDown();
    }
    size_t UnLoads(const std::string& path) {
        size_t n = 0;
        for (const auto& r : Host().Records().OfKind("bundle.unload"))
            n += r.what.find(path) != std::string::npos;
        return n;
    }
    // Loads held by the back end for `path` (uses taken and not given back).
    size_t Held(const std::string& path);
};

}  // namespace
}  // namespace scripttest

#include "content/AssetBundleResManager.h"

namespace scripttest {
namespace {

// Defined here because it needs the full back-end type. The cast is unchecked, so it holds only
// while the resource manager runs on bundles.
size_t ResLoaderTest::Held(const std::string& path) {
    return static_cast<FrameWork::AssetBundleResManager*>(res->ResImp())->HeldLoads(path);
}

TEST_F(ResLoaderTest, NamesAndThePoolOfFreeLoaders) {
    // An absent name and an empty one both become "Unknow", so neither loader looks free, which is
    // what an empty name means in the pool.
    auto unnamed = ResLoader::GetResLoader(std::nullopt);
    auto empty = ResLoader::GetResLoader(std::string());
    EXPECT_EQ(unnamed->name, "Unknow");
    EXPECT_EQ(empty->name, "Unknow");
    auto first = ResLoader::GetResLoader(std::string("Window"));
    auto second = ResLoader::GetResLoader(std::string("Window"));
    EXPECT_NE(first, second);
    // Two loaders carry this name; the lookup answers with the one obtained first.
    EXPECT_EQ(ResLoader::GetResLoaderReference("Window"), first);
    EXPECT_EQ(ResLoader::GetResLoaderReference("Nobody"), nullptr);
    ResLoader::Return(first);
    EXPECT_EQ(ResLoader::GetResLoaderReference(""), ResLoader::GetEmptyLoader());
    EXPECT_EQ(ResLoader::GetResLoader(std::string("Again")), first);  // the freed one comes back
}

TEST_F(ResLoaderTest, ReturnGivesEveryUseBackAndFreesTheLoaderForReuse) {
    auto loader = ResLoader::GetResLoader(std::string("Owner"));
    for (const char* path : {"UI/A/a.txt", "UI/B/b.txt", "UI/C/c.txt"})
        ASSERT_NE(loader->Load(path, AssetKind::Text), nullptr);
    ASSERT_EQ(loader->Load(std::string("UI/A/a.txt"), AssetKind::Text), loader->GetObject("UI/A/a.txt"));
    EXPECT_EQ(loader->HeldCount("UI/A/a.txt"), 1u);  // served from the store: no second use
    EXPECT_EQ(Held("UI/A/a.txt"), 1u);
    // The check below is on the difference: three files in a bundle each make three more unloads,
    // whatever was recorded earlier.
    const size_t unloadsBefore = Host().Records().Count("bundle.unload");

    ResLoader::Return(loader);
    EXPECT_TRUE(loader->name.empty());
    EXPECT_EQ(loader->PathCount(), 0u);
    for (const char* path : {"UI/A/a.txt", "UI/B/b.txt", "UI/C/c.txt"}) EXPECT_EQ(Held(path), 0u) << path;
    Frames(1);  // bundles without uses go after the frame's updates
    EXPECT_EQ(Host().Records().Count("bundle.unload"), unloadsBefore + 3);
    EXPECT_EQ(ResLoader::GetResLoader(std::string("Next")), loader);
}

TEST_F(ResLoaderTest, UnLoadGivesOneUseBackAndIgnoresPathsItDoesNotHold) {
    auto loader = ResLoader::GetResLoader(std::string("Owner"));
    // A use given back without having been taken could end one that another owner of the bundle
    // still relies on.
    loader->UnLoad("UI/A/a.txt");
    EXPECT_EQ(Held("UI/A/a.txt"), 0u);
    EXPECT_EQ(loader->Load(std::nullopt, AssetKind::Text), nullptr);
    EXPECT_EQ(loader->Load(std::string(), AssetKind::Text), nullptr);
    // Failed loads leave no entry behind, so there is nothing to give back for them later.
    EXPECT_EQ(loader->Load(std::string("UI/None/none.txt"), AssetKind::Text), nullptr);
    EXPECT_EQ(loader->PathCount(), 0u);
    loader->Load(std::string("UI/A/a.txt"), AssetKind::Text);
    // One load and one unload bring the count to zero, and the path's entry goes with it.
    loader->UnLoad("UI/A/a.txt");
    EXPECT_EQ(loader->HeldCount("UI/A/a.txt"), 0u);
    EXPECT_EQ(loader->PathCount(), 0u);
    EXPECT_EQ(Held("UI/A/a.txt"), 0u);
    EXPECT_TRUE(loader->CheckAssetExist("UI/B/b.txt"));  // asked of the resource manager
    EXPECT_FALSE(loader->CheckAssetExist("UI/None/none.txt"));
}

TEST_F(ResLoaderTest, AStoredObjectOfAnotherTypeIsABadCast) {
    auto loader = ResLoader::GetResLoader(std::string("Owner"));
    ASSERT_NE(loader->Load<host::TextAsset>("UI/A/a.txt"), nullptr);
    // The stored object is found by path alone, so asking for it as another type throws and does
    // not answer null.
    EXPECT_THROW(loader->Load<host::DataAsset>("UI/A/a.txt"), std::bad_cast);
}

class ResLoaderScriptTest : public ResLoaderTest {
protected:
    // The globals need the machine that StartLuaVM makes, so they are defined last. With the owner
    // table and a loaded asset, withTarget records "owner:asset"; plain without an asset records
    // "nil".
    void SetUp() override {
        ResLoaderTest::SetUp();
        WriteStandardSet();
        lua->StartLuaVM();
        State().DoString(R"(
            got = {}
            owner = { name = "owner" }
            function withTarget(t, asset) got[#got + 1] = (t and t.name or "nil") .. ":" .. (asset and "asset" or "nil") end
            function plain(asset) got[#got + 1] = asset and "asset" or "nil" end
        )");
    }
    std::string Got() { return State().DoString("return table.concat(got, ' ')").at(0).AsString(); }
};

TEST_F(ResLoaderScriptTest, TheScriptFunctionGetsTheTargetWhenGivenAndTheAssetOrNil) {
    auto loader = ResLoader::GetResLoader(std::string("Owner"));
    // An empty Ref as the target leaves that argument out, so plain receives the asset first.
    loader->LoadAsy("UI/A/a.txt", AssetKind::Text, lua->GetLuaFun("withTarget"), lua->GetTable("owner"));
    loader->LoadAsy("UI/B/b.txt", AssetKind::Text, lua->GetLuaFun("plain"), luab::Ref());
    loader->LoadAsy("UI/None/none.txt", AssetKind::Text, lua->GetLuaFun("plain"), luab::Ref());
    EXPECT_EQ(Got(), "nil");  // a path no map knows answers at once
    Frames(3);
    EXPECT_EQ(Got(), "nil owner:asset asset");
    // With the object stored the call comes before LoadAsy returns.
    loader->LoadAsy("UI/A/a.txt", AssetKind::Text, lua->GetLuaFun("plain"), luab::Ref());
    EXPECT_EQ(Got(), "nil owner:asset asset asset");
    EXPECT_EQ(loader->HeldCount("UI/A/a.txt"), 1u);
}

TEST_F(ResLoaderScriptTest, TwoLoadsOfOnePathInFlightTakeTwoUsesAndOneUnLoadEach) {
    auto loader = ResLoader::GetResLoader(std::string("Owner"));
    loader->LoadAsy("UI/A/a.txt", AssetKind::Text, luab::Ref(), luab::Ref());
    // Nothing is stored yet when this second request comes, so it takes a use of its own. Had the
    // first load finished, the store would have answered and the count stayed at 1.
    loader->LoadAsy("UI/A/a.txt", AssetKind::Text, luab::Ref(), luab::Ref());
    Frames(3);
    EXPECT_EQ(loader->HeldCount("UI/A/a.txt"), 2u);
    EXPECT_EQ(Held("UI/A/a.txt"), 2u);
    loader->UnLoad("UI/A/a.txt");
    EXPECT_EQ(Held("UI/A/a.txt"), 1u);
}

TEST_F(ResLoaderScriptTest, ALoaderReturnedWhileItsLoadRunsGivesTheLateUseBackAndSkipsTheOldOwner) {
    auto loader = ResLoader::GetResLoader(std::string("Old owner"));
    loader->LoadAsy("UI/A/a.txt", AssetKind::Text, lua->GetLuaFun("plain"), luab::Ref());
    auto waiter = loader->LoadAsy("UI/B/b.txt", AssetKind::Text);
    ResLoader::Return(loader);
    auto reused = ResLoader::GetResLoader(std::string("New owner"));
    // The rest proves something only if the new owner has the very object whose loads are still
    // running.
    ASSERT_EQ(reused, loader);
    Frames(3);
    EXPECT_EQ(Got(), "");
    EXPECT_EQ(reused->PathCount(), 0u);
    EXPECT_EQ(Held("UI/A/a.txt"), 0u);
    EXPECT_EQ(Held("UI/B/b.txt"), 0u);
    EXPECT_FALSE(waiter->KeepWaiting());  // a routine waiting on it goes on, empty-handed
    EXPECT_TRUE(waiter->bIsEmpty);
}

TEST_F(ResLoaderScriptTest, TheWaiterFormIsCompleteAtOnceWithAStoredObject) {
    auto loader = ResLoader::GetResLoader(std::string("Owner"));
    auto first = loader->LoadAsy("UI/C/c.txt", AssetKind::Text);
    EXPECT_TRUE(first->KeepWaiting());
    Frames(3);
    ASSERT_FALSE(first->KeepWaiting());
    ASSERT_NE(first->LoadObject, nullptr);
    auto second = loader->LoadAsy("UI/C/c.txt", AssetKind::Text);
    EXPECT_FALSE(second->KeepWaiting());
    EXPECT_EQ(second->LoadObject, first->LoadObject);
    EXPECT_FALSE(second->bIsEmpty);
    // A path no map knows needs no frame: the waiter comes back already marked empty.
    auto missing = loader->LoadAsy("UI/None/none.txt", AssetKind::Text);
    EXPECT_TRUE(missing->bIsEmpty);
}

TEST_F(ResLoaderScriptTest, ACallbackPendingAcrossARestartIsNotCalled) {
    auto loader = ResLoader::GetResLoader(std::string("Owner"));
    loader->LoadAsy("UI/A/a.txt", AssetKind::Text, lua->GetLuaFun("plain"), luab::Ref());
    // The load itself runs on in the host while the machine that owns the callback is closed and
    // replaced.
    lua->Reset();
    lua->Close();
    lua->StartLuaVM();
    // The new machine has none of the globals from SetUp, and Got needs this list.
    State().DoString("got = {}");
    Frames(3);
    EXPECT_EQ(Got(), "");
    EXPECT_EQ(loader->HeldCount("UI/A/a.txt"), 1u);  // the owner still holds what it asked for
}

}  // namespace
}  // namespace scripttest
