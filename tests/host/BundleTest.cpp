/*
 * Checks how asset bundles and built-in resources are opened, searched, unloaded and refused. Most
 * tests write a small archive into the driver's device folder, load it and ask for assets by path
 * or short name. Failures come back as null with a log line, and asynchronous requests finish only
 * when a frame is pumped. Load and unload are also noted in the host's records, which some tests
 * read back.
 */
#include <gtest/gtest.h>

#include "platform/host/AssetBundle.h"
#include "platform/host/Host.h"
#include "platform/host/Resources.h"
#include "support/BundleBuilder.h"
#include "support/HostDriver.h"

namespace {

// Puts two entries with the stem "panel" in the archive, so a lookup by short name has to use the
// asset kind to choose. Returns the path because the unload test looks it up in the records.
std::string MakeBundle(const std::string& folder) {
    std::string path = folder + "/ui.bndl";
    testsupport::BundleBuilder()
        .Add("assets/ui/readme.txt", "hello")
        .AddJson("assets/ui/panel.prefab", {{"name", "Panel"}})
        .AddJson("assets/ui/panel.asset", {{"size", 3}})
        .Write(path);
    return path;
}

TEST(BundleTest, SynchronousLoadFindsAssetsByPathNameOrStemAndKind) {
    testsupport::HostDriver d("bundle");
    auto bundle = host::AssetBundle::LoadFromFile(MakeBundle(d.DeviceFolder()));
    ASSERT_TRUE(bundle);
    auto text = bundle->LoadAsset<host::TextAsset>("readme");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text(), "hello");
    // The entry is stored in lower case, so path lookup ignores case.
    EXPECT_TRUE(bundle->LoadAsset("Assets/UI/Readme.txt"));
    // The same name in two kinds: a typed load finds only its own kind.
    auto tmpl = bundle->LoadAsset<host::TemplateAsset>("panel");
    auto data = bundle->LoadAsset<host::DataAsset>("panel");
    ASSERT_TRUE(tmpl);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->Data()["size"], 3);
    EXPECT_FALSE(bundle->LoadAsset<host::Texture>("panel"));
    EXPECT_FALSE(bundle->LoadAsset("missing"));
    // Counts opened bundles only; the asset loads above add nothing to it.
    EXPECT_EQ(d.Host().Records().Count("bundle.load"), 1u);
}

TEST(BundleTest, AsyncLoadsCompleteOnALaterFrameNeverInsideTheCall) {
    testsupport::HostDriver d("async");
    std::string path = MakeBundle(d.DeviceFolder());
    auto request = host::AssetBundle::LoadFromFileAsync(path);
    bool called = false;
    // Registered before any frame runs, so the flag shows exactly when completion is reported.
    request->OnCompleted([&](host::AsyncOperation&) { called = true; });
    EXPECT_FALSE(request->IsDone());
    EXPECT_FALSE(called);
    d.PumpFrames(1);
    ASSERT_TRUE(request->IsDone());
    EXPECT_TRUE(called);
    ASSERT_TRUE(request->assetBundle);

    // Loading an asset follows the same rule as loading the bundle: even with the archive already
    // open, the result waits for a frame.
    auto assetRequest = request->assetBundle->LoadAssetAsync("readme", host::AssetKind::Text);
    EXPECT_FALSE(assetRequest->IsDone());
    d.PumpFrames(1);
    ASSERT_TRUE(assetRequest->asset);
}

TEST(BundleTest, UnloadWithObjectsKillsLoadedAssetsWithoutKeepsThem) {
    testsupport::HostDriver d("unload");
    std::string path = MakeBundle(d.DeviceFolder());
    auto a = host::AssetBundle::LoadFromFile(path);
    auto kept = a->LoadAsset("readme");
    a->Unload(false);
    EXPECT_FALSE(kept->IsDestroyed());
    // The asset survives, but the unloaded bundle hands out nothing more, not even one it had
    // loaded before.
    EXPECT_FALSE(a->LoadAsset("readme"));

    // The same path can be opened again once the first bundle is unloaded.
    auto b = host::AssetBundle::LoadFromFile(path);
    auto killed = b->LoadAsset("readme");
    b->Unload(true);
    // The pointer stays valid but the object is marked destroyed, so holders need to check
    // IsDestroyed.
    EXPECT_TRUE(killed->IsDestroyed());
    EXPECT_TRUE(d.Host().Records().Has("bundle.unload", path));
    EXPECT_TRUE(d.Host().LoadedBundles().empty());
}

TEST(BundleTest, BadArchivesAndBadAssetsFailClearly) {
    testsupport::HostDriver d("bad");
    EXPECT_FALSE(host::AssetBundle::LoadFromFile(d.DeviceFolder() + "/nothing.bndl"));
    EXPECT_TRUE(d.LogContains("does not exist"));
    testsupport::WriteFile(d.DeviceFolder() + "/junk.bndl", "this is not a zip archive");
    EXPECT_FALSE(host::AssetBundle::LoadFromFile(d.DeviceFolder() + "/junk.bndl"));
    auto request = host::AssetBundle::LoadFromFileAsync(d.DeviceFolder() + "/junk.bndl");
    d.PumpFrames(1);
    // A failed request still completes, so being done does not mean there is a bundle; callers
    // must test assetBundle too.
    EXPECT_TRUE(request->IsDone());
    EXPECT_FALSE(request->assetBundle);

    std::string path = d.DeviceFolder() + "/broken.bndl";
    // The archive itself is sound, so it opens, and each bad entry fails only at its own load.
    testsupport::BundleBuilder().Add("x.prefab", "{not json").Add("y.png", "not a png").Write(path);
    auto bundle = host::AssetBundle::LoadFromFile(path);
    ASSERT_TRUE(bundle);
    EXPECT_FALSE(bundle->LoadAsset("x"));
    EXPECT_FALSE(bundle->LoadAsset("y"));
    EXPECT_TRUE(d.LogContains("not valid JSON"));
}

TEST(BundleTest, BuiltInResourcesByPathWithoutExtension) {
    testsupport::HostDriver d("builtin");
    d.Host().BuiltIn().Add("LogerConfig.asset", R"({"level":4})");
    // One resource is added in memory and the other lies in the built-in folder, and the same Load
    // call finds both.
    testsupport::WriteFile(d.Host().Settings().builtinFolder + "/UI/Panel.prefab", R"({"name":"Panel"})");
    EXPECT_TRUE(d.Host().BuiltIn().Load<host::DataAsset>("LogerConfig"));
    EXPECT_TRUE(d.Host().BuiltIn().Load<host::TemplateAsset>("UI/Panel"));
    // A path that climbs out of the folder gives null, just like a missing name.
    EXPECT_FALSE(d.Host().BuiltIn().Load("../outside"));
    EXPECT_FALSE(d.Host().BuiltIn().Load("UI/Missing"));
}

}  // namespace
