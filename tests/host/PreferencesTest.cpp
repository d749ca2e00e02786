/*
 * Exercises the key-value store that keeps its entries in a JSON file, both alone and inside a
 * host. The tests work in temporary folders, and several open a second store on the same path to
 * see what really reached the disk. Damage is handled at two levels: a file that cannot be read as
 * a table is moved aside with a warning, while a bad entry in a good file is dropped silently and
 * its neighbours are kept.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/Host.h"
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
    // The second store has no recorder, so its calls stay out of the counts at the end, which are
    // the first store's three sets and one save.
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
    // The hook runs inside Save, after the new content is written but before it takes the old
    // file's place. Its exception leaves through Save, and the file on disk must still match the
    // old one byte for byte.
    prefs.beforeRename = [] { throw std::runtime_error("power lost"); };
    EXPECT_THROW(prefs.Save(), std::runtime_error);
    EXPECT_EQ(testsupport::ReadFile(file), before);
    host::Preferences reopened(file, nullptr);
    EXPECT_EQ(reopened.GetString("k"), "old");
}

TEST(PreferencesTest, AnUnreadableFileIsSetAsideWithOneWarningAndTheStoreStartsEmpty) {
    // The array and the quoted text are valid JSON but no table. The last case gives its length
    // because it ends in a zero byte, where the plain pointer constructor would stop.
    for (std::string bytes : {std::string("{\"k\": {\"t\": \"s\", \"v\": 12}, broken"), std::string("[1,2]"),
                              std::string("\"text\""), std::string("\xff\xfe\x00", 3)}) {
        SCOPED_TRACE(bytes);
        std::string dir = testsupport::MakeTempDir("prefs-corrupt");
        const std::string file = dir + "/prefs.json";
        testsupport::WriteFile(file, bytes);
        std::vector<std::string> warnings;
        host::Recorder rec;
        host::Preferences prefs(file, &rec, [&](const std::string& text) { warnings.push_back(text); });
        EXPECT_FALSE(prefs.HasKey("k"));
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(file + ".corrupt"), std::string::npos) << warnings[0];
        EXPECT_EQ(testsupport::ReadFile(file + ".corrupt"), bytes) << "kept for inspection";
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(rec.Count("pref.corrupt"), 1u);

        // The damaged file has moved away, so this save creates a new one at the old path. Both
        // stores add to the same list of warnings, so a count still at 1 means the second store
        // gave none.
        prefs.SetString("k", "fresh");
        ASSERT_TRUE(prefs.Save());
        host::Preferences again(file, nullptr, [&](const std::string& text) { warnings.push_back(text); });
        EXPECT_EQ(again.GetString("k"), "fresh");
        EXPECT_EQ(warnings.size(), 1u) << "a good file is read without a warning";
        EXPECT_EQ(testsupport::ReadFile(file + ".corrupt"), bytes);
    }
}

TEST(PreferencesTest, EntriesOfAnUnknownShapeAreSkippedOneByOne) {
    std::string dir = testsupport::MakeTempDir("prefs-entries");
    const std::string file = dir + "/prefs.json";
    // Reasons for skipping, in order: k has a number as its type, n is no object, big exceeds
    // 2147483647, huge exceeds the largest float of about 3.4e38, wrong holds text for an integer,
    // odd has an unknown type and nov has no value. The whole number 2 is accepted for the float
    // f.
    testsupport::WriteFile(file, R"({"k":{"t":5,"v":1},"n":7,"big":{"t":"i","v":99999999999},
        "huge":{"t":"f","v":1e300},"wrong":{"t":"i","v":"7"},"odd":{"t":"x","v":1},"nov":{"t":"s"},
        "s":{"t":"s","v":"ok"},"i":{"t":"i","v":-3},"f":{"t":"f","v":2}})");
    int warnings = 0;
    host::Preferences prefs(file, nullptr, [&](const std::string&) { ++warnings; });
    for (const char* skipped : {"k", "n", "big", "huge", "wrong", "odd", "nov"})
        EXPECT_FALSE(prefs.HasKey(skipped)) << skipped;
    EXPECT_EQ(prefs.GetString("s"), "ok");
    EXPECT_EQ(prefs.GetInt("i"), -3);
    EXPECT_FLOAT_EQ(prefs.GetFloat("f"), 2.0f);
    EXPECT_EQ(warnings, 0);
    EXPECT_FALSE(std::filesystem::exists(file + ".corrupt"));
}

TEST(PreferencesTest, TheHostStartsOnAnUnreadableFileAndLogsOneWarning) {
    std::string dir = testsupport::MakeTempDir("prefs-host");
    auto settings = testsupport::HostDriver::DefaultSettings(dir);
    std::filesystem::create_directories(settings.device.persistentDataPath);
    const std::string file = settings.device.persistentDataPath + "/prefs.json";
    // The file must be in place before the host is made, since the host opens its own store on
    // this path.
    testsupport::WriteFile(file, "not json");
    host::Host h(settings);
    EXPECT_FALSE(h.Prefs().HasKey("anything"));
    size_t warnings = 0;
    for (const auto& line : h.LogLines())
        if (line.find("[Warning]") == 0 && line.find("prefs.json.corrupt") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1u);
    EXPECT_EQ(testsupport::ReadFile(file + ".corrupt"), "not json");
}

}  // namespace
