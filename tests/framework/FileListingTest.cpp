/*
 * Checks the FileHelper calls that collect files into dictionaries, on a small tree built anew for
 * each test. GetDirAllFiles lists one folder by name, while the deep variants walk the whole tree
 * and report names or stems that occur more than once. The dictionaries belong to the caller and
 * are filled in place, so the tests also look at what they hold after a failure.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "support/FrameworkFixture.h"
#include "framework/FileHelper.h"
#include "support/BundleBuilder.h"

namespace fs = std::filesystem;
using FrameWork::FileHelper;
using Dict = FrameWork::FileHelper::Dictionary;
using testsupport::WriteFile;

namespace {

class Listings : public testsupport::NamedLayoutFixture {
protected:
    // The base SetUp has to run first, because root is built from the device paths it prepares.
    // The tree repeats "a.bndl" in a subfolder and the stem "a" in a.png, and holds .meta and
    // .DS_Store entries for the filters.
    void SetUp() override {
        NamedLayoutFixture::SetUp();
        root = Device().persistentDataPath + "/list";
        for (const char* f :
             {"a.bndl", "a.bndl.meta", "b.txt", "c.bndl", "notes.meta.txt", "x.tar.gz", "sub/a.bndl",
              "sub/d.bndl", "sub/.DS_Store", "sub/deeper/a.png", "sub/deeper/e.txt"})
            WriteFile(root + "/" + f, f);
    }
    std::string P(const std::string& rel) const { return (fs::path(root) / rel).string(); }
    std::string root;
};

TEST_F(Listings, TopLevelListingWithFlagAndSuffixCut) {
    struct Case {
        const char* flag;
        bool cancelSuffix;
        Dict expected;
    };
    // Files in subfolders are not listed, and an empty flag lets every suffix through, yet both
    // names containing ".meta" stay out. The suffix cut starts at the first dot: "x.tar.gz"
    // becomes "x", not "x.tar".
    const Case cases[] = {
        {"",
         false,
         {{"a.bndl", P("a.bndl")},
          {"b.txt", P("b.txt")},
          {"c.bndl", P("c.bndl")},
          {"x.tar.gz", P("x.tar.gz")}}},
        {".bndl", false, {{"a.bndl", P("a.bndl")}, {"c.bndl", P("c.bndl")}}},
        {".bndl", true, {{"a", P("a.bndl")}, {"c", P("c.bndl")}}},
        {"", true, {{"a", P("a.bndl")}, {"b", P("b.txt")}, {"c", P("c.bndl")}, {"x", P("x.tar.gz")}}},
        {"zzz", false, {}},
    };
    for (const auto& k : cases) {
        Dict out;
        EXPECT_TRUE(FileHelper::GetDirAllFiles(root, out, k.flag, k.cancelSuffix));
        EXPECT_EQ(out, k.expected) << "flag '" << k.flag << "' cut " << k.cancelSuffix;
    }
    Dict out;
    EXPECT_FALSE(FileHelper::GetDirAllFiles(root + "/missing", out));
    EXPECT_FALSE(FileHelper::GetDirAllFiles(P("a.bndl"), out));
    EXPECT_TRUE(out.empty());
}

TEST_F(Listings, RepeatedKeyEndsTheListingWithAnError) {
    WriteFile(P("a.txt"), "clash");  // stem "a" again
    Dict out;
    // With the suffix cut, a.bndl and a.txt both become the key "a". The second one throws instead
    // of replacing the first.
    EXPECT_THROW(FileHelper::GetDirAllFiles(root, out, "", true), std::invalid_argument);
    // The caller owns the dictionary: what was added before stays.
    EXPECT_EQ(out.count("a"), 1u);

    // A key the caller put in beforehand clashes in the same way as one added by the listing
    // itself.
    Dict preset{{"b.txt", "elsewhere"}};
    EXPECT_THROW(FileHelper::GetDirAllFiles(root, preset, ".txt", false), std::invalid_argument);
}

TEST_F(Listings, DeepListingReportsDuplicateNames) {
    Dict out;
    // The suffix argument does not filter here: files of several suffixes come back.
    // "notes.meta.txt" is listed too, unlike in the top-level listing, while "a.bndl.meta" and
    // ".DS_Store" are left out.
    FileHelper::GetDeepDirAllFilesWithSuffix(root, out, "ignored", true);
    Dict expected{{"a.bndl", P("a.bndl")},          {"b.txt", P("b.txt")},
                  {"c.bndl", P("c.bndl")},          {"notes.meta.txt", P("notes.meta.txt")},
                  {"x.tar.gz", P("x.tar.gz")},      {"d.bndl", P("sub/d.bndl")},
                  {"a.png", P("sub/deeper/a.png")}, {"e.txt", P("sub/deeper/e.txt")}};
    EXPECT_EQ(out, expected);
    EXPECT_TRUE(driver->LogContains("all same name asset in folder name:a.bndl"));
    EXPECT_EQ(driver->CountLogs(host::LogType::Error), 1u);
}

TEST_F(Listings, DeepListingCollectsDuplicatesByName) {
    WriteFile(P("sub/deeper/b.txt"), "again");
    Dict out;
    Dict first;
    FileHelper::GetDeepDirAllFilesWithSuffix(root, out, first);
    EXPECT_EQ(first.at("a.bndl"), P("a.bndl"));  // the first of each name, in walk order
    EXPECT_EQ(first.at("b.txt"), P("b.txt"));
    // Duplicates are keyed by path with the name as value, the reverse of the first dictionary,
    // since one name can have several duplicates but a path is unique.
    EXPECT_EQ(out, (Dict{{P("sub/a.bndl"), "a.bndl"}, {P("sub/deeper/b.txt"), "b.txt"}}));
    // In this form the duplicates go to the caller and no error is logged.
    EXPECT_EQ(driver->CountLogs(host::LogType::Error), 0u);
}

TEST_F(Listings, SameStemListingNamesEveryFileSharingItsStem) {
    Dict same;
    FileHelper::GetDeepDirAllFilesWithOutSuffix(root, same);
    // a.bndl (top level, first of its name) and a.png share the stem "a";
    // the second a.bndl is a duplicate name and was never collected.
    EXPECT_EQ(same, (Dict{{"a.bndl", P("a.bndl")}, {"a.png", P("sub/deeper/a.png")}}));

    WriteFile(P("sub/a.lua"), "third");
    WriteFile(P("e.json"), "e");
    Dict more;
    FileHelper::GetDeepDirAllFilesWithOutSuffix(root, more);
    // The third "a" file joins the two before it, and e.json now pairs with e.txt. Stems held by a
    // single file, such as "b" or "d", do not appear.
    EXPECT_EQ(more, (Dict{{"a.bndl", P("a.bndl")},
                          {"a.png", P("sub/deeper/a.png")},
                          {"a.lua", P("sub/a.lua")},
                          {"e.json", P("e.json")},
                          {"e.txt", P("sub/deeper/e.txt")}}));
}

}  // namespace
