// Every script-visible name the system registers, against the checked-in
// list, so a renamed or dropped member fails here and not in a game script.
// After a deliberate change, run the suite with LUMARA_WRITE_SCRIPT_NAMES=1
// to write the new list, and review its diff.
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/LuaGameAppBinder.h"
#include "platform/lua/State.h"

namespace scripttest {
namespace {

const std::string kListFile = std::string(LUMARA_SOURCE_DIR) + "/tests/script/ScriptNames.txt";

std::set<std::string> RegisteredNames() {
    luab::State state;
    Lumara::LuaGameAppBinder binder;
    binder.Bind(state);
    Lumara::LuaGameAppBinder::MakeDelegateFactory().Init(state);
    // Types registered on their first require count too.
    state.DoString("require('TriggerEventLua2D')");
    return state.RegisteredNames();
}

std::set<std::string> CheckedInNames() {
    std::set<std::string> names;
    std::ifstream in(kListFile);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line.front() != '#') names.insert(line);
    return names;
}

TEST(ScriptNamesTest, TheRegisteredNamesAreTheCheckedInList) {
    const std::set<std::string> registered = RegisteredNames();
    ASSERT_FALSE(registered.empty());
    if (std::getenv("LUMARA_WRITE_SCRIPT_NAMES")) {
        std::ofstream out(kListFile, std::ios::trunc);
        out << "# Script-visible names, one a line (tests/script/ScriptNamesTest.cpp).\n";
        for (const auto& name : registered) out << name << "\n";
        GTEST_SKIP() << "wrote " << registered.size() << " names to " << kListFile;
    }
    const std::set<std::string> listed = CheckedInNames();
    std::ostringstream missing;
    std::ostringstream added;
    for (const auto& name : listed)
        if (!registered.count(name)) missing << "\n  - " << name;
    for (const auto& name : registered)
        if (!listed.count(name)) added << "\n  + " << name;
    EXPECT_TRUE(missing.str().empty()) << "listed but no longer registered:" << missing.str();
    EXPECT_TRUE(added.str().empty()) << "registered but not listed:" << added.str();
}

// The names a game script leans on most, spelled out, so that the list
// itself cannot drift from them unnoticed.
TEST(ScriptNamesTest, TheCoreNamesAreThere) {
    const std::set<std::string> registered = RegisteredNames();
    for (const char* name :
         {"FrameWork.LuaManagerHelper.AddTimer", "FrameWork.LuaManagerHelper.KillTween",
          "FrameWork.LuaManagerHelper.GetSceneManager", "FrameWork.LuaManagerHelper.GetNetManage",
          "FrameWork.ResLoader.GetResLoader", "FrameWork.ResLoader.LoadAsy", "FrameWork.ResManager.LoadAsy",
          "FrameWork.CommonLuaCallFun.Invoke", "FrameWork.CommonEventSet.FireMsgThread",
          "FrameWork.AppConst.token", "FrameWork.PathTool.CombineDownLoadPath",
          "FrameWork.FileHelper.md5file", "FrameWork.Table.query", "FrameWork.WaitForLoad.bIsEmpty",
          "FrameWork.AssetBundleVersionInfo.DeserializeNew"})
        EXPECT_TRUE(registered.count(name)) << name;
}

}  // namespace
}  // namespace scripttest
