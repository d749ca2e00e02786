// The service settings: defaults, a test's own values, the built-in asset
// and a file, and the faults that stop a start-up.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "framework/LogCapture.h"
#include "framework/ServiceSettings.h"
#include "platform/host/Resources.h"
#include "support/HostDriver.h"

namespace {

using FrameWork::ServiceSettings;

class ServiceSettingsTest : public ::testing::Test {
protected:
    // Installed settings are process-wide, so without this reset they would leak into the next
    // test.
    void TearDown() override { ServiceSettings::Reset(); }
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // before the path is returned. Returning the path lets a table row write its file in place.
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string dir = testsupport::MakeTempDir("settings");
};

// Reading and writing treat an unknown key differently: Get answers with an empty string, while
// Set throws. A local object has no effect on Current() until it is installed.
TEST_F(ServiceSettingsTest, KeysDefaultAndAnInstalledSetIsSeenEverywhere) {
    EXPECT_EQ(ServiceSettings::Current()->Get(ServiceSettings::DefaultGameIdKey), "");
    EXPECT_EQ(ServiceSettings::Current()->Get("no.such.key"), "");
    ServiceSettings mine;
    mine.Set(ServiceSettings::DefaultGameIdKey, "G7");
    EXPECT_THROW(mine.Set("no.such.key", "x"), std::invalid_argument);
    ServiceSettings::Install(mine);
    EXPECT_EQ(ServiceSettings::Current()->Get(ServiceSettings::DefaultGameIdKey), "G7");
    ServiceSettings::Reset();
    EXPECT_EQ(ServiceSettings::Current()->Get(ServiceSettings::DefaultGameIdKey), "");
}

TEST_F(ServiceSettingsTest, AFileOrTheBuiltInAssetReplacesTheDefaults) {
    // Must exist before the file is read, or the message about the unknown key would be missed.
    testsupport::LogCapture logs;
    auto read = ServiceSettings::FromFile(
        Write("s.json", R"({"publisher.defaultGameId": "file-game", "publisher.future": 1})"));
    EXPECT_EQ(read.Get(ServiceSettings::DefaultGameIdKey), "file-game");
    // An unknown key is not an error: it is logged and listed, and the known key beside it still
    // takes effect. Its value is a number, which is accepted here but would be refused for a known
    // key.
    EXPECT_EQ(read.UnknownKeys(), (std::vector<std::string>{"publisher.future"}));
    EXPECT_TRUE(logs.Contains("unknown key 'publisher.future'"));

    testsupport::HostDriver driver("settings");
    // No such asset has been added yet, so the defaults come back without an exception.
    EXPECT_EQ(ServiceSettings::FromBuiltin(driver.Host()).Get(ServiceSettings::DefaultGameIdKey), "");
    driver.Host().BuiltIn().Add("ServiceSettings.asset", R"({"publisher.defaultGameId": "built-in"})");
    EXPECT_EQ(ServiceSettings::FromBuiltin(driver.Host()).Get(ServiceSettings::DefaultGameIdKey), "built-in");
    // Adding under the same name replaces the earlier asset. The value false is not turned into
    // text; a known key with a non-string value throws.
    driver.Host().BuiltIn().Add("ServiceSettings.asset", R"({"publisher.defaultGameId": false})");
    EXPECT_THROW(ServiceSettings::FromBuiltin(driver.Host()), std::invalid_argument);
}

// Each failure names the file, and the key where one is at fault.
TEST_F(ServiceSettingsTest, ABadFileIsAnErrorNamingFileAndKey) {
    struct Case {
        const char* what;
        std::string path;
        // Pieces of text that must all occur in the error message.
        std::vector<std::string> named;
    };
    // The files are written while the table is being built; the "missing" row just names a path
    // that was never written.
    const Case cases[] = {
        {"missing", dir + "/missing.json", {"missing.json"}},
        {"not JSON", Write("broken.json", "{\"publisher"), {"broken.json"}},
        {"not an object", Write("list.json", "[1, 2]"), {"list.json", "not a JSON object"}},
        {"wrong type",
         Write("number.json", R"({"publisher.defaultGameId": 5})"),
         {"number.json", "'publisher.defaultGameId'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ServiceSettings::FromFile(c.path);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // below and fails the test by itself.
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            for (const auto& part : c.named)
                EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
        }
    }
}

}  // namespace
