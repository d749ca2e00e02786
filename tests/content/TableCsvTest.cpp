// CSV tables: the row walk (quotes, doubled quotes, separators at the ends),
// the header rules, cell conversion and what an error inside the rows does.
#include <cstdint>
#include <string>
#include <vector>

#include "content/TableCsvReader.h"
#include "platform/host/Host.h"
#include "framework/CrashReporter.h"
#include "support/HostDriver.h"
#include "TableFixture.h"

namespace tabletest {
namespace {

using namespace std::string_literals;

// Feeds small CSV texts through the text form of LoadTable and checks keys, cells and log output.
// The first line of a text gives the column types, the second the column names, and the rows
// follow. Errors have two outcomes that must be kept apart: a bad header or a lone quote fails the
// load, while a bad list piece or a surplus field cuts the table short but still returns success,
// with a log entry and a crash report.
class TableCsvTest : public TableTest {};

struct RowCase {
    const char* name;
    const char* line;
    const char* key;
    std::vector<std::string> cells;  // columns id, a, b
};

TEST_F(TableCsvTest, RowsSplitAtSeparatorsOutsideQuotes) {
    // An empty field and an absent column are different results: "5,a," stores "" in b, while
    // "7,a" leaves b out. If the separator after the quoted last field of row 6 added a field, the
    // row would have four fields for three columns and be refused. The key is the raw first field,
    // so ",a,b" has the key "" but the id 0.
    const std::vector<RowCase> cases = {
        {"quoted comma", R"(1,"x,y",z)", "1", {"1", "x,y", "z"}},
        {"doubled quotes", R"(2,"say ""hi"" now",z)", "2", {"2", R"(say "hi" now)", "z"}},
        {"two quote marks are empty", R"(3,"",z)", "3", {"3", "", "z"}},
        {"leading separator gives the empty key", ",a,b", "", {"0", "a", "b"}},
        {"unquoted trailing separator adds an empty field", "5,a,", "5", {"5", "a", ""}},
        {"quoted trailing separator adds nothing", R"(6,a,"b",)", "6", {"6", "a", "b"}},
        {"fewer fields leave columns absent", "7,a", "7", {"7", "a", "<absent>"}},
        {"text after the closing quote stays", R"(8,"ab"cd,z)", "8", {"8", "abcd", "z"}},
        {"quoted last field", R"(9,a,"x,y")", "9", {"9", "a", "x,y"}},
        {"key is the text, not the number", "010,a,b", "010", {"10", "a", "b"}},
    };
    for (const auto& c : cases) {
        bool ok = false;
        auto table = Csv(std::string("INT,STRING,STRING\nid,a,b\n") + c.line, &ok);
        ASSERT_TRUE(ok) << c.name;
        ASSERT_EQ(Keys(*table), std::vector<std::string>{c.key}) << c.name;
        auto row = table->queryIndex(0);
        ASSERT_TRUE(row) << c.name;
        EXPECT_EQ(row->MainKey(), c.key) << c.name;
        std::vector<std::string> cells{CellText(*row, "id"), CellText(*row, "a"), CellText(*row, "b")};
        EXPECT_EQ(cells, c.cells) << c.name;
    }
}

TEST_F(TableCsvTest, CellsConvertByTheirColumnType) {
    auto table =
        Csv("int,INT64,Float,DOUBLE,BOOL,INTARRAY,FLOATARRAY,BOOLARRAY,STRINGARRAY,CHAR,OTHER\n"
            "i,l,f,d,b,ia,fa,ba,sa,c,o\n"
            "1,9000000000,1.5,0.25,true,1|2|3,0.5|2,1|0|true,a||b,x,y\n"
            "abc,,x,,TRUE,,,,,,\n"
            "+7, 12 ,1e3,-2,True,-4,3,1,,,\n"
            "1.5,1.5,,,1,,,0,,,\n"
            "2147483648,,,,false,,,,,,\n");
    ASSERT_EQ(table->count(), 5);
    auto r = [&](int i) { return table->queryIndex(i); };

    EXPECT_EQ(r(0)->Get("i")->Int(), 1);
    EXPECT_EQ(r(0)->Get("l")->Int64(), 9000000000LL);
    EXPECT_FLOAT_EQ(r(0)->Get("f")->Float(), 1.5f);
    EXPECT_DOUBLE_EQ(r(0)->Get("d")->Double(), 0.25);
    EXPECT_EQ(*r(0)->Get("ia")->IntArray(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(*r(0)->Get("fa")->FloatArray(), (std::vector<float>{0.5f, 2.0f}));
    // List elements follow another rule than BOOL cells: "1" is true and "true" is false here, the
    // reverse of the BOOL column checked at the end.
    EXPECT_EQ(*r(0)->Get("ba")->BoolArray(), (std::vector<bool>{true, false, false}));
    // An empty piece is a valid string, whereas in a number list it raises an error.
    EXPECT_EQ(*r(0)->Get("sa")->StringArray(), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(r(0)->Get("i")->Key(), Code(FILETYPE::INT));
    EXPECT_EQ(r(0)->Get("sa")->Key(), Code(FILETYPE::STRINGARRAY));
    // CHAR and names that are no type: the column is there without a cell.
    for (const char* column : {"c", "o"}) {
        EXPECT_TRUE(r(0)->HasValue(column)) << column;
        EXPECT_EQ(r(0)->Get(column), nullptr) << column;
    }

    // Text that is not a number gives 0; empty lists are empty, not missing.
    EXPECT_EQ(r(1)->Get("i")->Int(), 0);
    EXPECT_EQ(r(1)->Get("l")->Int64(), 0);
    EXPECT_EQ(r(1)->Get("f")->Float(), 0.0f);
    EXPECT_EQ(r(1)->Get("d")->Double(), 0.0);
    ASSERT_NE(r(1)->Get("ia")->IntArray(), nullptr);
    EXPECT_TRUE(r(1)->Get("ia")->IntArray()->empty());
    EXPECT_TRUE(r(1)->Get("fa")->FloatArray()->empty());
    EXPECT_TRUE(r(1)->Get("ba")->BoolArray()->empty());
    EXPECT_TRUE(r(1)->Get("sa")->StringArray()->empty());

    // Row 2 shows accepted number spellings: a plus sign, blanks around the digits, and an
    // exponent, so "1e3" gives 1000.
    EXPECT_EQ(r(2)->Get("i")->Int(), 7);
    EXPECT_EQ(r(2)->Get("l")->Int64(), 12);
    EXPECT_FLOAT_EQ(r(2)->Get("f")->Float(), 1000.0f);
    EXPECT_EQ(*r(2)->Get("ia")->IntArray(), (std::vector<int32_t>{-4}));
    EXPECT_EQ(r(3)->Get("i")->Int(), 0);  // "1.5" is no INT
    EXPECT_EQ(r(4)->Get("i")->Int(), 0);  // out of range
    EXPECT_EQ(*r(3)->Get("ba")->BoolArray(), std::vector<bool>{false});

    // BOOL is true for any case of "true", and "1" is not true.
    std::vector<bool> bools;
    for (int i = 0; i < 5; ++i) bools.push_back(r(i)->Get("b")->Bool());
    EXPECT_EQ(bools, (std::vector<bool>{true, true, true, false, false}));
}

TEST_F(TableCsvTest, IntegerTextAroundTheShortFormReadsAsTheGeneralRuleSays) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // The whole text has to be a number in range, so "12a" gives 0 and not 12. Nine digits fit an
    // int32_t whatever they are; with ten it depends on the value, so the two limits matter.
    const std::vector<Case> cases = {
        {"007", 7},
        {"-0", 0},
        {"999999999", 999999999},
        {"-999999999", -999999999},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-", 0},
        {"--1", 0},
        {"1-", 0},
        {"0x1", 0},
        {"12a", 0},
        {"+-1", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Table::GenTabelData("INT", c.text)->Int(), c.value) << c.text;
        EXPECT_EQ(Table::GenTabelData("INT64", c.text)->Int64(), c.value) << c.text;
    }
    // The same "-" that gives 0 as a single cell raises an exception inside a list.
    EXPECT_THROW(Table::GenTabelData("INTARRAY", "1|-|2"), std::invalid_argument);
    EXPECT_EQ(Table::GenTabelData("INTARRAY", "-5|007")->ToString(), "-5|7");
}

TEST_F(TableCsvTest, DuplicateKeysKeepTheFirstRowAndRepeatedColumnsTheLaterCell) {
    auto table = Csv("INT,STRING,STRING\nid,v,v\n1,first,a\n2,x,y\n1,second,b\n");
    EXPECT_EQ(Keys(*table), (std::vector<std::string>{"1", "2"}));
    // Row "1,first,a" wins over "1,second,b", and within it the second v column wins, which gives
    // "a".
    EXPECT_EQ(table->query("1")->Get("v")->ToString(), "a");
    EXPECT_EQ(*table->GetNameList(), (std::vector<std::string>{"id", "v", "v"}));
    // A short row shows the earlier of two same-named columns.
    table = Csv("STRING,INT,STRING\nk,n,k\nshort,1\nfull,2,later\n");
    // "short,1" has no third field, so nothing replaces the first k cell. In "full,2,later" the
    // third field does, yet MainKey still comes from the first.
    EXPECT_EQ(table->query("short")->Get("k")->ToString(), "short");
    EXPECT_EQ(table->query("full")->Get("k")->ToString(), "later");
    EXPECT_EQ(table->query("full")->MainKey(), "full");
}

TEST_F(TableCsvTest, LineBreaksOfEveryKindEndRowsAndBlankLinesAreSkipped) {
    bool ok = false;
    // A lone \r, a \r\n and a \n each end a line, so the breaks after "1,a" are one row end and
    // two blank lines. The last row ends with the text.
    auto table = Csv("\xEF\xBB\xBFINT,STRING\r\nid,v\r\n1,a\r\r\n\n2,b\r3,c\n\n4,d", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Keys(*table), (std::vector<std::string>{"1", "2", "3", "4"}));
    // The byte-order mark is not part of the first type name.
    EXPECT_EQ(table->query("1")->Get("id")->Int(), 1);
    // A quote does not carry a field over a line break.
    table = Csv("INT,STRING\nid,v\n1,\"a\n2,b\"\n");
    // The open quote in row 1 ends with its line and still yields "a"; a quote with nothing after
    // it fails the load instead.
    EXPECT_EQ(Keys(*table), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(table->query("1")->Get("v")->ToString(), "a");
}

TEST_F(TableCsvTest, HeaderProblemsAndALoneQuoteFailTheLoad) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        std::vector<std::string> keys;
    };
    // Empty text and a bare header load as tables without rows. After a lone quote the row before
    // it stays, the row holding it is dropped, and row 3 is not loaded.
    const std::vector<Case> cases = {
        {"empty text", "", true, {}},
        {"header only", "INT,STRING\nid,v\n", true, {}},
        {"no name row", "INT,STRING", false, {}},
        {"more names than types", "INT\nid,v\n1,a\n", false, {}},
        {"fewer names than types", "INT,STRING\nid\n1,a\n", false, {}},
        {"lone quote ends a row", "INT,STRING\nid,v\n1,a\n2,\"\n3,c\n", false, {"1"}},
        {"lone quote before a NUL", "INT,STRING\nid,v\n1,a\n2,\"\0x\n"s, false, {"1"}},
    };
    for (const auto& c : cases) {
        bool ok = !c.ok;
        auto table = Csv(c.text, &ok);
        EXPECT_EQ(ok, c.ok) << c.name;
        // The text loader always makes the row map, so these tables count.
        EXPECT_EQ(table->count(), static_cast<int>(c.keys.size())) << c.name;
        EXPECT_EQ(Keys(*table), c.keys) << c.name;
    }
    // The capture runs through all the cases, so a message from a single one of them satisfies
    // this check.
    EXPECT_TRUE(logs->Contains("Failed to read table 'test.csv' at line 2"));
}

TEST_F(TableCsvTest, NulInsideQuotesEndsTheRow) {
    // The s suffix keeps the full length of the literal; as a plain C string the text would end at
    // the NUL. Field a stops there with "ab", and neither "c" nor "d" becomes a cell.
    const std::string text = "INT,STRING,STRING\nid,a,b\n1,\"ab\0,c\",d\n"s;
    bool ok = false;
    auto table = Csv(text, &ok);
    ASSERT_TRUE(ok);
    auto row = table->query("1");
    ASSERT_TRUE(row);
    EXPECT_EQ(CellText(*row, "a"), "ab");
    EXPECT_EQ(CellText(*row, "b"), "<absent>");
}

// The rows up to an error stay and the load still succeeds (callers cache
// the table); the truncation is logged with the table and line, and reported.
class TableCsvTruncationTest : public TableCsvTest {
protected:
    // The reporter is made ready after the host driver exists, and TearDown goes the other way
    // round, so it is not left ready once the driver that records its calls is gone.
    void SetUp() override {
        TableCsvTest::SetUp();
        driver = std::make_unique<testsupport::HostDriver>("tables-csv");
        FrameWork::CrashReporter::SetReady(true);
    }
    void TearDown() override {
        FrameWork::CrashReporter::SetReady(false);
        driver.reset();
        TableCsvTest::TearDown();
    }
    // The count grows over the whole test, so a caller has to compare it with an earlier reading.
    size_t Reports() { return driver->Host().Records().Count("crashreporter", "LogException"); }
    std::unique_ptr<testsupport::HostDriver> driver;
};

TEST_F(TableCsvTruncationTest, AnErrorInARowKeepsTheRowsBeforeItAndIsReported) {
    struct Case {
        const char* name;
        const char* badRow;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"empty list piece", "3,1||2", "'' in '1||2' is not a number of type INT"},
        {"bad list number", "3,1|x", "'x' in '1|x' is not a number of type INT"},
        {"too many fields", "3,1,extra", "more fields than the 2 columns"},
        {"unquoted separator after the last column", "3,1,", "more fields than the 2 columns"},
    };
    for (const auto& c : cases) {
        logs.reset();  // the old capture must let go of the sink first
        logs = std::make_unique<testsupport::LogCapture>();
        const size_t before = Reports();
        bool ok = false;
        auto table =
            Csv(std::string("INT,INTARRAY\nid,list\n1,5\r\n2,6|7\r\n") + c.badRow + "\r\n4,8\r\n", &ok);
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(Keys(*table), (std::vector<std::string>{"1", "2"})) << c.name;
        EXPECT_TRUE(logs->Contains("Failed to read table 'test.csv' at line 5")) << c.name;
        EXPECT_TRUE(logs->Contains(c.reason)) << c.name;
        EXPECT_EQ(Reports(), before + 1) << c.name;
        const auto reports = driver->Host().Records().OfKind("crashreporter");
        EXPECT_NE(reports.back().detail.find("'test.csv' at line 5"), std::string::npos) << c.name;
    }
}

TEST(TableCsvCells, GenTabelDataUpperCasesTheTypeAndNullsUnknownTypes) {
    EXPECT_EQ(Table::GenTabelData("int", "12")->Int(), 12);
    EXPECT_TRUE(Table::GenTabelData("bool", "tRuE")->Bool());
    EXPECT_EQ(Table::GenTabelData(Table::CHAR, "x"), nullptr);
    EXPECT_EQ(Table::GenTabelData("UNKNOW", "x"), nullptr);
    // "0" is not taken as a numeric type code; as a name it matches no type and gives null.
    EXPECT_EQ(Table::GenTabelData("0", "x"), nullptr);
    // The bar at the end opens a second, empty piece, which is not a number.
    EXPECT_THROW(Table::GenTabelData(Table::FLOATARRAY, "1.5|"), std::invalid_argument);
}

}  // namespace
}  // namespace tabletest
