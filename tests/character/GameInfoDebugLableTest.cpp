#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DebugToolsFixture.h"
#include "character/CharacterBindings.h"
#include "character/GameInfoDebugLable.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/host/Text.h"

namespace chartest {
namespace {

using LMPhysics::GameInfoDebugLable;

class GameInfoDebugLableTest : public DebugToolsFixture {
protected:
    void SetUp() override {
        DebugToolsFixture::SetUp();
        LMPhysics::RegisterCharacterComponents(Host().Registry());
        // Android China: the second branch.
        config->PlatformChannelValue = FrameWork::FrameWorkConfig::ChannelEnum::AndroidCN;
    }

    // An overlay whose texts are children named after them; `omit` leaves
    // one reference out, `extra` adds fields.
    std::shared_ptr<GameInfoDebugLable> MakeOverlay(const std::string& omit = {},
                                                    nlohmann::json extra = nlohmann::json::object()) {
        nlohmann::json component = {{"type", "GameInfoDebugLable"}, {"clientServerZone", 8}};
        nlohmann::json tree = {{"name", "Overlay"}};
        tree["children"] = nlohmann::json::array();
        for (const char* name : {"FPSText", "GCText", "LuaMemoryText", "BranchText", "ServerTimeText"}) {
            nlohmann::json child = {{"name", name}};
            child["components"] = nlohmann::json::array();
            child["components"].push_back({{"type", "Text"}});
            tree["children"].push_back(child);
            if (omit != name) component[name] = {{"ref", name}};
        }
        component.update(extra);
        tree["components"] = nlohmann::json::array();
        tree["components"].push_back(component);
        overlayObject = Host().InstantiateTree(tree);
        return overlayObject->GetComponent<GameInfoDebugLable>();
    }
    std::string& TextOf(const std::string& name) {
        return overlayObject->transform().Find(name)->GetComponent<host::Text>()->text;
    }
    // Runs a frame and answers the texts it wrote (empty when it wrote
    // none), clearing them so the next refresh shows.
    std::vector<std::string> FrameTexts() {
        Frames(1);
        std::vector<std::string> out;
        for (const char* name : {"FPSText", "GCText", "LuaMemoryText", "ServerTimeText"}) {
            out.push_back(TextOf(name));
            TextOf(name).clear();
        }
        return out;
    }
    void StartVm() {
        lua->StartLuaVM();
        ASSERT_TRUE(lua->IsLuaVMComplete());
    }

    host::ObjectPtr overlayObject;
};

// The refreshes of `frames` frames: the frame index and its texts.
struct Refresh {
    int frame;
    std::vector<std::string> texts;
};

TEST_F(GameInfoDebugLableTest, RefreshesEverySixteenFramesAtThirtyAndAddsLuaLinesOnceTheVmStarts) {
    auto overlay = MakeOverlay();
    auto refreshes = [&](int frames) {
        std::vector<Refresh> out;
        for (int i = 1; i <= frames; ++i) {
            auto texts = FrameTexts();
            if (!texts[0].empty()) out.push_back({i, texts});
        }
        return out;
    };
    // The start frame counts as a frame of the first interval, so that one
    // reads high; the steady intervals read the frame rate.
    // 16 frames are 0.533 s; 15 frames sit exactly on the 0.5 s, where the
    // rounding of the summed clock decides, so 15 is let pass too.
    auto before = refreshes(50);
    ASSERT_EQ(before.size(), 3u);
    EXPECT_GE(before[0].frame, 16) << "the start frame, then 15 or 16 frames";
    EXPECT_LE(before[0].frame, 17);
    for (size_t i = 1; i < before.size(); ++i) {
        EXPECT_GE(before[i].frame - before[i - 1].frame, 15);
        EXPECT_LE(before[i].frame - before[i - 1].frame, 16);
    }
    const std::regex heap(R"(GC:\d+\.\d{3}MB)");
    for (size_t i = 1; i < before.size(); ++i) {
        EXPECT_EQ(before[i].texts[0], "30.00FPS");
        EXPECT_TRUE(std::regex_match(before[i].texts[1], heap)) << before[i].texts[1];
        EXPECT_EQ(before[i].texts[2], "") << "no Lua memory before the VM is up";
        EXPECT_EQ(before[i].texts[3], "") << "no server time before the VM is up";
    }
    EXPECT_FALSE(overlay->starCollectMemory);

    StartVm();
    EXPECT_TRUE(overlay->starCollectMemory);
    auto after = refreshes(17);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].texts[0], "30.00FPS");
    std::smatch kb;
    ASSERT_TRUE(std::regex_match(after[0].texts[2], kb, std::regex(R"(Lua: (\d+) KB)"))) << after[0].texts[2];
    EXPECT_NEAR(std::stoi(kb[1]), lua->LuaMemory(), 64);
    EXPECT_GT(std::stoi(kb[1]), 0);
    EXPECT_EQ(after[0].texts[3], "T8");
}

TEST_F(GameInfoDebugLableTest, HeapLineIsTheAllocatorsBytesInUseInMegabytes) {
    MakeOverlay();
    std::string gc;
    for (int i = 0; i < 17 && gc.empty(); ++i) gc = FrameTexts()[1];
    ASSERT_EQ(gc.rfind("GC:", 0), 0u) << gc;
    const double shown = std::strtod(gc.c_str() + 3, nullptr);
    const double now = static_cast<double>(GameInfoDebugLable::HeapInUse()) / 1024.0 / 1024.0;
    EXPECT_NEAR(shown, now, 8.0);
}

TEST_F(GameInfoDebugLableTest, WithTheVmAlreadyUpTheLuaStepRunsAtStart) {
    StartVm();
    auto overlay = MakeOverlay();
    Frames(1);
    EXPECT_TRUE(overlay->starCollectMemory);
    EXPECT_TRUE(overlay->GameAppGetServerTimeFun.IsFunction());
    for (int i = 0; i < 16; ++i) Frames(1);
    EXPECT_EQ(TextOf("ServerTimeText"), "T8");
    EXPECT_EQ(TextOf("LuaMemoryText").rfind("Lua: ", 0), 0u);
}

TEST_F(GameInfoDebugLableTest, StartShowsTheBranchOfThePlatformChannel) {
    MakeOverlay();
    Frames(1);
    EXPECT_EQ(TextOf("BranchText"), FrameWork::FrameWorkConfig::branchNames[1]);
    EXPECT_EQ(TextOf("BranchText"), config->PlatformBranchName(0));
}

TEST_F(GameInfoDebugLableTest, OptionalTextsMayBeAbsentButAMissingBranchIsOneErrorAtStart) {
    StartVm();
    for (const char* omit : {"FPSText", "GCText", "LuaMemoryText", "ServerTimeText"}) {
        SCOPED_TRACE(omit);
        MakeOverlay(omit);
        for (int i = 0; i < 20; ++i) Frames(1);
        EXPECT_EQ(TextOf(omit), "");
        EXPECT_FALSE(logs.Contains("BranchText"));
        Host().DestroyImmediate(overlayObject.get());
    }
    auto overlay = MakeOverlay("BranchText");
    for (int i = 0; i < 40; ++i) Frames(1);
    size_t errors = 0;
    for (const auto& line : logs.Lines()) errors += line.text.find("BranchText") != std::string::npos;
    EXPECT_EQ(errors, 1u);
    // The rest of the overlay goes on.
    EXPECT_EQ(TextOf("ServerTimeText"), "T8");
    EXPECT_EQ(TextOf("FPSText"), "30.00FPS");
}

TEST_F(GameInfoDebugLableTest, UnlockedFrameLiftsTheFrameRateLimitWhenCreated) {
    Host().App().targetFrameRate = 30;
    MakeOverlay();
    EXPECT_EQ(Host().App().targetFrameRate, 30);
    EXPECT_EQ(Host().App().vSyncCount, 1);

    MakeOverlay({}, {{"LockFrame", false}});
    EXPECT_EQ(Host().App().targetFrameRate, 1000);
    EXPECT_EQ(Host().App().vSyncCount, 0);
}

TEST_F(GameInfoDebugLableTest, ADestroyedOverlayIsNotCalledWhenTheVmStarts) {
    auto overlay = MakeOverlay();
    Frames(1);
    Host().Destroy(overlayObject.get());
    Frames(1);
    ASSERT_TRUE(overlay->IsDestroyed());
    StartVm();
    EXPECT_FALSE(overlay->starCollectMemory);
    EXPECT_FALSE(overlay->GameAppGetServerTimeFun);

    // With nothing of the overlay left, every later start and close is
    // still safe (the sanitizer sees any call into it).
    overlay.reset();
    overlayObject.reset();
    lua->Close();
    StartVm();
    EXPECT_TRUE(lua->IsLuaVMComplete());
}

// The fixture's handler that runs the main script was registered first, so
// it runs after the overlay's: the function is found on the next frame.
TEST_F(GameInfoDebugLableTest, ClosingTheVmStopsTheServerTimeAndTheNextStartTakesTheNewFunction) {
    auto overlay = MakeOverlay();
    Frames(1);  // started before the VM: it waits for "LUAINIT"
    StartVm();
    for (int i = 0; i < 17; ++i) Frames(1);
    ASSERT_EQ(TextOf("ServerTimeText"), "T8");

    lua->Close();
    EXPECT_FALSE(overlay->GameAppGetServerTimeFun);
    TextOf("ServerTimeText").clear();
    for (int i = 0; i < 17; ++i) Frames(1);
    EXPECT_EQ(TextOf("ServerTimeText"), "");
    EXPECT_EQ(TextOf("FPSText"), "30.00FPS");

    afterMain = R"(function GameApp.GetServerTimeStampStringH(zone) return "U" .. zone end)";
    StartVm();
    for (int i = 0; i < 17; ++i) Frames(1);
    EXPECT_EQ(TextOf("ServerTimeText"), "U8");
}

TEST_F(GameInfoDebugLableTest, ScriptsWithoutTheServerTimeFunctionLeaveItsLineAlone) {
    afterMain = "GameApp.GetServerTimeStampStringH = nil";
    auto overlay = MakeOverlay();
    Frames(1);
    StartVm();
    for (int i = 0; i < 17; ++i) Frames(1);
    EXPECT_FALSE(overlay->GameAppGetServerTimeFun);
    EXPECT_EQ(TextOf("ServerTimeText"), "");
    EXPECT_EQ(TextOf("LuaMemoryText").rfind("Lua: ", 0), 0u);
}

// The overlay's lookup at "LUAINIT" runs before the scripts load, so it
// misses quietly and tries once more a frame later; only that retry may
// warn, once per start, and nothing repeats after it.
TEST_F(GameInfoDebugLableTest, AMissingServerTimeFunctionIsRetriedOnceAndWarnedOncePerStart) {
    afterMain = "GameApp.GetServerTimeStampStringH = nil";
    MakeOverlay();
    Frames(1);
    const std::string name = GameInfoDebugLable::ServerTimeFunction;
    for (size_t start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        StartVm();
        EXPECT_EQ(bridgeLog.Count(name), start - 1) << "the lookup at the message itself is quiet";
        for (int i = 0; i < 60; ++i) Frames(1);
        EXPECT_EQ(bridgeLog.Count(name), start);
        lua->Close();
    }
}

// An asynchronous start fires "LUAINIT" a frame before it reports the VM
// complete; an overlay started in that frame still gets its Lua step.
TEST_F(GameInfoDebugLableTest, AnOverlayStartedBetweenTheMessageAndTheVmsCompletionStillTakesTheLuaStep) {
    int inits = 0;
    auto count = std::make_shared<FrameWork::CommonCShaperCallFun>([&](const std::any&) { ++inits; });
    lua->RegisterMsg(FrameWork::LuaManager::MSG_LuaInit, count);
    auto handle = lua->StartRoutine(lua->AsyStartLuaVM());
    for (int i = 0; i < 20 && inits == 0; ++i) Frames(1);
    ASSERT_EQ(inits, 1);
    ASSERT_FALSE(lua->IsLuaVMComplete());
    auto overlay = MakeOverlay();
    for (int i = 0; i < 20; ++i) Frames(1);
    ASSERT_TRUE(handle->Finished());
    EXPECT_TRUE(overlay->starCollectMemory);
    EXPECT_EQ(TextOf("ServerTimeText"), "T8");
    EXPECT_EQ(bridgeLog.Count(GameInfoDebugLable::ServerTimeFunction), 0u);
    lua->RemoveMsg(FrameWork::LuaManager::MSG_LuaInit, count);
}

}  // namespace
}  // namespace chartest
