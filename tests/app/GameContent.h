/*
 * Gathers a game's sources and templates in memory, keyed by their path in the content folder, and
 * writes them to disk only when asked to pack. The constructor fills in a working default game,
 * and a test may then replace or add entries by path before packing. Pack walks the entries in
 * path order, writes each one, derives the Lua folders and the route table from the paths it
 * meets, and hands the folder to the content packer. The scripts double as probes: their notes are
 * the "lua ..." entries that GameFixture collects in its timeline.
 */
#pragma once
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ContentPacker.h"
#include "PackManifest.h"
#include "framework/FrameWorkConfig.h"
#include "platform/lua/State.h"

namespace apptest {

// The content of a small game, written as a content folder and packed into
// a device's packaged bundle root the way the build packs the sample: the
// Lua sources with their route table in "lua/lua64.bndl" and the scene
// templates in bundles of their own. Every script hook notes its name
// through `note` (Util.Log, so the line reaches the host log as
// "lua <what>").
class GameContent {
public:
    using Files = std::map<std::string, std::string>;

    // Pack cuts a fixed 15 characters, the length of this prefix with its trailing slash, so the
    // two must change together.
    static constexpr const char* kCode = "lua/lua64/code/";

    // The configuration fields the packer and the application share.
    static nlohmann::json ConfigFields() {
        return {{"VersionDataFileName", "assetconfig/versiondata.bytes"}, {"DebugLua", false}};
    }

    GameContent() {
        Script("luab_base.lua.bytes", luab::BaseScriptText());
        // Defines the global note that the other scripts call, so it has to run before them. "lua
        // Main.lua" marks the run of the chunk itself, "lua Main" the later call of the function.
        Script("main.lua.bytes", R"(
            Util = FrameWork and FrameWork.Util
            function note(what) if Util then Util.Log("lua " .. what) end end
            note("Main.lua")
            function Main() note("Main") end
        )");
        // Update only counts its calls, so it leaves no entries in the timeline. OpenWndByName
        // makes a real window only where the host has registered SpawnLoadingCircle, as
        // GameFixture does for each VM; otherwise it returns nil, and CloseWnd accepts that and
        // notes "CloseWnd nil".
        Script("game/gameapp.lua.bytes", R"(
            GameApp = {}
            function GameApp.InitModule() note("GameApp.InitModule") end
            function GameApp.BeforeVMDestroy() note("GameApp.BeforeVMDestroy") end
            function GameApp.OnFront() note("GameApp.OnFront") end
            function GameApp.OnBack() note("GameApp.OnBack") end
            function GameApp.OnExit() note("GameApp.OnExit") end
            uiManager = { updates = 0 }
            function uiManager.Update() uiManager.updates = uiManager.updates + 1 end
            function uiManager.CloseAll() note("uiManager.CloseAll") end
            -- The loading circle's class and the window manager's side of it
            -- (nil first, as the system calls the manager).
            LoadingCircleView = {}
            LoadingCircleView.__index = LoadingCircleView
            function LoadingCircleView.new(comp) return setmetatable({}, LoadingCircleView) end
            function LoadingCircleView:AddTimeOutTimer(tag, action, timeout) note("AddTimeOutTimer " .. tag .. " " .. timeout) end
            function LoadingCircleView:RemoveTimeOutTimer(tag) note("RemoveTimeOutTimer " .. tag) end
            function uiManager.OpenWndByName(_, name)
                note("OpenWndByName " .. name)
                local window = SpawnLoadingCircle and SpawnLoadingCircle()
                if window then window:Create(0, name, "LoadingCircleView", nil); window:InitDepthInfo() end
                return window
            end
            function uiManager.CloseWnd(_, window) note("CloseWnd " .. tostring(window and window.ViewName)) end
            for _, name in ipairs({"RegisterEscWnd", "UnregisterEscWnd", "InternalShowWnd", "InternalHideWnd",
                                   "InternalCloseWnd"}) do
                uiManager[name] = function() end
            end
            return GameApp
        )");
        Script("game/ui/login/loginview.lua.bytes",
               "note('require LoginView')\nLoginView = {}\nreturn LoginView");
        // The argument goes through tostring because it is nil on the first start, where joining
        // it directly would raise. The tests tell the two starts apart by it: "LoginSence.Init
        // nil" first, "LoginSence.Init 200" after a soft restart.
        Script("game/loginsence.lua.bytes", R"(
            note("require LoginSence")
            LoginSence = {}
            function LoginSence.Init(info) note("LoginSence.Init " .. tostring(info)) end
            function LoginSence.UnLoad(name) note("LoginSence.UnLoad " .. name) end
            return LoginSence
        )");
        // Scene modules: each notes its hooks with their arguments.
        for (const auto& [file, table] :
             std::vector<std::pair<std::string, std::string>>{{"game/levelscene", "LevelScene"},
                                                              {"game/mainscene", "MainScene"},
                                                              {"game/facediyscene", "FaceDiyScene"},
                                                              {"game/clothdiyscene", "ClothDiyScene"},
                                                              {"game/scene/tavernscene", "TavernScene"}})
            Script(file + ".lua.bytes", SceneModule(table));
        // The appended Init replaces the one from SceneModule, since the later assignment wins. It
        // notes the same text but also keeps its second argument in the global diyWaiter, where a
        // chunk run later can reach it.
        Script("game/diyscene.lua.bytes", SceneModule("DiyScene") + R"(
            function DiyScene.Init(args, waiter) note("DiyScene.Init " .. tostring(args)) diyWaiter = waiter end
        )");
        Script("game/catsworkshopscene.lua.bytes", SceneModule("CatsWorkShopScene") + R"(
            function CatsWorkShopScene.Init(args, waiter) note("CatsWorkShopScene.Init " .. tostring(args)) end
        )");
        // Three of these templates share the root name "prefab"; they stay apart because entries
        // are keyed by path.
        Template("scene/level/levelroot.prefab", "levelroot");
        Template("scene/DiyScene/DiyPrefab.prefab", "DiyPrefab");
        Template("scene/DiyScene/ArenaDiyPrefab.prefab", "ArenaDiyPrefab");
        Template("scene/MainScene/MainScenePrefab.prefab", "MainScenePrefab");
        Template("scene/facediy/prefab.prefab", "prefab");
        Template("scene/tavern/prefab.prefab", "prefab");
        Template("scene/clothdiy/prefab.prefab", "prefab");
        Template("scene/catsWorkShopScene/CatsWorkShopPrefab.prefab", "CatsWorkShopPrefab");
    }

    // A script module with Init, Complete and UnLoad that note their calls.
    static std::string SceneModule(const std::string& table) {
        // The table is a global and the chunk returns nothing, so the module is reached by its
        // name. The arguments may be nil thanks to tostring, but UnLoad joins its name directly
        // and needs a string or number.
        return table + " = {}\n" + "note('run " + table + "')\n" + "function " + table +
               ".Init(args) note('" + table + ".Init ' .. tostring(args)) end\n" + "function " + table +
               ".Complete(args) note('" + table + ".Complete ' .. tostring(args)) end\n" + "function " +
               table + ".UnLoad(name) note('" + table + ".UnLoad ' .. name) end\n";
    }

    // A source below the code root ("game/x.lua.bytes").
    GameContent& Script(const std::string& file, const std::string& text) {
        // Assigning by key replaces an earlier source of the same path, which is how a test swaps
        // in its own "game/gameapp.lua.bytes" over the default one.
        m_files[kCode + file] = text;
        return *this;
    }
    GameContent& Template(const std::string& path, const std::string& rootName) {
        // The nested braces make children an array holding one object: {"name": rootName,
        // "children": [{"name": "Inside"}]}.
        m_files[path] = nlohmann::json{{"name", rootName}, {"children", {{{"name", "Inside"}}}}}.dump();
        return *this;
    }
    // The path is taken as given, without the code prefix; one that starts with that prefix is
    // still routed as a script by Pack.
    GameContent& File(const std::string& path, const std::string& bytes) {
        m_files[path] = bytes;
        return *this;
    }

    // Writes the content folder `source` and packs it into `bundleRoot`.
    void Pack(const std::string& source, const std::string& bundleRoot) const {
        namespace fs = std::filesystem;
        // The route table is written straight into this folder, which the loop never adds because
        // it collects only folders at or below the code root.
        std::vector<std::string> luaFolders{"lua/lua64"};
        nlohmann::json routes = nlohmann::json::array();
        std::vector<std::string> keys;
        for (const auto& [path, bytes] : m_files) {
            fs::path file = fs::path(source) / path;
            fs::create_directories(file.parent_path());
            // Binary mode keeps the bytes unchanged on every platform, and the temporary stream
            // closes at the end of the statement, so the file is complete before the packer reads
            // it.
            std::ofstream(file, std::ios::binary) << bytes;
            if (path.rfind(kCode, 0) == 0) {
                const std::string folder = fs::path(path).parent_path().generic_string();
                // Several scripts share a folder, but each folder may have only one route and one
                // place in the bundle's list.
                if (std::find(luaFolders.begin(), luaFolders.end(), folder) == luaFolders.end()) {
                    luaFolders.push_back(folder);
                    // For "lua/lua64/code/game/ui/login" the key is "game/ui/login". Scripts
                    // directly in the code root have the 14-character folder "lua/lua64/code",
                    // where substr(15) would throw, so they get the empty key.
                    std::string key = folder.size() > 15 ? folder.substr(15) : "";
                    routes.push_back({{"key", key}, {"bundleName", "lua/lua64.bndl"}});
                }
            }
        }
        {
            // Written after the loop, once the routes are complete. The enclosing block closes the
            // stream before packing starts, and the folder already exists because the
            // constructor's scripts lie below it.
            std::ofstream route(fs::path(source) / "lua/lua64/luaassetrouteinfo.asset", std::ios::binary);
            route << nlohmann::json{{"dirBundleInfo", routes}}.dump();
        }
        // Only the Lua bundle is listed here, with its folders; the templates are not named in the
        // manifest.
        auto manifest = FrameWork::Tools::PackManifest::FromJson(
            {{"config", ConfigFields()},
             {"packages", {{{"path", "/"}, {"bundles", {{"lua/lua64.bndl", luaFolders}}}}}}});
        auto config = FrameWork::Tools::ContentPacker::MakeConfig(manifest, std::nullopt);
        FrameWork::Tools::ContentPacker::Pack(source, bundleRoot, manifest, config);
    }

private:
    Files m_files;
};

}  // namespace apptest
