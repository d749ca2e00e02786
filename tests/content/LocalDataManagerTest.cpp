// The data-table manager over real zip bundles held by the host, reached
// through the resource facade: the cache, the folders and file names, the
// uncached loads and the manager's life cycle.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/CSVLoader.h"
#include "content/LocalDataManager.h"
#include "content/NullObjectError.h"
#include "content/ResManager.h"
#include "platform/host/AssetBundle.h"
#include "support/BundleBuilder.h"
#include "support/HostDriver.h"
#include "TableFixture.h"

namespace tabletest {
namespace {

using FrameWork::LocalDataManager;
using FrameWork::NullObjectError;
using FrameWork::ResManager;
using Channel = FrameWork::FrameWorkConfig::ChannelEnum;

const char* const kItemCsv = "INT,STRING\nid,name\n1,sword\n2,shield\n";

std::string ItemBytes() {
    TableBytes b;
    b.Header(5, {{Code(FILETYPE::INT), "id"}, {Code(FILETYPE::STRING), "name"}});
    b.Int32(1).String("bow").Int32(2).String("arrow").Int32(3).String("quiver");
    return b.Data();
}

std::string DictionaryBytes(const std::string& word) {
    TableBytes b;
    b.Header(3, {{Code(FILETYPE::STRING), "key"}, {Code(FILETYPE::STRING), "text"}});
    b.String("hello").String(word);
    return b.Data();
}

class LocalDataManagerTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        driver = std::make_unique<testsupport::HostDriver>("tables-manager");
        app = driver->Host().CreateObject("App");
        res = app->AddComponent<ResManager>();
        ResManager::SetInstance(res.get());
        data = app->AddComponent<LocalDataManager>();
        LocalDataManager::SetInstance(data.get());
    }
    void TearDown() override {
        LocalDataManager::SetInstance(nullptr);
        ResManager::SetInstance(nullptr);
        bundles.clear();
        data.reset();
        res.reset();
        app.reset();
        driver.reset();
        TableTest::TearDown();
    }

    // Writes the entries as a zip bundle and has the host load it.
    void Bundle(const testsupport::BundleBuilder& builder) {
        const std::string path = testsupport::MakeTempDir("tables") + "/tables.bndl";
        builder.Write(path);
        auto bundle = host::AssetBundle::LoadFromFile(path);
        ASSERT_TRUE(bundle);
        bundles.push_back(bundle);
    }
    void StandardBundle() {
        testsupport::BundleBuilder b;
        b.Add("csv/item.csv", kItemCsv)
            .Add("csv/item.bytes", ItemBytes())
            .Add("csvcn/item.csv", "INT,STRING\nid,name\n9,cn\n")
            .Add("csv/empty.csv", "")
            .Add("csv/broken.csv", "INT,STRING\nid\n1,a\n")
            .Add("csv/cut.csv", "INT,INTARRAY\nid,list\n1,2\n2,3||4\n3,5\n")
            .Add("csv/dictionary_en.csv", DictionaryBytes("Hello"))
            .Add("csv/dictionary_en.bytes", DictionaryBytes("Hello, binary"))
            .Add("csvcn/dictionary_en.bytes", DictionaryBytes("wrong folder"))
            .Add("csv/dictionary_bad.csv", "not a dictionary")
            .Add("uiconfig/uiconfig.csv", "INT,STRING,STRING,STRING\nID,ViewName,LuaClassName,ResPath\n1,Login,LoginView,ui/login\n")
            .Add("uiconfig/uiconfig.bytes", ItemBytes());
        Bundle(b);
    }
    void Init() {
        auto task = data->StartRoutine(data->Init());
        driver->PumpFrames(1);
        ASSERT_TRUE(task->IsDone());
    }
    // Loads asked of the resource facade for that path.
    size_t Loads(const std::string& path) const {
        size_t n = 0;
        for (const auto& r : driver->Host().Records().OfKind("res"))
            if (r.what == "Load" && r.detail == path) ++n;
        return n;
    }
    size_t Releases(const std::string& path) const {
        size_t n = 0;
        for (const auto& r : driver->Host().Records().OfKind("res"))
            if (r.what == "UnLoadAsset" && r.detail == path) ++n;
        return n;
    }

    std::unique_ptr<testsupport::HostDriver> driver;
    host::ObjectPtr app;
    std::shared_ptr<ResManager> res;
    std::shared_ptr<LocalDataManager> data;
    std::vector<std::shared_ptr<host::AssetBundle>> bundles;
};

TEST_F(LocalDataManagerTest, InitTakesTheChannelFolderAndYieldsOnce) {
    EXPECT_EQ(data->CSVFolderName(), "");
    config->PlatformChannelValue = Channel::AndroidBeta;
    auto task = data->StartRoutine(data->Init());
    EXPECT_EQ(data->CSVFolderName(), "csvbeta/");
    EXPECT_FALSE(task->IsDone());
    driver->PumpFrames(1);
    EXPECT_TRUE(task->IsDone());
    EXPECT_EQ(driver->Host().Records().Count("res"), 0u);  // no table is read at start
}

TEST_F(LocalDataManagerTest, GetTableLoadsFromTheFolderByTheConfiguredExtensionAndCaches) {
    StandardBundle();
    struct Case {
        bool useBinary;
        Channel channel;
        const char* path;
        std::vector<std::string> keys;
    };
    const std::vector<Case> cases = {
        {false, Channel::Android, "csv/item.csv", {"1", "2"}},
        {true, Channel::Android, "csv/item.bytes", {"1", "2", "3"}},
        {false, Channel::AndroidCN, "csvcn/item.csv", {"9"}},
    };
    for (const auto& c : cases) {
        config->useBinary = c.useBinary;
        config->PlatformChannelValue = c.channel;
        data->Reset();
        Init();
        auto table = data->GetTable("item");
        EXPECT_EQ(table->Name, "item") << c.path;
        EXPECT_EQ(Keys(*table), c.keys) << c.path;
        EXPECT_EQ(data->GetTable("item"), table) << c.path;
        EXPECT_EQ(CSVLoader::LoadTable("item"), table) << c.path;
        EXPECT_EQ(Loads(c.path), 1u) << c.path;
    }
}

TEST_F(LocalDataManagerTest, AMissingOrFailedTableIsNotCachedAndReadAgain) {
    StandardBundle();
    Init();
    for (const char* name : {"nothere", "broken"}) {
        auto first = data->GetTable(name);
        EXPECT_EQ(first->Name, name);
        auto second = data->GetTable(name);
        EXPECT_NE(first, second) << name;
        EXPECT_EQ(Loads(std::string("csv/") + name + ".csv"), 2u) << name;
    }
    auto missing = data->GetTable("nothere");
    EXPECT_EQ(missing->keys(), nullptr);
    try {
        missing->count();
        ADD_FAILURE() << "count of a missing table did not raise";
    } catch (const NullObjectError& e) {
        EXPECT_NE(std::string(e.what()).find("'nothere'"), std::string::npos) << e.what();
    }
    // A failed CSV header still leaves the text loader's (empty) row map.
    EXPECT_EQ(data->GetTable("broken")->count(), 0);
}

TEST_F(LocalDataManagerTest, EmptyAndTruncatedTablesLoadAndAreCached) {
    StandardBundle();
    Init();
    auto empty = data->GetTable("empty");
    EXPECT_EQ(empty->count(), 0);
    EXPECT_EQ(data->GetTable("empty"), empty);
    auto cut = data->GetTable("cut");
    EXPECT_EQ(Keys(*cut), std::vector<std::string>{"1"});
    EXPECT_EQ(data->GetTable("cut"), cut);
    EXPECT_EQ(Loads("csv/cut.csv"), 1u);
    EXPECT_TRUE(logs->Contains("Failed to read table 'cut.csv' at line 4"));
}

TEST_F(LocalDataManagerTest, RawGetTableWarnsAndNeverCaches) {
    StandardBundle();
    Init();
    auto raw = data->RawGetTable("item.csv");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->Name, "item.csv");
    EXPECT_EQ(raw->count(), 2);
    EXPECT_NE(data->RawGetTable("item.csv"), raw);
    EXPECT_NE(data->GetTable("item"), raw);
    EXPECT_EQ(data->RawGetTable("nothere.csv"), nullptr);
    EXPECT_EQ(data->RawGetTable("broken.csv"), nullptr);
    bool warned = false;
    for (const auto& line : logs->Lines())
        if (line.logger == "FRAMEWORK" && line.level == spdlog::level::warn &&
            line.text == "GetTable is not used , please modify , tablename:item.csv")
            warned = true;
    EXPECT_TRUE(warned);
}

TEST_F(LocalDataManagerTest, DictionaryTablesComeFromTheCsvFolderInTheBinaryLayout) {
    StandardBundle();
    config->PlatformChannelValue = Channel::AndroidCN;
    Init();
    // A ".csv" file name when useBinary is off, and the binary layout anyway.
    EXPECT_EQ(data->GetDicTable("dictionary_en").at("hello"), "Hello");
    config->useBinary = true;
    EXPECT_EQ(data->GetDicTable("dictionary_en").at("hello"), "Hello, binary");
    EXPECT_EQ(CSVLoader::LoadDic("dictionary_en")->at("hello"), "Hello, binary");
    EXPECT_EQ(Loads("csv/dictionary_en.bytes"), 2u);  // not cached
    EXPECT_EQ(Loads("csvcn/dictionary_en.bytes"), 0u);

    config->useBinary = false;
    try {
        data->GetDicTable("dictionary_fr");
        ADD_FAILURE() << "a missing dictionary table did not raise";
    } catch (const NullObjectError& e) {
        EXPECT_NE(std::string(e.what()).find("'dictionary_fr'"), std::string::npos) << e.what();
    }
    EXPECT_THROW(data->GetDicTable("dictionary_bad"), std::runtime_error);
}

TEST_F(LocalDataManagerTest, LoadUIConfigAlwaysReleasesTheWindowTable) {
    StandardBundle();
    Init();
    auto asset = bundles[0]->LoadAsset<host::TextAsset>("uiconfig/uiconfig.csv");
    ASSERT_TRUE(asset);
    auto table = data->LoadUIConfig();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Name, "uiconfig.csv");
    EXPECT_EQ(*table->query(1)->Get("ResPath")->String(), "ui/login");
    EXPECT_EQ(Releases("uiconfig/uiconfig.csv"), 1u);
    EXPECT_TRUE(asset->IsDestroyed());
    EXPECT_NE(data->LoadUIConfig(), table);  // not cached

    // Read by the configured extension, as the binary layout.
    config->useBinary = true;
    table = data->LoadUIConfig();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->count(), 3);
    EXPECT_EQ(Releases("uiconfig/uiconfig.bytes"), 1u);
}

TEST_F(LocalDataManagerTest, LoadUIConfigAnswersNullForAMissingOrBrokenTableAndStillReleases) {
    testsupport::BundleBuilder b;
    b.Add("uiconfig/uiconfig.csv", "INT,STRING\nID\n");
    Bundle(b);
    Init();
    EXPECT_EQ(data->LoadUIConfig(), nullptr);
    EXPECT_EQ(Releases("uiconfig/uiconfig.csv"), 1u);
    config->useBinary = true;
    EXPECT_EQ(data->LoadUIConfig(), nullptr);
    EXPECT_EQ(Releases("uiconfig/uiconfig.bytes"), 1u);
}

TEST_F(LocalDataManagerTest, AddTableReplacesOnlyWhenAsked) {
    Init();
    auto a = std::make_shared<FrameWork::Table>(0);
    auto b = std::make_shared<FrameWork::Table>(0);
    data->AddTable("t", a, false);
    data->AddTable("t", b, false);
    EXPECT_EQ(data->GetTable("t"), a);
    data->AddTable("t", b, true);
    EXPECT_EQ(data->GetTable("t"), b);
    EXPECT_EQ(driver->Host().Records().Count("res"), 0u);
}

TEST_F(LocalDataManagerTest, ResetDisposesTheCachedTablesAndLoadsAfresh) {
    StandardBundle();
    Init();
    auto before = data->GetTable("item");
    data->Reset();
    EXPECT_EQ(before->keys(), nullptr);
    auto after = data->GetTable("item");
    EXPECT_NE(after, before);
    EXPECT_EQ(after->count(), 2);
    EXPECT_EQ(LocalDataManager::Instance(), data.get());
}

TEST_F(LocalDataManagerTest, AfterExitTheManagerIsWithdrawnAndRefusesWork) {
    StandardBundle();
    Init();
    auto cached = data->GetTable("item");
    data->Exit();
    EXPECT_EQ(LocalDataManager::Instance(), nullptr);
    EXPECT_EQ(cached->keys(), nullptr);
    EXPECT_EQ(CSVLoader::LoadTable("item"), nullptr);
    EXPECT_FALSE(CSVLoader::LoadDic("dictionary_en"));
    EXPECT_THROW(data->GetTable("item"), NullObjectError);
    EXPECT_THROW(data->AddTable("t", cached, true), NullObjectError);
    data->Reset();
    data->Exit();
}

TEST_F(LocalDataManagerTest, TableFileNamesFollowUseBinary) {
    config->useBinary = true;
    EXPECT_EQ(LocalDataManager::GetTableFileName("a.csv"), "a.bytes");
    EXPECT_EQ(LocalDataManager::GetTableFileName("x.csv/a.csv"), "x.bytes/a.bytes");
    EXPECT_EQ(LocalDataManager::GetTableFileName("a.txt"), "a.txt");
    config->useBinary = false;
    EXPECT_EQ(LocalDataManager::GetTableFileName("a.csv"), "a.csv");
}

}  // namespace
}  // namespace tabletest
