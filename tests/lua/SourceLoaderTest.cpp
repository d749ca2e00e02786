/*
 * Checks where script text comes from when the state runs, requires or starts up. A loader is
 * never handed to the state: constructing one makes it current, and the state reads through it
 * until it is disposed or destroyed. Some tests replace file access with an in-memory bundle,
 * while the others write real files and look them up through search folders.
 */
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "platform/lua/SourceLoader.h"

namespace luab::test {
namespace {

// A bundle-mode loader serving fixed sources and recording every name asked.
class BundleLoader : public SourceLoader {
public:
    explicit BundleLoader(std::map<std::string, std::string> files) : m_files(std::move(files)) {
        SetBundleMode(true);
    }
    std::optional<std::string> ReadZipFile(const std::string& fileName) override {
        // Recorded before the lookup, so names that are not found are listed as well.
        asked.push_back(fileName);
        // Starting the state reads the base script through this same hook, so it has to be served
        // besides the test's own files.
        if (fileName == State::kBaseScriptName) return BaseScriptText();
        auto it = m_files.find(fileName);
        if (it == m_files.end()) return std::nullopt;
        return it->second;
    }
    std::vector<std::string> asked;

private:
    std::map<std::string, std::string> m_files;
};

using SourceLoaderTest = StateFixture;

TEST_F(SourceLoaderTest, BundleModeSendsEveryReadToTheHookWithTheNameAsGiven) {
    BundleLoader loader({{"Main.lua", "main_ran = true"},
                         {"Game/GameApp", "GameApp = { loaded = true } return GameApp"},
                         {"Game.UI.Login.LoginView", "return 'view'"}});
    state->Start();
    state->DoFile("Main.lua");
    state->Require("Game/GameApp");
    EXPECT_EQ(state->Require("Game.UI.Login.LoginView").AsString(), "view");
    state->Require("Game/GameApp");  // already loaded: not read again
    EXPECT_TRUE(Eval("main_ran").AsBool());
    // Four reads for five requests, the base script first, and neither dots, slashes nor
    // extensions are rewritten in bundle mode.
    EXPECT_EQ(loader.asked, (std::vector<std::string>{"luab_base.lua", "Main.lua", "Game/GameApp",
                                                      "Game.UI.Login.LoginView"}));
}

TEST_F(SourceLoaderTest, AMissingBaseScriptFailsTheStart) {
    // Bundle mode without a hook of its own leaves no source for the base script.
    class Empty : public SourceLoader {
    public:
        Empty() { SetBundleMode(true); }
    } loader;
    EXPECT_THROW(state->Start(), ScriptError);
    EXPECT_FALSE(state->Started());
}

TEST_F(SourceLoaderTest, SearchPathsAndDispose) {
    const auto root = std::filesystem::path(LUMARA_TEST_TMP) / "lua-loader";
    std::filesystem::create_directories(root / "Game" / "UI");
    std::ofstream(root / "Main.lua") << "main = 1";
    std::ofstream(root / "Game" / "UI" / "View.lua") << "return 'view from file'";
    // Placed one level above the Game search folder, exactly where "../secret" would lead from
    // there.
    std::ofstream(root / "secret.lua") << "return 'outside'";

    {
        SourceLoader loader;
        EXPECT_EQ(SourceLoader::Current(), &loader);
        // With both folders listed, "Game.UI.View" resolves from the root and "UI/View" from Game,
        // to the same file.
        loader.AddSearchPath((root / "Game").string());
        loader.AddSearchPath(root.string());
        state->DoFile("Main.lua");
        EXPECT_EQ(state->Require("Game.UI.View").AsString(), "view from file");
        EXPECT_EQ(state->Require("UI/View").AsString(), "view from file");
        // Names never climb out of the search folders.
        EXPECT_THROW(state->Require("../secret"), ScriptError);
        loader.Dispose();
        EXPECT_EQ(SourceLoader::Current(), nullptr);
        EXPECT_TRUE(loader.SearchPaths().empty());
    }
    EXPECT_THROW(state->DoFile("Main.lua"), ScriptError);
    EXPECT_THROW(state->Require("Game.Other"), ScriptError);
    // Losing the loader only stops new reads; globals set by earlier scripts remain.
    EXPECT_EQ(Eval("main").AsInteger(), 1);
}

TEST_F(SourceLoaderTest, FileNames) {
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {{"Main.lua", "Main.lua"},
                 {"main", "main.lua"},
                 {"Game.UI.Login", "Game/UI/Login.lua"},
                 {"Game/GameApp", "Game/GameApp.lua"},
                 {"Main.lua.lua", "Main/lua.lua"},
                 {"../x", ""},
                 {"/etc/passwd", ""},
                 {"a\\b", ""},
                 {"", ""}};
    // One trailing ".lua" is dropped, the remaining dots become slashes and ".lua" is added, so
    // "Main.lua.lua" gives "Main/lua.lua". An empty result means the name is refused.
    for (auto& c : cases) EXPECT_EQ(SourceLoader::FileNameOf(c.name), c.file) << c.name;
}

}  // namespace
}  // namespace luab::test
