#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sound/SoundManager.h"
#include "sound/WwisePlayer.h"
#include "sound/WwiseSoundResManager.h"
#include "support/HostDriver.h"

namespace {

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
    sound->InitSoundManager(std::make_shared<FrameWork::WwisePlayer>(), banks);
    sound->UnLoadAllSoudBank();
    sound->ReLoadAllBank();
    EXPECT_EQ(SoundCalls(driver.Host()),
              (std::vector<std::string>{"WwisePlayer.Init", "WwiseSoundResManager.Init",
                                        "WwiseSoundResManager.UnLoadAllSoudBank",
                                        "WwiseSoundResManager.ReLoadAllBank"}));
    EXPECT_EQ(sound->BankManager(), banks.get());
}

}  // namespace
