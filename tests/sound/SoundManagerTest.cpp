/*
 * Checks the sound manager through the "sound" records that the host keeps, without real audio.
 * The bank calls do nothing until InitSoundManager has supplied a player and a bank manager, and
 * are passed on afterwards. Effects are recorded by id even when no bank knows them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sound/SoundManager.h"
#include "sound/WwisePlayer.h"
#include "sound/WwiseSoundResManager.h"
#include "support/HostDriver.h"

namespace {

// Keeps the recorded order, so comparing the result with a list also checks which call came first.
std::vector<std::string> SoundCalls(host::Host& h) {
    std::vector<std::string> out;
    for (const auto& r : h.Records().OfKind("sound")) out.push_back(r.what);
    return out;
}

TEST(SoundManager, StartsThePlayerThenTheBankManagerAndPassesBankCallsOn) {
    testsupport::HostDriver driver("sound");
    auto sound = driver.Host().CreateObject("App")->AddComponent<FrameWork::SoundManager>();
    sound->UnLoadAllSoudBank();  // no bank manager yet: nothing happens
    sound->ReLoadAllBank();
    EXPECT_TRUE(SoundCalls(driver.Host()).empty());

    auto banks = std::make_shared<FrameWork::WwiseSoundResManager>();
    EXPECT_TRUE(banks->SearchPaths().empty());
    // The records below show the player's Init ahead of the bank manager's.
    sound->InitSoundManager(std::make_shared<FrameWork::WwisePlayer>(), banks);
    sound->UnLoadAllSoudBank();
    sound->ReLoadAllBank();
    EXPECT_EQ(SoundCalls(driver.Host()),
              (std::vector<std::string>{"WwisePlayer.Init", "WwiseSoundResManager.Init",
                                        "WwiseSoundResManager.UnLoadAllSoudBank",
                                        "WwiseSoundResManager.ReLoadAllBank"}));
    EXPECT_EQ(sound->BankManager(), banks.get());
}

TEST(SoundManager, PlayEffectRecordsTheIdAndEndsAnUnknownEffectAtOnce) {
    testsupport::HostDriver driver("sound");
    auto sound = driver.Host().CreateObject("App")->AddComponent<FrameWork::SoundManager>();
    int ended = 0;
    sound->PlayEffect(12, [&] { ++ended; });
    EXPECT_EQ(ended, 1);   // no bank knows 12: the callback does not wait for a frame
    sound->PlayEffect(7);  // no callback: nothing to call
    // Both effects leave a record, with or without a callback.
    const auto records = driver.Host().Records().OfKind("sound");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].what, "PlayEffect");
    EXPECT_EQ(records[0].detail, "12");
    EXPECT_EQ(records[1].detail, "7");
    // One more frame shows that the callback is not run a second time.
    driver.PumpFrames(1);
    EXPECT_EQ(ended, 1);
}

}  // namespace
