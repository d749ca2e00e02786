/*
 * Checks the game's configuration record, the holder that shares it, and the parsing of broadcast
 * texts. The record tests start from defaults, lay JSON over them and look at the values derived
 * from the fields, such as the table folder of a channel. The holder tests install one record and
 * change it through the test's own pointer. The broadcast tests run tables of source texts against
 * expected results, with the time zone pinned because times are rendered as local time.
 */
#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "framework/AppConst.h"
#include "framework/BroadcastString.h"
#include "framework/FrameWorkConfig.h"
#include "framework/GameConfig.h"
#include "framework/GameConfigFacade.h"
#include "support/HostDriver.h"

using FrameWork::FrameWorkConfig;
using Channel = FrameWork::FrameWorkConfig::ChannelEnum;

namespace {

TEST(ConfigRecord, DefaultsAreTheRecordsOwn) {
    FrameWorkConfig c;
    EXPECT_EQ(c.DesignResolutionWidth, 1080);
    EXPECT_EQ(c.DesignResolutionHeight, 1920);
    // The aspect is width over height: 1080 / 1920 = 0.5625.
    EXPECT_FLOAT_EQ(c.DesignScreenAspect, 0.5625f);
    EXPECT_EQ(c.PackVersion, "1.0.8");
    EXPECT_EQ(c.AssetVersion, "1.0.9");
    EXPECT_EQ(c.BundleVersionCode, 1);
    EXPECT_EQ(c.buildtype, FrameWork::ApkBuildType::Normal);
    EXPECT_EQ(c.DataPath, "/Lumara/Data");
    EXPECT_EQ(c.rootBinary, "csv/config.bytes");
    EXPECT_EQ(c.assetBundleBuildPath, "updata");
    EXPECT_EQ(c.AssetSplitPackageConfigPath, "assetconfig/splitPackage.data");
    EXPECT_TRUE(c.DebugMode);
    EXPECT_TRUE(c.HotUpdate);
    EXPECT_FALSE(c.NonProfessional);
    EXPECT_FALSE(c.DownLoadMD5Check);
    EXPECT_EQ(c.ServerConfigName, "server_config");
    EXPECT_EQ(c.PlatformChannelValue, Channel::Unknown);
    EXPECT_TRUE(c.AppName.empty());
    // Both answers follow from useBinary being on by default; turning it off switches the
    // extension and the root file together, as the next test shows.
    EXPECT_EQ(c.tableExtension(), ".bytes");
    EXPECT_EQ(c.rootConfig(), "csv/config.bytes");
    EXPECT_FALSE(c.EditorMode());
    EXPECT_EQ(c.DefualtLanguage(), 10);
}

TEST(ConfigRecord, MissingFieldsKeepTheirDefaults) {
    auto c = FrameWorkConfig::FromJson(nlohmann::json{{"PackVersion", "2.3.4"},
                                                      {"useBinary", false},
                                                      {"rootCsv", "csv/config.csv"},
                                                      {"BundleVersionCode", 12}});
    EXPECT_EQ(c.PackVersion, "2.3.4");
    EXPECT_EQ(c.BundleVersionCode, 12);
    EXPECT_EQ(c.tableExtension(), ".csv");
    EXPECT_EQ(c.rootConfig(), "csv/config.csv");
    // Untouched by the asset:
    EXPECT_EQ(c.AssetVersion, "1.0.9");
    EXPECT_EQ(c.assetBundleExtName, ".bndl");
    EXPECT_TRUE(c.DebugLua);

    // rootCsv has no default, so a record switched to CSV without naming its root file answers
    // empty text rather than the binary path.
    FrameWorkConfig csvDefault;
    csvDefault.useBinary = false;
    EXPECT_EQ(csvDefault.rootConfig(), "");
}

TEST(ConfigRecord, EnumerationsReadByNumberOrName) {
    // Each enumeration is read once by name and once by number, with the forms swapped in the
    // second record. Names must match the enumerator as it is spelled, and "GoolgePlay" and 3 are
    // the same value.
    auto c =
        FrameWorkConfig::FromJson(nlohmann::json{{"buildtype", "GoolgePlay"}, {"PlatformChannelValue", 4}});
    EXPECT_EQ(c.buildtype, FrameWork::ApkBuildType::GoolgePlay);
    EXPECT_EQ(c.PlatformChannelValue, Channel::AndroidCN);
    c = FrameWorkConfig::FromJson(nlohmann::json{{"buildtype", 3}, {"PlatformChannelValue", "AndroidBeta"}});
    EXPECT_EQ(c.buildtype, FrameWork::ApkBuildType::GoolgePlay);
    EXPECT_EQ(c.PlatformChannel(), 7);
}

TEST(ConfigRecord, WrongFieldTypesRaiseNamingTheField) {
    // The last entry has the right JSON type but not the range: 1 << 40 does not fit the int
    // field, and it must raise instead of being cut down.
    for (const auto& bad :
         {nlohmann::json{{"useBinary", "yes"}}, nlohmann::json{{"BundleVersionCode", "12"}},
          nlohmann::json{{"PackVersion", 1}}, nlohmann::json{{"PlatformChannelValue", "Moon"}},
          nlohmann::json{{"BundleVersionCode", 1LL << 40}}}) {
        try {
            FrameWorkConfig::FromJson(bad);
            ADD_FAILURE() << "accepted " << bad.dump();
        } catch (const std::invalid_argument& e) {
            // Every object here has exactly one field, so its first key is the name the message
            // must contain.
            EXPECT_NE(std::string(e.what()).find(bad.begin().key()), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(FrameWorkConfig::FromJson(nlohmann::json::array()), std::invalid_argument);
}

TEST(ConfigRecord, NumbersOutsideTheirFieldRaiseNamingTheField) {
    // The texts are parsed as JSON so that the numbers arrive as a file would give them. They
    // cover a fraction for a whole-number field, a value beyond float range, and -2147483649, one
    // below the smallest 32-bit integer.
    struct Case {
        const char* json;
        const char* field;
    } cases[] = {
        {R"({"DesignResolutionWidth":1.11e95})", "DesignResolutionWidth"},
        {R"({"BundleVersionCode":2.5})", "BundleVersionCode"},
        {R"({"DesignScreenAspect":1e300})", "DesignScreenAspect"},
        {R"({"buildtype":1e20})", "buildtype"},
        {R"({"PlatformChannelValue":-2147483649})", "PlatformChannelValue"},
    };
    for (const auto& c : cases) {
        try {
            FrameWorkConfig::FromJson(nlohmann::json::parse(c.json));
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
        }
    }
    // What counts is the value and not the notation: 1080.0 and 3.0 have no fraction, so integer
    // and enumeration fields accept them.
    auto whole = FrameWorkConfig::FromJson(
        nlohmann::json::parse(R"({"DesignResolutionWidth":1080.0,"buildtype":3.0})"));
    EXPECT_EQ(whole.DesignResolutionWidth, 1080);
    EXPECT_EQ(whole.buildtype, FrameWork::ApkBuildType::GoolgePlay);
}

TEST(ConfigRecord, BranchAndTableFolderByChannel) {
    struct Case {
        int channel;
        int branch;
        const char* folder;
        const char* branchName;
    };
    // Channels 3 and 4 map to branch 1 and channel 7 to branch 2; the rest, 8 included, fall to
    // branch 0. Folder and branch name go with the branch.
    const Case cases[] = {
        {0, 0, "csv/", "国际服"}, {1, 0, "csv/", "国际服"},     {2, 0, "csv/", "国际服"},
        {3, 1, "csvcn/", "国服"}, {4, 1, "csvcn/", "国服"},     {5, 0, "csv/", "国际服"},
        {6, 0, "csv/", "国际服"}, {7, 2, "csvbeta/", "测试服"}, {8, 0, "csv/", "国际服"},
    };
    for (const auto& k : cases) {
        FrameWorkConfig c;
        c.PlatformChannelValue = static_cast<Channel>(k.channel);
        EXPECT_EQ(c.PlatformBranchl(), k.branch) << "channel " << k.channel;
        EXPECT_EQ(c.CSVFolderName(), k.folder) << "channel " << k.channel;
        // The argument does not choose the name: 99 matches no branch in the table, and the answer
        // still follows the record's channel.
        EXPECT_EQ(c.PlatformBranchName(99), k.branchName) << "channel " << k.channel;
        EXPECT_EQ(c.PlatformChannel(), k.channel);
    }
}

TEST(ConfigRecord, CompressFileNameUsesTheVersionCodeAndPackageName) {
    // The package name in the file name comes from this host's device settings, so the driver is
    // set up before the record is asked.
    testsupport::HostDriver driver("config-obb");
    FrameWorkConfig c;
    c.BundleVersionCode = 12;
    EXPECT_EQ(c.CompressFileName(), "main.12." + driver.Host().Settings().device.identifier + ".obb");
    // The literal pins the full form, main, version code, identifier; the line above alone would
    // also pass if the identifier changed on both sides.
    EXPECT_EQ(c.CompressFileName(), "main.12.com.tovira.lumara.obb");
}

TEST(ConfigRecord, ToStringNamesTheChannel) {
    FrameWorkConfig c;
    c.PlatformChannelValue = Channel::AndroidCN;
    c.BundleVersionCode = 7;
    EXPECT_EQ(c.ToString(),
              "PackVersion:1.0.8 AssetsVersion:1.0.9,BundleVersionCode:7,PlatformChannel:AndroidCN,"
              "ServerConfigName:server_config,");
    // 42 has no enumerator, so the number itself is printed in place of a name.
    c.PlatformChannelValue = static_cast<Channel>(42);
    EXPECT_NE(c.ToString().find("PlatformChannel:42,"), std::string::npos);
}

TEST(ConfigHolder, ReadersSeeTheOneRecordAndItsChanges) {
    auto record = std::make_shared<FrameWorkConfig>();
    FrameWork::GameConfig::InitGameConfig(record);
    // The same address, not an equal copy: this is why the writes through record below reach
    // readers of the holder.
    ASSERT_EQ(FrameWork::GameConfig::Config(), record.get());

    struct Case {
        bool debug, hot, routing;
    };
    // Routing is off in one case only, debug on with hot update off. Without debug it is on
    // whatever the hot update flag says.
    for (const auto& k : {Case{false, false, true}, Case{false, true, true}, Case{true, true, true},
                          Case{true, false, false}}) {
        record->DebugMode = k.debug;  // a script write, seen on the next read
        record->HotUpdate = k.hot;
        EXPECT_EQ(FrameWork::GameConfigFacade::CheckUseAssetRouting(), k.routing) << k.debug << k.hot;
    }
    // Clearing the holder also keeps this record from leaking into later tests. Reading afterwards
    // raises a logic_error instead of following a null pointer.
    FrameWork::GameConfig::InitGameConfig(nullptr);
    EXPECT_THROW(FrameWork::GameConfigFacade::CheckUseAssetRouting(), std::logic_error);
}

TEST(ConfigHolder, AppConstDefaults) {
    // These are static values shared by the whole process, so the check holds only while no
    // earlier test has written to them.
    EXPECT_EQ(FrameWork::AppConst::language, 10);
    EXPECT_EQ(FrameWork::AppConst::SocketPort, 0);
    EXPECT_TRUE(FrameWork::AppConst::UserId.empty());
    EXPECT_TRUE(FrameWork::AppConst::token.empty());
    EXPECT_TRUE(FrameWork::AppConst::SocketAddress.empty());
}

// Broadcast texts render times in the device's zone; tests pin it.
class BroadcastTime : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("TZ");
        // The flag tells an unset TZ from an empty one, which restore differently. The text is
        // copied because a later setenv may invalidate the pointer getenv returned.
        m_hadTz = old != nullptr;
        if (old) m_oldTz = old;
    }
    void TearDown() override {
        if (m_hadTz)
            setenv("TZ", m_oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        // Changing the variable is not enough; tzset makes the C library read it again.
        tzset();
    }
    // Takes a POSIX zone text, where the offset counts westward: "CST-8" is eight hours ahead of
    // UTC and "EST5" five behind. Time 0 is therefore 08:00 on January 1 in the first and 19:00
    // the evening before in the second.
    static void Zone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }

private:
    bool m_hadTz = false;
    std::string m_oldTz;
};

TEST_F(BroadcastTime, ReplaceTimeStringCases) {
    struct Case {
        const char* zone;
        const char* source;
        const char* expected;
    };
    // A closed tag is replaced whole, by a time or by nothing; an unclosed one loses only its
    // "<%t". In "x<%t5>y<%t7" the first becomes five seconds past the epoch and the second leaves
    // its 7. The last case shows that the closing ">" is looked for after the opening, so an
    // earlier ">" stays as text.
    const Case cases[] = {
        {"UTC0", "a<%t0>b", "a1970-01-01 00:00:00b"},
        {"CST-8", "a<%t0>b", "a1970-01-01 08:00:00b"},  // eight hours east
        {"EST5", "a<%t0>b", "a1969-12-31 19:00:00b"},
        {"UTC0", "at <%t1700000000> and <%t86400>.", "at 2023-11-14 22:13:20 and 1970-01-02 00:00:00."},
        {"UTC0", "x<%tabc>y", "xy"},  // a number that does not parse goes with its tag
        {"UTC0", "x<%t>y", "xy"},
        {"UTC0", "x<%t12", "x12"},  // unclosed: only the opening goes
        {"UTC0", "x<%t5>y<%t7", "x1970-01-01 00:00:05y7"},
        {"UTC0", "no tags here", "no tags here"},
        {"UTC0", "", ""},
        {"UTC0", "<%t-86400>", "1969-12-31 00:00:00"},
        {"UTC0", "<%t99999999999999>", ""},        // beyond year 9999
        {"UTC0", "<%t99999999999999999999>", ""},  // beyond 64 bits
        {"UTC0", "a>b<%t0>>", "a>b1970-01-01 00:00:00>"},
    };
    for (const auto& k : cases) {
        Zone(k.zone);
        EXPECT_EQ(FrameWork::BroadcastString::ReplaceTimeString(k.source), k.expected)
            << k.source << " in " << k.zone;
    }
}

TEST(Broadcast, ReplaceUrlStringCases) {
    struct Case {
        const char* source;
        bool result;
        const char* desc;
        const char* title;
        int kind;
        const char* url;
    };
    // The marks are taken in order: title, kind, URL. When one is not closed, its opening is
    // dropped, the rest stays in the description and the result is false, but parts already read
    // are kept: "Sale!*title[Shop]*kind[4" gives "Sale!4" with title "Shop" and kind 0. A kind
    // that is no number gives 0 and still succeeds.
    const Case cases[] = {
        {"plain text", true, "plain text", "", 0, ""},
        {"Sale!*title[Shop]*kind[3]*URL-https://x.test/a*tail", true, "Sale!tail", "Shop", 3,
         "https://x.test/a"},
        {"Sale!*title[Shop]*kind[abc]*URL-u*", true, "Sale!", "Shop", 0, "u"},
        {"Sale!*title[Shop]*kind[-2]*URL-u*", true, "Sale!", "Shop", -2, "u"},
        {"Sale!*title[Shop", false, "Sale!Shop", "", 0, ""},
        {"Sale!*title[Shop]*kind[4", false, "Sale!4", "Shop", 0, ""},
        {"Sale!*title[Shop]*kind[4]*URL-http://u", false, "Sale!http://u", "Shop", 4, ""},
        {"*title[]*kind[]*URL-*", true, "", "", 0, ""},
    };
    for (const auto& k : cases) {
        // The outputs start with stale values, so each case also proves that all four are
        // overwritten, on failure too.
        std::string desc = "old", title = "old", url = "old";
        int kind = 99;
        EXPECT_EQ(FrameWork::BroadcastString::ReplaceUrlString(k.source, desc, title, kind, url), k.result)
            << k.source;
        EXPECT_EQ(desc, k.desc) << k.source;
        EXPECT_EQ(title, k.title) << k.source;
        EXPECT_EQ(kind, k.kind) << k.source;
        EXPECT_EQ(url, k.url) << k.source;
    }
    // The description may be the very text that is split.
    std::string text = "d*title[t]*kind[1]*URL-u*r", title, url;
    int kind = 0;
    EXPECT_TRUE(FrameWork::BroadcastString::ReplaceUrlString(text, text, title, kind, url));
    EXPECT_EQ(text, "dr");
}

}  // namespace
