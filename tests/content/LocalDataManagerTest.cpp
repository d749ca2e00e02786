// The data-table manager over packed content: the catalogue and the resource
// facade resolve table paths to real zip bundles on the device. The cache,
// the folders and file names, the uncached loads and the bundle uses they
// keep or give back, and the manager's life cycle.
#include <memory>
#include <string>
#include <vector>

#include "ResManagerFixture.h"
#include "TableFixture.h"
#include "content/CSVLoader.h"
#include "content/LocalDataManager.h"
#include "content/NullObjectError.h"

namespace tabletest {
namespace {

using FrameWork::LocalDataManager;
using FrameWork::NullObjectError;
using Channel = FrameWork::FrameWorkConfig::ChannelEnum;

// Types, then column names, then data. It has two rows where the binary twin has three, so the row
// count shows which of the two files was read.
const char* const kItemCsv = "INT,STRING\nid,name\n1,sword\n2,shield\n";

std::string ItemBytes() {
    TableBytes b;
    // The number passed to Header is two more than the data rows that follow: 5 for three rows
    // here, 3 for the single row of a dictionary. Changing the rows means changing it too.
    b.Header(5, {{Code(FILETYPE::INT), "id"}, {Code(FILETYPE::STRING), "name"}});
    b.Int32(1).String("bow").Int32(2).String("arrow").Int32(3).String("quiver");
    return b.Data();
}

// One row from "hello" to the given word. Each dictionary file gets a different word, so the word
// that comes back names the file that was read.
std::string DictionaryBytes(const std::string& word) {
    TableBytes b;
    b.Header(3, {{Code(FILETYPE::STRING), "key"}, {Code(FILETYPE::STRING), "text"}});
    b.String("hello").String(word);
    return b.Data();
}

class LocalDataManagerTest : public contenttest::ResManagerFixture {
protected:
    void SetUp() override {
        ResManagerFixture::SetUp();
        // Text tables are the starting point; tests that want the binary files switch this on
        // themselves.
        config->useBinary = false;
    }
    void TearDown() override {
        // The published instance is a bare pointer, so it is withdrawn before the manager is
        // released. The resource manager, which the tables are loaded through, is torn down last.
        LocalDataManager::SetInstance(nullptr);
        data.reset();
        ResManagerFixture::TearDown();
    }

    // The files differ so that a wrong choice shows. The csvcn item has the key 9, "broken" names
    // one column for two types, and "cut" has a bad integer list in its second data row. The
    // binary uiconfig holds the three item rows, not the one window row of its text twin.
    static Files StandardTables() {
        return {{"csv/item.csv", kItemCsv},
                {"csv/item.bytes", ItemBytes()},
                {"csvcn/item.csv", "INT,STRING\nid,name\n9,cn\n"},
                {"csv/empty.csv", ""},
                {"csv/broken.csv", "INT,STRING\nid\n1,a\n"},
                {"csv/cut.csv", "INT,INTARRAY\nid,list\n1,2\n2,3||4\n3,5\n"},
                {"csv/dictionary_en.csv", DictionaryBytes("Hello")},
                {"csv/dictionary_en.bytes", DictionaryBytes("Hello, binary")},
                {"csvcn/dictionary_en.bytes", DictionaryBytes("wrong folder")},
                {"csv/dictionary_bad.csv", "not a dictionary"},
                {"uiconfig/uiconfig.csv",
                 "INT,STRING,STRING,STRING\nID,ViewName,LuaClassName,ResPath\n1,Login,LoginView,ui/login\n"},
                {"uiconfig/uiconfig.bytes", ItemBytes()}};
    }
    // Packs the tables with the standard content, starts the catalogue and
    // the resource manager, and makes and publishes the table manager.
    void StartTables(const Files& tables = StandardTables()) {
        // The resource manager must run before the table manager is made, because the tables are
        // found through it.
        Start(StandardPackage(), tables);
        data = Host().CreateObject("App")->AddComponent<LocalDataManager>();
        LocalDataManager::SetInstance(data.get());
    }
    void Init() {
        auto run = Run([this] { return data->Init(); });
        ASSERT_EQ(run.error, "");
    }
    static std::vector<std::string> Keys(const Table& table) {
        // Turns a missing key list into an empty one, so tests that care about the difference ask
        // keys() directly.
        return table.keys() ? *table.keys() : std::vector<std::string>{};
    }
    // Reads of that asset path from its bundle.
    size_t Reads(const std::string& path) {
        size_t n = 0;
        for (const auto& r : Host().Records().OfKind("asset.load"))
            n += r.detail.find("/" + path + ":") != std::string::npos;
        return n;
    }

    std::shared_ptr<LocalDataManager> data;
};

TEST_F(LocalDataManagerTest, InitTakesTheChannelFolderAndYieldsOnce) {
    StartTables();
    EXPECT_EQ(data->CSVFolderName(), "");
    // Set before Init, which is where the channel is turned into a folder; until then the folder
    // name is empty.
    config->PlatformChannelValue = Channel::AndroidBeta;
    const size_t loads = Host().Records().Count("asset.load");
    auto task = data->StartRoutine(data->Init());
    // The routine has already run up to its yield, so the folder is known before a frame has
    // passed. The task itself ends with the next frame.
    EXPECT_EQ(data->CSVFolderName(), "csvbeta/");
    EXPECT_FALSE(task->IsDone());
    Frame();
    EXPECT_TRUE(task->IsDone());
    EXPECT_EQ(Host().Records().Count("asset.load"), loads);  // no table is read at start
}

TEST_F(LocalDataManagerTest, GetTableLoadsFromTheFolderByTheConfiguredExtensionAndCaches) {
    StartTables();
    struct Case {
        bool useBinary;
        Channel channel;
        const char* path;
        std::vector<std::string> keys;
    };
    // The key lists are distinct, so a table from the wrong folder or with the wrong extension
    // fails by its content as well as by its read count.
    const std::vector<Case> cases = {
        {false, Channel::Android, "csv/item.csv", {"1", "2"}},
        {true, Channel::Android, "csv/item.bytes", {"1", "2", "3"}},
        {false, Channel::AndroidCN, "csvcn/item.csv", {"9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        config->useBinary = c.useBinary;
        config->PlatformChannelValue = c.channel;
        // Without the reset, the table cached under "item" by the previous case would answer. Init
        // then takes the folder for the new channel.
        data->Reset();
        Init();
        auto table = data->GetTable("item");
        EXPECT_EQ(table->Name, "item");
        EXPECT_EQ(Keys(*table), c.keys);
        EXPECT_EQ(data->GetTable("item"), table);
        EXPECT_EQ(CSVLoader::LoadTable("item"), table);
        // Three requests, one of them through CSVLoader, and a single read of the asset.
        EXPECT_EQ(Reads(c.path), 1u);
    }
}

TEST_F(LocalDataManagerTest, ACachedTableKeepsItsBundleUseAndOtherLoadsGiveTheirsBack) {
    StartTables();
    Init();
    // This table goes into the cache and holds one use of csv.bndl. The loads below fail, bypass
    // the cache or raise, and each must leave the count at that 1.
    ASSERT_EQ(data->GetTable("item")->count(), 2);
    EXPECT_EQ(Count("csv.bndl"), 1);
    data->GetTable("broken");
    data->GetTable("nothere");
    data->RawGetTable("item.csv");
    data->GetDicTable("dictionary_en");
    EXPECT_THROW(data->GetDicTable("dictionary_bad"), std::runtime_error);
    EXPECT_EQ(Count("csv.bndl"), 1);
    Frame();  // a bundle with a use is not unloaded after the frame
    EXPECT_NE(CacheOf("csv.bndl"), "");
    EXPECT_EQ(Count("csv.bndl"), 1);
}

TEST_F(LocalDataManagerTest, AMissingOrFailedTableIsNotCachedAndReadAgain) {
    StartTables();
    Init();
    auto first = data->GetTable("broken");
    auto second = data->GetTable("broken");
    // The first result is still held here, so the second cannot have been given its address;
    // differing pointers do mean two objects.
    EXPECT_NE(first, second);
    EXPECT_EQ(Reads("csv/broken.csv"), 2u);
    // A failed CSV header still leaves the text loader's (empty) row map.
    EXPECT_EQ(second->count(), 0);

    for (const char* name : {"nothere", "csvx/nothere"}) {
        SCOPED_TRACE(name);
        auto missing = data->GetTable(name);
        EXPECT_EQ(missing->Name, name);
        // A table whose file is missing has no key list at all, unlike the broken one above, whose
        // row map exists and is empty. That is why count() raises here but answers 0 there.
        EXPECT_EQ(missing->keys(), nullptr);
        EXPECT_NE(data->GetTable(name), missing);
        try {
            missing->count();
            ADD_FAILURE() << "count of a missing table did not raise";
        } catch (const NullObjectError& e) {
            // The message must quote the name exactly as it was asked for, with any folder part.
            EXPECT_NE(std::string(e.what()).find(std::string("'") + name + "'"), std::string::npos)
                << e.what();
        }
    }
}

TEST_F(LocalDataManagerTest, EmptyAndTruncatedTablesLoadAndAreCached) {
    StartTables();
    Init();
    auto empty = data->GetTable("empty");
    EXPECT_EQ(empty->count(), 0);
    EXPECT_EQ(data->GetTable("empty"), empty);
    // Taken just before the load, so the check below measures the one report that the bad row
    // causes.
    const size_t reports = ReportCount();
    auto cut = data->GetTable("cut");
    EXPECT_EQ(Keys(*cut), std::vector<std::string>{"1"});
    EXPECT_EQ(data->GetTable("cut"), cut);
    EXPECT_EQ(Reads("csv/cut.csv"), 1u);
    EXPECT_TRUE(logs.Contains("Failed to read table 'cut.csv' at line 4"));
    EXPECT_EQ(ReportCount(), reports + 1);
}

TEST_F(LocalDataManagerTest, RawGetTableWarnsAndNeverCaches) {
    StartTables();
    Init();
    // Takes a file name with its extension, where GetTable takes the bare table name; the result
    // keeps the extension in its Name.
    auto raw = data->RawGetTable("item.csv");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->Name, "item.csv");
    EXPECT_EQ(raw->count(), 2);
    EXPECT_NE(data->RawGetTable("item.csv"), raw);
    // Had a raw load been stored in the cache, this would return one of the tables made above.
    EXPECT_NE(data->GetTable("item"), raw);
    EXPECT_EQ(data->RawGetTable("nothere.csv"), nullptr);
    // A missing or broken file gives null here, while GetTable answers with an empty table for the
    // same file.
    EXPECT_EQ(data->RawGetTable("broken.csv"), nullptr);
    bool warned = false;
    for (const auto& line : logs.Lines())
        warned |= line.logger == "FRAMEWORK" && line.level == spdlog::level::warn &&
                  line.text == "GetTable is not used , please modify , tablename:item.csv";
    EXPECT_TRUE(warned);
}

TEST_F(LocalDataManagerTest, DictionaryTablesComeFromTheCsvFolderInTheBinaryLayout) {
    StartTables();
    // Sends ordinary tables to csvcn, where a dictionary with the text "wrong folder" waits. The
    // dictionary loads below must still come from csv.
    config->PlatformChannelValue = Channel::AndroidCN;
    Init();
    // A ".csv" file name when useBinary is off, and the binary layout anyway.
    EXPECT_EQ(data->GetDicTable("dictionary_en").at("hello"), "Hello");
    // No new Init is needed, as the extension is chosen at each load.
    config->useBinary = true;
    EXPECT_EQ(data->GetDicTable("dictionary_en").at("hello"), "Hello, binary");
    EXPECT_EQ(CSVLoader::LoadDic("dictionary_en")->at("hello"), "Hello, binary");
    // One read for GetDicTable and one for CSVLoader; the earlier load read the ".csv" file and is
    // not part of this count.
    EXPECT_EQ(Reads("csv/dictionary_en.bytes"), 2u);  // not cached
    EXPECT_EQ(Reads("csvcn/dictionary_en.bytes"), 0u);

    config->useBinary = false;
    for (const char* name : {"dictionary_fr", "nowhere/dictionary_fr"}) {
        try {
            data->GetDicTable(name);
            ADD_FAILURE() << "a missing dictionary table did not raise";
        } catch (const NullObjectError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("'") + name + "'"), std::string::npos)
                << e.what();
        }
    }
    EXPECT_THROW(data->GetDicTable("dictionary_bad"), std::runtime_error);
}

TEST_F(LocalDataManagerTest, LoadUIConfigReadsTheWindowTableAndAlwaysReleasesIt) {
    StartTables();
    Init();
    // Held by the test too, so the bundle stays and its asset can be seen.
    auto asset = res->Load<host::TextAsset>("uiconfig/uiconfig.csv");
    ASSERT_TRUE(asset);
    // The one use is the test's own. LoadUIConfig takes another and must bring the count back to
    // 1.
    ASSERT_EQ(Count("uiconfig.bndl"), 1);
    auto table = data->LoadUIConfig();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Name, "uiconfig.csv");
    EXPECT_EQ(*table->query(1)->Get("ResPath")->String(), "ui/login");
    EXPECT_EQ(Count("uiconfig.bndl"), 1);
    // The bundle is still loaded, so the text asset did not go with it: LoadUIConfig has the asset
    // itself destroyed once the table is read.
    EXPECT_TRUE(asset->IsDestroyed());
    EXPECT_NE(data->LoadUIConfig(), table);  // not cached

    // Read by the configured extension, in the binary layout.
    config->useBinary = true;
    table = data->LoadUIConfig();
    ASSERT_TRUE(table);
    // Three rows, because the binary file packed under this name holds the item table, whereas the
    // text one has a single row.
    EXPECT_EQ(table->count(), 3);
    EXPECT_EQ(Count("uiconfig.bndl"), 1);
    // Returns the test's use under the path it was loaded by. With no use left, the bundle is
    // unloaded after the next frame.
    res->UnLoadAsset("uiconfig/uiconfig.csv");
    Frame();
    EXPECT_EQ(CacheOf("uiconfig.bndl"), "");
}

TEST_F(LocalDataManagerTest, LoadUIConfigAnswersNullForAMissingOrBrokenTableAndStillReleases) {
    // Two types but one column name, so the header fails after the bundle has been taken. The
    // count of 0 below shows that the use is returned on this path too.
    StartTables({{"uiconfig/uiconfig.csv", "INT,STRING\nID\n"}});
    Init();
    EXPECT_EQ(data->LoadUIConfig(), nullptr);
    EXPECT_EQ(Count("uiconfig.bndl"), 0);
    config->useBinary = true;  // "uiconfig/uiconfig.bytes" is not there
    EXPECT_EQ(data->LoadUIConfig(), nullptr);
    EXPECT_EQ(Count("uiconfig.bndl"), 0);
}

TEST_F(LocalDataManagerTest, AddTableReplacesOnlyWhenAsked) {
    StartTables();
    Init();
    auto a = std::make_shared<Table>(0);
    auto b = std::make_shared<Table>(0);
    data->AddTable("t", a, false);
    data->AddTable("t", b, false);
    // The second call found the name taken and left the first table in place, since replacing was
    // not asked for.
    EXPECT_EQ(data->GetTable("t"), a);
    data->AddTable("t", b, true);
    EXPECT_EQ(data->GetTable("t"), b);
    EXPECT_EQ(Reads("csv/t.csv"), 0u);
}

TEST_F(LocalDataManagerTest, ResetDisposesTheCachedTablesAndLoadsAfresh) {
    StartTables();
    Init();
    auto before = data->GetTable("item");
    data->Reset();
    // The test still holds the table, yet its keys are gone: Reset empties the objects and does
    // not merely forget them, so a table obtained earlier is unusable afterwards.
    EXPECT_EQ(before->keys(), nullptr);
    auto after = data->GetTable("item");
    EXPECT_NE(after, before);
    EXPECT_EQ(after->count(), 2);
    // Reset leaves the manager published, in contrast to Exit.
    EXPECT_EQ(LocalDataManager::Instance(), data.get());
}

TEST_F(LocalDataManagerTest, AfterExitTheManagerIsWithdrawnAndRefusesWork) {
    StartTables();
    Init();
    auto cached = data->GetTable("item");
    data->Exit();
    EXPECT_EQ(LocalDataManager::Instance(), nullptr);
    EXPECT_EQ(cached->keys(), nullptr);
    // The static loader finds no published manager and answers with nothing, whereas calls on the
    // manager itself raise.
    EXPECT_EQ(CSVLoader::LoadTable("item"), nullptr);
    EXPECT_FALSE(CSVLoader::LoadDic("dictionary_en"));
    EXPECT_THROW(data->GetTable("item"), NullObjectError);
    EXPECT_THROW(data->AddTable("t", cached, true), NullObjectError);
    // Both may be called again after Exit; an exception from either would fail the test.
    data->Reset();
    data->Exit();
}

TEST_F(LocalDataManagerTest, TableFileNamesFollowUseBinary) {
    config->useBinary = true;
    EXPECT_EQ(LocalDataManager::GetTableFileName("a.csv"), "a.bytes");
    // Each ".csv" in the text is replaced, including one inside a folder name.
    EXPECT_EQ(LocalDataManager::GetTableFileName("x.csv/a.csv"), "x.bytes/a.bytes");
    EXPECT_EQ(LocalDataManager::GetTableFileName("a.txt"), "a.txt");
    config->useBinary = false;
    EXPECT_EQ(LocalDataManager::GetTableFileName("a.csv"), "a.csv");
}

}  // namespace
}  // namespace tabletest
