// Typed binary tables and dictionary tables: cells of every type, keys from
// the first cell, duplicate rows, and damaged or hostile data failing through
// the documented path without reading or reserving past the data.
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "content/LocalDataManager.h"
#include "content/NullObjectError.h"
#include "framework/BinaryReader.h"
#include "TableFixture.h"

namespace tabletest {
namespace {

// Writes table bytes one value at a time, loads them and compares the outcome with what was
// written. Typed tables go through Binary, which hands back both the table and the load result, so
// a failed load can still be inspected for the rows it kept. The dictionary tests call
// LoadDicFromeMemory directly and expect an exception instead. In both formats the row total in
// the header is two more than the number of rows that follow, so a total of 4 stands for two rows.
class TableBinaryTest : public TableTest {};

TEST_F(TableBinaryTest, EveryTypeReadsItsCellAndUnknownCodesStoreNothing) {
    TableBytes b;
    // Total 4 announces the two rows written below. Cells carry no type tag of their own, so the
    // writes must follow this column order exactly, or later cells are read from the wrong bytes.
    b.Header(4, {{Code(FILETYPE::INT), "id"},
                 {Code(FILETYPE::INT64), "l"},
                 {Code(FILETYPE::FLOAT), "f"},
                 {Code(FILETYPE::DOUBLE), "d"},
                 {Code(FILETYPE::STRING), "s"},
                 {Code(FILETYPE::BOOL), "b"},
                 {Code(FILETYPE::INTARRAY), "ia"},
                 {Code(FILETYPE::FLOATARRAY), "fa"},
                 {Code(FILETYPE::BOOLARRAY), "ba"},
                 {Code(FILETYPE::STRINGARRAY), "sa"},
                 {Code(FILETYPE::UNKNOW), "u"},
                 {200, "u2"},
                 {Code(FILETYPE::STRING), "after"}});
    b.Int32(-5).Int64(1LL << 40).Single(2.5f).Double(-0.125).String("héllo").Bool(true);
    b.Int32(2).Int32(7).Int32(-8);
    b.Int32(1).Single(0.5f);
    // Three elements of one byte each; 9 reads back as true just as 1 does.
    b.Int32(3).Byte(1).Byte(0).Byte(9);
    b.Int32(2).String("x").String("");
    b.String("tail");  // unknown codes read nothing, so this is "after"
    // The second row gives the four list columns a count of zero, which must load as empty lists,
    // not null cells.
    b.Int32(6).Int64(0).Single(0).Double(0).String("").Bool(false);
    b.Int32(0).Int32(0).Int32(0).Int32(0).String("");

    bool ok = false;
    auto table = Binary(b.Span(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Keys(*table), (std::vector<std::string>{"-5", "6"}));
    EXPECT_EQ(*table->GetNameList(), (std::vector<std::string>{"id", "l", "f", "d", "s", "b", "ia", "fa",
                                                               "ba", "sa", "u", "u2", "after"}));
    auto row = table->query(-5);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Get("l")->Int64(), 1LL << 40);
    EXPECT_EQ(row->Get("f")->Float(), 2.5f);
    EXPECT_EQ(row->Get("d")->Double(), -0.125);
    EXPECT_EQ(*row->Get("s")->String(), "héllo");
    EXPECT_TRUE(row->Get("b")->Bool());
    EXPECT_EQ(*row->Get("ia")->IntArray(), (std::vector<int32_t>{7, -8}));
    EXPECT_EQ(*row->Get("fa")->FloatArray(), std::vector<float>{0.5f});
    EXPECT_EQ(*row->Get("ba")->BoolArray(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(*row->Get("sa")->StringArray(), (std::vector<std::string>{"x", ""}));
    EXPECT_TRUE(row->HasValue("u"));
    EXPECT_EQ(row->Get("u"), nullptr);
    EXPECT_EQ(row->Get("u2"), nullptr);
    EXPECT_EQ(*row->Get("after")->String(), "tail");
    EXPECT_TRUE(table->query(6)->Get("sa")->StringArray()->empty());
}

TEST_F(TableBinaryTest, TheRowKeyIsTheTextOfTheFirstCell) {
    struct Case {
        const char* name;
        uint8_t code;
        std::function<void(TableBytes&)> write;
        const char* key;
    };
    // Each case writes one first cell and names the key it must turn into. A list is joined with
    // bars, so count 2 with 1 and 2 becomes "1|2". The string "07" keeps its zero, and an empty
    // string is a valid key.
    const std::vector<Case> cases = {
        {"bool", Code(FILETYPE::BOOL), [](TableBytes& b) { b.Bool(true); }, "True"},
        {"false bool", Code(FILETYPE::BOOL), [](TableBytes& b) { b.Byte(0); }, "False"},
        {"int64", Code(FILETYPE::INT64), [](TableBytes& b) { b.Int64(-9000000000LL); }, "-9000000000"},
        {"float", Code(FILETYPE::FLOAT), [](TableBytes& b) { b.Single(1.5f); }, "1.5"},
        {"string", Code(FILETYPE::STRING), [](TableBytes& b) { b.String("07"); }, "07"},
        {"empty string", Code(FILETYPE::STRING), [](TableBytes& b) { b.String(""); }, ""},
        {"int list", Code(FILETYPE::INTARRAY), [](TableBytes& b) { b.Int32(2).Int32(1).Int32(2); }, "1|2"},
    };
    for (const auto& c : cases) {
        TableBytes b;
        b.Header(3, {{c.code, "key"}, {Code(FILETYPE::INT), "v"}});
        c.write(b);
        b.Int32(42);
        bool ok = false;
        auto table = Binary(b.Span(), &ok);
        ASSERT_TRUE(ok) << c.name;
        EXPECT_EQ(Keys(*table), std::vector<std::string>{c.key}) << c.name;
        EXPECT_EQ(table->query(c.key)->MainKey(), c.key) << c.name;
        EXPECT_EQ(table->query(c.key)->Get("v")->Int(), 42) << c.name;
    }
}

TEST_F(TableBinaryTest, DuplicateKeysKeepTheLastRowAtTheFirstOnesPlace) {
    TableBytes b;
    b.Header(6, {{Code(FILETYPE::INT), "id"}, {Code(FILETYPE::STRING), "v"}});
    // Four rows carry three different keys. The second row with key 1 replaces the content of the
    // first but takes over its position, so the order stays 1, 2, 3 and index 0 holds "last". CSV
    // tables keep the first row instead.
    b.Int32(1).String("first").Int32(2).String("two").Int32(1).String("last").Int32(3).String("three");
    auto table = Binary(b.Span());
    EXPECT_EQ(Keys(*table), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(*table->queryIndex(0)->Get("v")->String(), "last");
    EXPECT_EQ(table->count(), 3);
}

struct DamagedCase {
    const char* name;
    std::function<void(TableBytes&)> write;
    std::vector<std::string> keysKept;  // rows that stay
    bool rowMap;                        // whether the table has a row map afterwards
};

TEST_F(TableBinaryTest, DamagedDataFailsLogsAndKeepsTheRowsBeforeIt) {
    auto intString = [](TableBytes& b, int32_t total) {
        b.Header(total, {{Code(FILETYPE::INT), "id"}, {Code(FILETYPE::STRING), "v"}});
    };
    // Damage in the header ends the load before a row map exists, while damage in the rows leaves
    // a map with the rows already read. The name length 1 << 34 takes five length bytes and would
    // become 0 if cut to 32 bits, passing as an empty name; the expected false for rowMap demands
    // that it fails in the header.
    const std::vector<DamagedCase> cases = {
        {"row total 1", [&](TableBytes& b) { intString(b, 1); }, {}, false},
        {"negative row total", [&](TableBytes& b) { intString(b, -7); }, {}, false},
        {"no header", [](TableBytes& b) { b.Int32(3); }, {}, false},
        {"negative column count", [](TableBytes& b) { b.Int32(3).Int32(-1); }, {}, false},
        {"huge column count", [](TableBytes& b) { b.Int32(3).Int32(INT_MAX).Byte(0); }, {}, false},
        {"column name longer than the data",
         [](TableBytes& b) { b.Int32(3).Int32(1).Byte(0).Length(1u << 30); },
         {},
         false},
        {"name length beyond 32 bits",
         [](TableBytes& b) { b.Int32(3).Int32(1).Byte(0).Length(1ull << 34); },
         {},
         false},
        {"huge row total",
         [&](TableBytes& b) {
             intString(b, INT_MAX);
             b.Int32(1).String("a");
         },
         {"1"},
         true},
        {"truncated row",
         [&](TableBytes& b) {
             intString(b, 4);
             // Row 2 announces a string of 5 bytes but one follows, so the whole row is dropped,
             // including its good id.
             b.Int32(1).String("a").Int32(2).Byte(5).Byte('x');
         },
         {"1"},
         true},
        {"string longer than the data",
         [&](TableBytes& b) {
             intString(b, 4);
             b.Int32(1).String("a").Int32(2).Length(1u << 31);
         },
         {"1"},
         true},
        {"first cell of an unknown type",
         [](TableBytes& b) {
             b.Header(3, {{Code(FILETYPE::UNKNOW), "id"}, {Code(FILETYPE::INT), "v"}}).Int32(1);
         },
         {},
         true},
        {"rows without columns", [](TableBytes& b) { b.Int32(3).Int32(0); }, {}, true},
    };
    auto arrays = [&](uint8_t code, int32_t count) {
        // Captures by copy because code and count are parameters of the outer lambda and are gone
        // when the stored function runs.
        return [=](TableBytes& b) {
            b.Header(4, {{Code(FILETYPE::INT), "id"}, {code, "list"}});
            // Row 1 has an empty list and must stay. Row 2 has the bad count followed by four zero
            // bytes, far fewer than INT_MAX elements need.
            b.Int32(1).Int32(0).Int32(2).Int32(count).Int32(0);
        };
    };
    std::vector<DamagedCase> all = cases;
    for (auto code : {FILETYPE::INTARRAY, FILETYPE::FLOATARRAY, FILETYPE::BOOLARRAY, FILETYPE::STRINGARRAY}) {
        all.push_back({"huge list count", arrays(Code(code), INT_MAX), {"1"}, true});
        all.push_back({"negative list count", arrays(Code(code), -1), {"1"}, true});
    }
    for (const auto& c : all) {
        logs.reset();  // the old capture must let go of the sink first
        logs = std::make_unique<testsupport::LogCapture>();
        TableBytes b;
        c.write(b);
        bool ok = true;
        auto table = Binary(b.Span(), &ok);
        EXPECT_FALSE(ok) << c.name;
        // Keys turns a null key list into an empty vector, so whether the row map exists has to be
        // checked on keys() itself.
        EXPECT_EQ(table->keys() != nullptr, c.rowMap) << c.name;
        EXPECT_EQ(Keys(*table), c.keysKept) << c.name;
        EXPECT_TRUE(logs->Contains("exception: Failed to read table 'test.bytes'")) << c.name;
    }
}

TEST_F(TableBinaryTest, ARowTotalOfTwoIsAnEmptyTable) {
    TableBytes b;
    // 2 - 2 leaves zero rows and still loads, whereas a total of 1 is refused in the damaged cases
    // above.
    b.Header(2, {{Code(FILETYPE::INT), "id"}});
    bool ok = false;
    auto table = Binary(b.Span(), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(table->count(), 0);
    EXPECT_EQ(*table->GetNameList(), std::vector<std::string>{"id"});
    // Every prefix of a good table fails cleanly.
    TableBytes full;
    full.Header(4, {{Code(FILETYPE::STRING), "id"}, {Code(FILETYPE::STRINGARRAY), "v"}});
    // Row "a" holds the list "b", and row "c" an empty list. Header and rows take 15 + 14 = 29
    // bytes, so the loop below tries cuts of 0 to 28 bytes.
    full.String("a").Int32(1).String("b").String("c").Int32(0);
    for (size_t size = 0; size < full.Data().size(); ++size) {
        bool cutOk = true;
        Binary(full.Cut(size), &cutOk);
        EXPECT_FALSE(cutOk) << size;
    }
    bool fullOk = false;
    EXPECT_EQ(Keys(*Binary(full.Span(), &fullOk)), (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(fullOk);
}

// The dictionary reader hands its errors to the caller.
TEST(TableDictionary, PairsFollowAHeaderWhoseColumnsAreIgnored) {
    TableBytes b;
    // Total 5 announces three pairs. Three columns are declared, two of them INT, yet the body is
    // read as one string key and one string value per pair. The repeated "hello" overwrites the
    // earlier value, so two entries remain.
    b.Header(5, {{Code(FILETYPE::INT), "whatever"}, {Code(FILETYPE::INT), "x"}, {9, "y"}});
    b.String("hello").String("Hello!").String("bye").String("Bye").String("hello").String("Hi");
    auto dic = FrameWork::LocalDataManager::LoadDicFromeMemory(b.Span());
    EXPECT_EQ(dic.size(), 2u);
    EXPECT_EQ(dic.at("hello"), "Hi");
    EXPECT_EQ(dic.at("bye"), "Bye");

    // Unlike a typed table, a dictionary takes the total 1 as empty, too.
    for (int32_t total : {0, 1, 2}) {
        TableBytes empty;
        empty.Header(total, {{Code(FILETYPE::STRING), "k"}});
        EXPECT_TRUE(FrameWork::LocalDataManager::LoadDicFromeMemory(empty.Span()).empty()) << total;
    }
}

TEST(TableDictionary, DamagedDataRaisesToTheCaller) {
    auto header = [](int32_t total) {
        TableBytes b;
        b.Header(total, {{Code(FILETYPE::STRING), "k"}, {Code(FILETYPE::STRING), "v"}});
        return b;
    };
    std::vector<std::pair<const char*, TableBytes>> cases;
    cases.emplace_back("negative row total", header(-1));
    cases.emplace_back("huge row total", header(INT_MAX));
    cases.back().second.String("a").String("b");
    cases.emplace_back("missing value", header(3));
    cases.back().second.String("a");
    cases.emplace_back("long string", header(3));
    cases.back().second.String("a").Length(1u << 31);
    cases.emplace_back("huge column count", TableBytes{});
    cases.back().second.Int32(3).Int32(INT_MAX);
    // Empty input cannot even supply the row total and throws, whereas a total of 0 gives an empty
    // dictionary.
    cases.emplace_back("nothing", TableBytes{});
    for (const auto& [name, bytes] : cases)
        EXPECT_THROW(FrameWork::LocalDataManager::LoadDicFromeMemory(bytes.Span()), std::runtime_error)
            << name;
}

}  // namespace
}  // namespace tabletest
