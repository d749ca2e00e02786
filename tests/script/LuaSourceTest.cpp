/*
 * Checks how a Lua module name becomes the bytes of a file. LuaFileHelper turns the name into a
 * lower-case asset file name; LuaAssetBundleContainerNew takes its folder, looks the folder up in
 * the route table of the main bundle, opens the routed bundle and reads the file by its full asset
 * path. Opened bundles are kept until Dispose, which the load and unload counts bear out. Further
 * tests cover the 32-bit set, the path helpers, unusable route tables, refused bundle names and
 * the warning about downloads without MD5 checks.
 */
#include <gtest/gtest.h>

#include "LuaHostFixture.h"
#include "content/AssetBundleInfo.h"
#include "content/AssetBundleVersionInfo.h"
#include "script/LuaAssetBundleContainerNew.h"
#include "script/LuaFileHelper.h"

namespace scripttest {
namespace {

using FrameWork::LuaAssetBundleContainerNew;
using FrameWork::LuaFileHelper;

class LuaSourceTest : public LuaHostFixture {
protected:
    // A loader of its own, outside any VM.
    std::unique_ptr<LuaFileHelper> Loader() {
        auto loader = std::make_unique<LuaFileHelper>();
        EXPECT_TRUE(loader->LoadLuaFiles());
        return loader;
    }
    // The marker keeps a missing file apart from an empty one, but two missing files compare
    // equal.
    static std::string Text(const std::optional<std::string>& bytes) { return bytes ? *bytes : "<none>"; }
};

TEST_F(LuaSourceTest, ModuleNamesBecomeLowerCaseAssetFileNames) {
    // One trailing .lua goes first, then dots turn into slashes, the name is put in lower case and
    // .lua.bytes is added. So Main.lua.lua loses one ending, becomes main/lua and ends as
    // main/lua.lua.bytes. MAIN.LUA keeps its ending and gets the same result.
    const std::pair<const char*, const char*> cases[] = {
        {"Main.lua", "main.lua.bytes"},
        {"main", "main.lua.bytes"},
        {"Main.lua.lua", "main/lua.lua.bytes"},
        {"Game/GameApp", "game/gameapp.lua.bytes"},
        {"Game.UI.Login.LoginView", "game/ui/login/loginview.lua.bytes"},
        {"Game/UI/Login/LoginView.lua", "game/ui/login/loginview.lua.bytes"},
        {"config.item.ItemData", "config/item/itemdata.lua.bytes"},
        {"MAIN.LUA", "main/lua.lua.bytes"},  // the ending is matched case-sensitively
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(LuaFileHelper::ToAssetFileName(name), expected) << name;
}

TEST_F(LuaSourceTest, ReadsEachBranchFromTheBundleItsFolderIsRoutedTo) {
    WriteStandardSet();
    auto loader = Loader();
    // Both sides would also match if neither file were found; the next check rules that out.
    EXPECT_EQ(Text(loader->ReadZipFile("Main.lua")), Text(loader->ReadZipFile("main")));
    EXPECT_NE(Text(loader->ReadZipFile("main")).find("function Main()"),
              std::string::npos);  // root: the "" key
    EXPECT_NE(Text(loader->ReadZipFile("Game.UI.Login.LoginView")).find("LoginView"), std::string::npos);
    // The first of two routes of "game" serves it.
    EXPECT_EQ(Text(loader->ReadZipFile("Game/GameApp")), StandardGameApp());
    EXPECT_EQ(Text(loader->ReadZipFile("config.item.ItemData")), "return { kind = 'item' }");
    // Outside the config prefix: the folder named after the bundle.
    EXPECT_EQ(Text(loader->ReadZipFile("config/other/X")), "return { kind = 'other' }");
    EXPECT_FALSE(loader->ReadZipFile("Unrouted/Thing").has_value());
    // This folder has a route but the file is not in the bundle: the same empty answer, plus a log
    // line with the path that was tried.
    EXPECT_FALSE(loader->ReadZipFile("Game/Missing").has_value());
    EXPECT_TRUE(
        logs.Contains("LuaAssetBundleContainerNew Get File Error  FileNamegame/missing.lua.bytes   LowerName "
                      "Assets/Lumara/Data/lua/lua64/code/game/missing.lua.bytes"));

    // HasFile goes by the route of the folder, whatever the letter case, and so says nothing about
    // the file itself.
    EXPECT_TRUE(loader->HasFile("GAME/anything.lua.bytes"));
    EXPECT_FALSE(loader->HasFile("unrouted/anything.lua.bytes"));
    loader->Dispose();
    EXPECT_FALSE(loader->ReadZipFile("main").has_value());
}

TEST_F(LuaSourceTest, ANameThatMerelyBeginsWithConfigTakesTheConfigBranch) {
    auto routes = StandardRoutes();
    // The name becomes configs/x.lua.bytes. The branch cuts seven characters, the length of
    // config/, but here they are configs and leave the slash: /x.lua.bytes. Joined to the config
    // folder this gives config//x.lua.bytes, the entry written below.
    routes.push_back({"configs", "lua/lua64/config/item.bndl"});
    WriteMainBundle(routes, {});
    WriteBundle("lua/lua64/config/item.bndl",
                {{std::string(kData) + "lua64/config//x.lua.bytes", "return 'seven characters gone'"}});
    auto loader = Loader();
    EXPECT_EQ(Text(loader->ReadZipFile("configs/x")), "return 'seven characters gone'");
}

TEST_F(LuaSourceTest, ReadsOfOneFolderOpenItsBundleOnceUntilDisposed) {
    WriteStandardSet();
    auto loader = Loader();
    loader->ReadZipFile("Game/GameApp");
    loader->ReadZipFile("Game/LoginSence");
    loader->ReadZipFile("Game/Later");
    EXPECT_EQ(BundleLoads("lua/lua64/game.bndl"), 1u);
    EXPECT_EQ(BundleLoads("lua/lua64/dup.bndl"), 0u);
    loader->Dispose();
    EXPECT_EQ(BundleUnloads("lua/lua64/game.bndl"), 1u);
    // The main bundle keeps its use; the route table does not name it again
    // for a read here, so it stays.
    EXPECT_EQ(BundleUnloads("lua/lua64.bndl"), 0u);
}

TEST_F(LuaSourceTest, AThirtyTwoBitProcessReadsTheLua32Set) {
    // Four bytes per pointer mark the process as 32-bit. This is set before Init, which picks the
    // lua32 or lua64 set from it.
    Host().Device().pointerWidth = 4;
    WriteMainBundle({{"", "lua/lua32.bndl"}, {"config/item", "lua/lua32/config/item.bndl"}},
                    {{"main.lua.bytes", "return 32"}}, false);
    WriteBundle("lua/lua32/config/item.bndl",
                {{std::string(kData) + "lua32/config/item/a.lua.bytes", "return 'a'"}});
    LuaAssetBundleContainerNew container;
    ASSERT_TRUE(container.Init());
    EXPECT_FALSE(container.Is64BitPlat());
    EXPECT_EQ(container.LuaCodeFolder(), "Assets/Lumara/Data/lua/lua32/code");
    EXPECT_EQ(container.LuaConfigFolder(), "Assets/Lumara/Data/lua/lua32/config");
    EXPECT_EQ(LuaAssetBundleContainerNew::configFileRelativePath, "lua/lua32/config");
    EXPECT_EQ(Text(container.GetFile("main.lua.bytes")), "return 32");
    EXPECT_EQ(Text(container.GetFile("config/item/a.lua.bytes")), "return 'a'");
    EXPECT_EQ(BundleLoads("lua/lua64.bndl"), 0u);
}

TEST_F(LuaSourceTest, FolderAndPathHelpers) {
    // The cut is at the last slash. With no slash, or only a leading one, the parent is the empty
    // string, which is the key of the root route.
    const std::pair<const char*, const char*> parents[] = {{"game/ui/x.lua.bytes", "game/ui"},
                                                           {"main.lua.bytes", ""},
                                                           {"/main.lua.bytes", ""},
                                                           {"/a/b", "/a"},
                                                           {"", ""}};
    for (const auto& [path, parent] : parents)
        EXPECT_EQ(LuaAssetBundleContainerNew::GetParentFolder(path), parent);
    EXPECT_EQ(LuaAssetBundleContainerNew::GetConfigFileRelativePath(true), "lua/lua64/config");
    EXPECT_EQ(LuaAssetBundleContainerNew::GetConfigFileRelativePath(false), "lua/lua32/config");
    EXPECT_EQ(LuaAssetBundleContainerNew::GetCodeFolderPath(true), "Assets/Lumara/Data/lua/lua64/code");
    EXPECT_EQ(LuaAssetBundleContainerNew::GetCodeFolderPath(false), "Assets/Lumara/Data/lua/lua32/code");
    EXPECT_EQ(LuaAssetBundleContainerNew::GetConfigFolderPath(false), "Assets/Lumara/Data/lua/lua32/config");
    // The paths follow the config at the time of the call: Assets plus /Other plus
    // /lua/lua64/code.
    config->DataPath = "/Other";
    EXPECT_EQ(LuaAssetBundleContainerNew::GetCodeFolderPath(true), "Assets/Other/lua/lua64/code");
    // Init is not needed here: the ending .bndl is dropped from the bundle name and the file name
    // joined on.
    LuaAssetBundleContainerNew container;
    EXPECT_EQ(container.GetBundleFixPath("lua/lua64/extra.bndl", "a/b.lua.bytes"),
              "Assets/Other/lua/lua64/extra/a/b.lua.bytes");
}

TEST_F(LuaSourceTest, ARouteTableThatCannotBeReadFailsInitAndEveryRead) {
    struct Case {
        const char* name;
        std::string table;
    };
    const Case cases[] = {{"no list", R"({"other": []})"},
                          {"entry without key", R"({"dirBundleInfo": [{"bundleName": "lua/lua64.bndl"}]})"},
                          {"not json", "{"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The requested file is present in the bundle each time, so a failed read points to the
        // route table.
        WriteBundle("lua/lua64.bndl", {{RouteEntry(), c.table}, {CodeEntry("main.lua.bytes"), "return 1"}});
        // Without this the facade could hand out the bundle loaded for the previous case instead
        // of the one just written.
        res->UnLoadAllAssetBundle(true);
        LuaAssetBundleContainerNew container;
        EXPECT_FALSE(container.Init());
        EXPECT_FALSE(container.GetFile("main.lua.bytes").has_value());
        EXPECT_FALSE(container.HasFile("main.lua.bytes"));
    }
}

TEST_F(LuaSourceTest, RoutesToBundleNamesThatLeaveTheContentFoldersAreRefused) {
    WriteMainBundle({{"", "lua/lua64.bndl"}, {"evil", "../../outside.bndl"}, {"worse", "/etc/x.bndl"}},
                    {{"main.lua.bytes", "return 1"}});
    LuaAssetBundleContainerNew container;
    ASSERT_TRUE(container.Init());
    // Refused routes are dropped one by one while Init still succeeds, leaving only the root route
    // of the three.
    EXPECT_EQ(container.RouteCount(), 1u);
    EXPECT_FALSE(container.HasFile("evil/a.lua.bytes"));
    EXPECT_TRUE(logs.Contains("leaves the content folders"));
}

// Bundles in the download folder arrive with a size check only unless
// DownLoadMD5Check is set; the start says so once.
TEST_F(LuaSourceTest, OneWarningWhenALuaBundleRoutesToTheDownloadFolderWithoutMd5Checks) {
    WriteStandardSet();
    auto version = std::make_shared<FrameWork::AssetBundleVersionInfo>("/");
    for (const char* name : {"lua/lua64/game.bndl", "lua/lua64/game_ui.bndl"}) {
        auto info = std::make_shared<FrameWork::AssetBundleInfo>();
        info->assetBundleName = name;
        info->Rounting = FrameWork::RountingType::Update;
        version->AddAssetInfo(info);
        // copy_file does not create missing parent folders.
        fs::create_directories(fs::path(FrameWork::PathTool::CombineDownLoadPath(name)).parent_path());
        fs::copy_file(BundlePath(name), FrameWork::PathTool::CombineDownLoadPath(name));
    }
    FrameWork::AssetBundleVersionControl::Instance().LoadAssetBundlerVersionInfo("/", version);
    const std::string warning = "Lua bundles run from the download folder while 'DownLoadMD5Check' is off";
    for (bool md5Check : {false, true}) {
        SCOPED_TRACE(md5Check);
        config->DownLoadMD5Check = md5Check;
        // A fresh capture for each round keeps the warning of the first from being counted in the
        // second.
        testsupport::LogCapture capture;
        LuaAssetBundleContainerNew container;
        ASSERT_TRUE(container.Init());
        size_t warnings = 0;
        for (const auto& line : capture.Lines()) warnings += line.text.find(warning) != std::string::npos;
        EXPECT_EQ(warnings, md5Check ? 0u : 1u);
        if (!md5Check) {
            EXPECT_TRUE(capture.Contains("lua/lua64/game.bndl, lua/lua64/game_ui.bndl."));
        }
        container.Dispose();
    }
}

}  // namespace
}  // namespace scripttest
