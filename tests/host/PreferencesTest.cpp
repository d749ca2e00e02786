#include <gtest/gtest.h>

#include <filesystem>

#include "platform/host/Preferences.h"
#include "platform/host/Recorder.h"
#include "support/BundleBuilder.h"
#include "support/HostDriver.h"

namespace {

TEST(PreferencesTest, ValuesPersistAcrossReloadAndAreRecorded) {
    std::string dir = testsupport::MakeTempDir("prefs");
    host::Recorder rec;
    host::Preferences prefs(dir + "/prefs.json", &rec);
    prefs.SetString("GameAPPKey", "1.0.3");
    prefs.SetInt("QulityKey", 2);
    prefs.SetFloat("Volume", 0.5f);
    ASSERT_TRUE(prefs.Save());
    host::Preferences again(dir + "/prefs.json", nullptr);
    EXPECT_EQ(again.GetString("GameAPPKey"), "1.0.3");
    EXPECT_EQ(again.GetInt("QulityKey"), 2);
    EXPECT_FLOAT_EQ(again.GetFloat("Volume"), 0.5f);
    EXPECT_EQ(again.GetInt("GameAPPKey", 7), 7) << "a value of another type reads as the fallback";
    again.DeleteKey("QulityKey");
    EXPECT_FALSE(again.HasKey("QulityKey"));
    again.DeleteAll();
    EXPECT_FALSE(again.HasKey("GameAPPKey"));
    EXPECT_EQ(rec.Count("pref.set"), 3u);
    EXPECT_EQ(rec.Count("pref.save"), 1u);
}

TEST(PreferencesTest, CrashBetweenWriteAndRenameKeepsTheOldFileWhole) {
    std::string dir = testsupport::MakeTempDir("prefs-crash");
    std::string file = dir + "/prefs.json";
    host::Preferences prefs(file, nullptr);
    prefs.SetString("k", "old");
    ASSERT_TRUE(prefs.Save());
    std::string before = testsupport::ReadFile(file);

    prefs.SetString("k", "new");
    prefs.beforeRename = [] { throw std::runtime_error("power lost"); };
    EXPECT_THROW(prefs.Save(), std::runtime_error);
    EXPECT_EQ(testsupport::ReadFile(file), before);
    host::Preferences reopened(file, nullptr);
    EXPECT_EQ(reopened.GetString("k"), "old");
}

TEST(PreferencesTest, CorruptFileStartsEmptyWithoutCrashing) {
    std::string dir = testsupport::MakeTempDir("prefs-corrupt");
    testsupport::WriteFile(dir + "/prefs.json", "{\"k\": {\"t\": \"s\", \"v\": 12}, broken");
    host::Preferences prefs(dir + "/prefs.json", nullptr);
    EXPECT_FALSE(prefs.HasKey("k"));
}

}  // namespace
