// The channel's game configuration asset and how its entry of the selected
// language reaches the kit.
#include <algorithm>

#include "KivoBridgeFixture.h"
#include "platform/kits/KitCatalogue.h"
#include "platform/kits/KitFake.h"

namespace publishertest {
namespace {

// Each case writes JSON assets, chooses a channel, makes a new bridge and checks which asset it
// reads or which calls loadParamFromConfig makes on the kit. The channel decides the asset, and
// the selected language decides the entry of its Android list. A bridge keeps a configuration once
// it is loaded, so a case that changes the channel or the asset needs another bridge. The selected
// language and the payment object are shared by all bridges, and the fixture's teardown resets
// them.
class KivoConfigTest : public KivoBridgeFixture {};

TEST_F(KivoConfigTest, TheChannelPicksTheAssetAndFixesChinaMainland) {
    struct Case {
        int channel;
        const char* asset;
        bool stored;
        bool china;
    };
    // In every row the stored ChinaMainland is the opposite of the expected one, so the case
    // passes only if the channel overrides the asset: channel 3 stores false and must read true.
    const Case cases[] = {
        {1, "GameConfig", true, false},     {2, "GameConfig", true, false},
        {3, "GameConfigCN", false, true},   {4, "GameConfigCN", false, true},
        {5, "GameConfigHW", true, false},   {6, "GameConfigSamsung", true, false},
        {7, "GameConfigBeta", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        Channel(c.channel);
        // All five assets exist in every round and each carries its own name in ConfFileName, so a
        // wrong choice shows up as a wrong name and not as a null.
        for (const char* name :
             {"GameConfig", "GameConfigCN", "GameConfigHW", "GameConfigSamsung", "GameConfigBeta"})
            AddAsset(name, {{"ConfFileName", name}, {"ChinaMainland", c.stored}});
        auto bridge = NewBridge();
        const auto* config = bridge->gameConfig();
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->ConfFileName, c.asset);
        EXPECT_EQ(config->ChinaMainland, c.china);
        // The same pointer on a second access shows that the configuration is loaded once and
        // kept.
        EXPECT_EQ(bridge->gameConfig(), config);
    }
}

TEST_F(KivoConfigTest, AnUnknownChannelLogsAtEveryAccessAndAMissingAssetLoadsOncePresent) {
    Channel(0);
    // An asset is present, so the null below comes from the channel and not from a missing file.
    AddAsset("GameConfig", nlohmann::json::object());
    auto bridge = NewBridge();
    EXPECT_EQ(bridge->gameConfig(), nullptr);
    EXPECT_EQ(bridge->gameConfig(), nullptr);
    // Two accesses give two log lines: an unknown channel is looked at again each time and not
    // remembered.
    size_t unknown = 0;
    for (const auto& l : logs.Lines())
        if (l.text == "no platformChannel gameconfig: Unknown") ++unknown;
    EXPECT_EQ(unknown, 2u);

    Channel(6);
    auto samsung = NewBridge();
    EXPECT_EQ(samsung->gameConfig(), nullptr);
    EXPECT_TRUE(logs.Contains("GameConfigSamsung"));
    // The same bridge finds the asset once it is there, so a failed load must not be cached
    // either.
    AddAsset("GameConfigSamsung", {{"ConfFileName", "later"}});
    ASSERT_NE(samsung->gameConfig(), nullptr);
    EXPECT_EQ(samsung->gameConfig()->ConfFileName, "later");
}

TEST_F(KivoConfigTest, TheAssetReadsEnumerationsByNameOrNumberAndNamesAWronglyTypedField) {
    // Names and numbers mix on purpose: "French" and 14 give the same language, and the number 1
    // gives TW for RegionalCenter.
    auto config = KivoGameConfig::FromJson(nlohmann::json::parse(R"({
        "Android": [{"Name": "n", "Language": "French", "GameId": "g", "DataCenter": "SG", "RegionalCenter": 1}],
        "Family": "QSK", "PaymentLegacy": false, "DefaultLanguage": 14})"));
    ASSERT_TRUE(config.Android);
    ASSERT_EQ(config.Android->size(), 1u);
    const auto& item = (*config.Android)[0];
    EXPECT_EQ(item.Language, Lumara::SystemLanguage::French);
    EXPECT_EQ(item.DataCenter, KivoSDKConstant::KivoIDC::SG);
    EXPECT_EQ(item.RegionalCenter, KivoSDKConstant::KivoIDC::TW);
    // A list that is absent stays unset, which is different from an empty list.
    EXPECT_FALSE(item.SupportLoginTypes);
    EXPECT_EQ(item.ToString(), "Name:n,Language:French,GameId:g");
    EXPECT_EQ(config.Family, KivoSDKConstant::KivoFamily::QSK);
    EXPECT_FALSE(config.PaymentLegacy);
    EXPECT_EQ(config.DefaultLanguage, Lumara::SystemLanguage::French);

    // A new asset's values.
    auto fresh = KivoGameConfig::FromJson(nlohmann::json::object());
    EXPECT_FALSE(fresh.Android);
    EXPECT_TRUE(fresh.PaymentLegacy && fresh.UseExternalStorage && fresh.SwitchHttps);
    EXPECT_TRUE(fresh.PushMessageCustomHandle && fresh.UMSTransportSecurityEnabled);
    EXPECT_FALSE(fresh.ChinaMainland || fresh.KivoEnvInMainlandChina);
    EXPECT_EQ(fresh.DefaultLanguage, Lumara::SystemLanguage::English);

    struct Bad {
        const char* json;
        const char* field;
    };
    // The error gives the path of the field, with the index for an entry of the list. A wrong
    // element inside SupportLoginTypes is reported under the list's own name, without an element
    // index. Unknown names such as "Klingon" and numbers outside the enumeration such as 9 are
    // refused, not replaced by a default.
    const Bad bad[] = {
        {R"({"PaymentLegacy": "yes"})", "PaymentLegacy"},
        {R"({"Android": {}})", "Android"},
        {R"({"Android": [{"GameId": 7}]})", "Android[0].GameId"},
        {R"({"Android": [{"Language": "Klingon"}]})", "Android[0].Language"},
        {R"({"Android": [{"DataCenter": 9}]})", "Android[0].DataCenter"},
        {R"({"Android": [{"SupportLoginTypes": ["guest", 1]}]})", "Android[0].SupportLoginTypes"},
        {R"({"Family": true})", "Family"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.json);
        try {
            KivoGameConfig::FromJson(nlohmann::json::parse(b.json));
            // Reached only when nothing was thrown, since a silently accepted value would
            // otherwise pass.
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            // The quotes are part of the search, so 'Android' does not match a message about
            // 'Android[0].GameId'.
            EXPECT_NE(std::string(e.what()).find(std::string("'") + b.field + "'"), std::string::npos)
                << e.what();
        }
    }
}

TEST_F(KivoConfigTest, TheFirstEntryOfTheSelectedLanguageIsAppliedToTheKit) {
    Channel(2);
    // Language 10 is English. B and C both carry it, and B wins because it comes first.
    AddAsset("GameConfig", {{"Android", {Entry(1, "A"), Entry(10, "B", {"guest", "line"}), Entry(10, "C")}},
                            {"PaymentLegacy", false},
                            {"ConfFileName", "conf.json"}});
    auto bridge = NewBridge();
    android::JavaJournal::Clear();
    KivoSDK::m_SelectLanguage = Lumara::SystemLanguage::English;
    ASSERT_TRUE(bridge->loadParamFromConfig());
    EXPECT_TRUE(logs.Contains("Selected GameConfig：Name:NB,Language:English,GameId:B"));
    // The order is part of the contract: the kit is reset before the provider is made, and the
    // provider has its application, delegate and game id before the core class receives it. The
    // "static" prefix marks calls without an object.
    EXPECT_EQ(KitCalls(),
              (std::vector<std::string>{"static reset", "static tarsel", "<init>", "setApplication",
                                        "setGameDelegate", "setGameId", "setChinaMainland",
                                        "setConfigurationProvider", "setConfFileName"}));
    const auto reset = Calls(KivoSDK::CoreClassName, "reset");
    ASSERT_EQ(reset.size(), 1u);
    EXPECT_EQ(reset[0].args, (std::vector<android::JavaValue>{std::string("B")}));
    const auto made = Calls(KivoSDK::ProviderClassName, "<init>");
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(made[0].args.size(), 4u);
    EXPECT_TRUE(android::IsNull(made[0].args[0]));
    EXPECT_EQ(android::ObjectOf(made[0].args[1]), activity);
    EXPECT_EQ(made[0].args[2], android::JavaValue(std::string()));
    EXPECT_TRUE(android::IsNull(made[0].args[3]));
    const auto app = Calls(KivoSDK::ProviderClassName, "setApplication");
    ASSERT_EQ(app.size(), 1u);
    EXPECT_EQ(android::ObjectOf(app[0].args[0]), activity->Application());
    EXPECT_EQ(Calls(KivoSDK::ProviderClassName, "setGameId")[0].args[0],
              android::JavaValue(std::string("B")));
    EXPECT_EQ(Calls(KivoSDK::ProviderClassName, "setChinaMainland")[0].args[0], android::JavaValue(false));
    EXPECT_EQ(Calls(KivoSDK::CoreClassName, "setConfFileName")[0].args[0],
              android::JavaValue(std::string("conf.json")));
    // The kit must hold the very provider that the bridge keeps, or later calls through mProvider
    // would not affect what the kit reads.
    EXPECT_EQ(android::ObjectOf(Calls(KivoSDK::CoreClassName, "setConfigurationProvider")[0].args[0]),
              bridge->mProvider.GetObject().object);
    EXPECT_TRUE(Calls(KivoSDK::ProviderClassName, "setIsOAIDEnabled").empty());
    EXPECT_EQ(bridge->mGameID, "B");
    EXPECT_EQ(KivoCall::Text(bridge->mProvider.Call("getGameId", android::JavaType::String)), "B");
    EXPECT_EQ(bridge->supportTypes(), (std::vector<std::string>{"guest", "line"}));
    // PaymentLegacy from the asset is passed on to the shared payment object, outside the bridge
    // itself.
    EXPECT_FALSE(KivoPayment::shareInstance()->UseLecagyPayment());

    // Another language: a new reset and a new provider.
    AddAsset("GameConfig", {{"Android", {Entry(14, "F")}}});
    // The first bridge keeps its loaded configuration, so the replaced asset is read through a new
    // one.
    auto french = NewBridge();
    KivoSDK::m_SelectLanguage = Lumara::SystemLanguage::French;
    ASSERT_TRUE(french->loadParamFromConfig());
    EXPECT_EQ(french->mGameID, "F");
    EXPECT_EQ(kits::KitFake::GameId(), "F");
}

TEST_F(KivoConfigTest, OnlyTheHuaweiChannelEnablesOaid) {
    for (int channel = 1; channel <= 7; ++channel) {
        SCOPED_TRACE(channel);
        Channel(channel);
        for (const char* name :
             {"GameConfig", "GameConfigCN", "GameConfigHW", "GameConfigSamsung", "GameConfigBeta"})
            AddAsset(name, {{"Android", {Entry(10, "G")}}});
        // Without this, the call made for channel 5 would still be found for channels 6 and 7.
        android::JavaJournal::Clear();
        ASSERT_TRUE(NewBridge()->loadParamFromConfig());
        const auto oaid = Calls(KivoSDK::ProviderClassName, "setIsOAIDEnabled");
        if (channel == 5) {
            ASSERT_EQ(oaid.size(), 1u);
            EXPECT_EQ(oaid[0].args[0], android::JavaValue(true));
        } else {
            // The other channels make no call at all; they do not pass false.
            EXPECT_TRUE(oaid.empty());
        }
    }
}

TEST_F(KivoConfigTest, WithoutAnEntryTheKitIsLeftAlone) {
    FrameWork::ServiceSettings settings;
    // The default id is installed before a bridge is made, as a new bridge already carries it in
    // mGameID.
    settings.Set(FrameWork::ServiceSettings::DefaultGameIdKey, "G7");
    FrameWork::ServiceSettings::Install(settings);
    Channel(2);
    struct Case {
        const char* what;
        std::optional<nlohmann::json> asset;
    };
    // The row without an asset has to come first, because an asset added by a row stays for the
    // rows after it. An entry in the IOS list does not count, even in the right language.
    const Case cases[] = {
        {"no asset", std::nullopt},
        {"no entry for the language", nlohmann::json{{"Android", {Entry(1, "A")}}}},
        {"no Android list", nlohmann::json{{"IOS", {Entry(10, "I")}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asset) AddAsset("GameConfig", *c.asset);
        auto bridge = NewBridge();
        EXPECT_EQ(bridge->mGameID, "G7");
        android::JavaJournal::Clear();
        // The load fails before it touches anything: no kit call, not even the reset, the default
        // game id still in place and no provider made.
        EXPECT_FALSE(bridge->loadParamFromConfig());
        EXPECT_TRUE(KitCalls().empty());
        EXPECT_EQ(bridge->mGameID, "G7");
        EXPECT_TRUE(bridge->mProvider.isNull());
    }
}

}  // namespace
}  // namespace publishertest
