// The host's reachability as the started game sees it: the download host's
// frame notices a change and the scripting application object hands it to
// the scripts' "GameApp.OnNetworkStateChanged".
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "services/SDKManager.h"
#include "update/DownloadHost.h"

namespace apptest {
namespace {

// The game's scripts with a network hook that notes its two arguments.
GameContent WithNetworkHook() {
    GameContent content;
    content.Script("game/gameapp.lua.bytes", R"(
        GameApp = {}
        function GameApp.InitModule() note("GameApp.InitModule") end
        function GameApp.OnNetworkStateChanged(before, now)
            note("GameApp.OnNetworkStateChanged " .. tostring(before) .. " " .. tostring(now))
        end
        uiManager = {}
        function uiManager.Update() end
        return GameApp
    )");
    return content;
}

class NetworkNoticeTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        FrameWork::SDKManager::m_Inited = false;
    }
    void TearDown() override {
        FrameWork::DownloadHost::SetScriptNetworkNotice(nullptr);
        GameFixture::TearDown();
    }
    std::vector<std::string> Notices(const std::vector<std::string>& timeline) {
        std::vector<std::string> out;
        for (const auto& e : timeline)
            if (e == "|" || e.rfind("lua GameApp.OnNetworkStateChanged", 0) == 0) out.push_back(e);
        return out;
    }
};

// The download host starts from "not reachable", so its first frame on a
// connected host reports (0, current); the scripts are not running yet, so
// only native listeners hear that one.
TEST_F(NetworkNoticeTest, TheFirstFrameOfTheDownloadHostReportsZeroToCurrentBeforeTheScriptsRun) {
    Host().App().reachability = 2;
    StartGame(WithNetworkHook());
    ASSERT_TRUE(Pump([] { return FrameWork::DownloadHost::Instance() != nullptr; }, 100));
    std::vector<std::pair<long long, std::string>> heard;
    FrameWork::DownloadHost::Instance()->AddNetworkStateChangedListener([&](int before, int now) {
        heard.emplace_back(Host().Time().frameCount, std::to_string(before) + " " + std::to_string(now));
    });
    const long long created = Host().Time().frameCount;
    ASSERT_TRUE(Pump([this] { return App()->GameAppInit(); }, 200));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].second, "0 2");
    EXPECT_EQ(heard[0].first, created + 1);
    EXPECT_TRUE(Events(Notices(Timeline())).empty());
}

TEST_F(NetworkNoticeTest, EachChangeReachesTheScriptHookOnceOnTheFrameThatSeesIt) {
    Host().App().reachability = 2;
    StartAndLogIn(WithNetworkHook());
    struct Step {
        int reachability;
        std::vector<std::string> notices;  // what the three frames after the change show
    };
    const std::string hook = "lua GameApp.OnNetworkStateChanged ";
    const std::vector<Step> steps{
        {1, {"|", hook + "2 1", "|", "|"}},
        {1, {"|", "|", "|"}},
        {0, {"|", hook + "1 0", "|", "|"}},
        {2, {"|", hook + "0 2", "|", "|"}},
    };
    for (const auto& step : steps) {
        const size_t from = Timeline().size();
        Host().App().reachability = step.reachability;
        Frames(3);
        EXPECT_EQ(Notices(TimelineAfter(from)), step.notices) << "to " << step.reachability;
    }
}

}  // namespace
}  // namespace apptest
