// Queries on tables, rows and cells, and the errors a table without rows
// gives: the window table and story code rely on getting an error there.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "content/NullObjectError.h"
#include "TableFixture.h"

namespace tabletest {
namespace {

using FrameWork::NullObjectError;
using FrameWork::TableData;
using FrameWork::TableRecord;

class TableQueryTest : public TableTest {
protected:
    // Four rows, in this order, with the keys "7", "07", "-3" and the empty text; the first line
    // gives the column types and the second their names. "7" and "07" are equal as numbers but not
    // as text, so the fixture shows which way keys are compared. The positions 0 to 3 used below
    // follow this order.
    std::shared_ptr<Table> Sample() {
        return Csv("INT,STRING\nid,v\n7,seven\n07,oh-seven\n-3,minus\n,empty\n");
    }
};

TEST_F(TableQueryTest, QueriesByKeyNumberAndPosition) {
    auto table = Sample();
    EXPECT_EQ(table->count(), 4);
    // The number 7 must find the row keyed "7" and not "07", and text "07" the other one, so a
    // number matches only its plain decimal text.
    EXPECT_EQ(*table->query(7)->Get("v")->String(), "seven");
    EXPECT_EQ(*table->query("07")->Get("v")->String(), "oh-seven");
    EXPECT_EQ(*table->query(-3)->Get("v")->String(), "minus");
    EXPECT_EQ(*table->query("")->Get("v")->String(), "empty");
    EXPECT_EQ(table->query(8), nullptr);
    EXPECT_TRUE(table->contains(7));
    EXPECT_TRUE(table->contains("07"));
    EXPECT_FALSE(table->contains(70));

    EXPECT_EQ(table->queryIndex(0)->MainKey(), "7");
    EXPECT_EQ(table->queryIndex(3)->MainKey(), "");
    EXPECT_EQ(table->queryIndex(4), nullptr);
    // Positions below zero answer null just like those past the end. INT32_MIN is the extreme,
    // where negating or subtracting one would overflow.
    EXPECT_EQ(table->queryIndex(-1), nullptr);
    EXPECT_EQ(table->queryIndex(INT32_MIN), nullptr);

    ASSERT_TRUE(table->values());
    ASSERT_TRUE(table->GetValueArray());
    EXPECT_EQ(table->GetValueArray()->size(), 4u);
    // These compare pointers, so the array, values() and query must hand out the same row object,
    // not equal copies. Index 2 is the third row of the sample, key -3.
    EXPECT_EQ(table->GetValueArray()->at(2), table->query(-3));
    EXPECT_EQ(table->values()->at(1), table->query("07"));
}

TEST_F(TableQueryTest, ATableWithoutRowsRaisesErrorsNamingIt) {
    // Default construction leaves the table without row storage. The listing calls then answer
    // null or empty and clear() does nothing visible, while counting and looking up raise.
    Table never;
    never.Name = "missing_table";
    EXPECT_EQ(never.keys(), nullptr);
    EXPECT_EQ(never.values(), nullptr);
    EXPECT_FALSE(never.GetValueArray());
    EXPECT_EQ(never.GetNameList(), nullptr);
    never.clear();
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"count", [&] { never.count(); }},
        {"query text", [&] { never.query("1"); }},
        {"query number", [&] { never.query(1); }},
        {"queryIndex", [&] { never.queryIndex(0); }},
        {"contains text", [&] { never.contains("1"); }},
        {"contains number", [&] { never.contains(1); }},
    };
    for (const auto& [name, call] : calls) {
        try {
            call();
            ADD_FAILURE() << name << " did not raise";
        } catch (const NullObjectError& e) {
            // The name must stand in the message in quotes, since it is what tells a reader of the
            // error which table was not loaded.
            EXPECT_NE(std::string(e.what()).find("'missing_table'"), std::string::npos)
                << name << ": " << e.what();
        }
    }
    // A table built with a size has storage but no rows, so count() answers 0. Having no rows yet
    // and having no storage are different states.
    EXPECT_EQ(Table(16).count(), 0);
}

TEST_F(TableQueryTest, DisposeDropsTheRowsAndDisposesRowsStillHeld) {
    auto table = Sample();
    // The row and its cell are taken before Dispose, so both outlive the table's own hold on them
    // and show what Dispose does to objects still in use.
    auto held = table->query(7);
    auto cell = held->Get("v");
    table->Dispose();
    EXPECT_EQ(table->keys(), nullptr);
    EXPECT_EQ(table->GetNameList(), nullptr);
    EXPECT_THROW(table->count(), NullObjectError);
    EXPECT_THROW(held->Get("v"), NullObjectError);
    EXPECT_THROW(held->HasValue("v"), NullObjectError);
    EXPECT_THROW(held->AddValue("v", cell), NullObjectError);
    // A cell outlives its row; a string stays (only lists are cleared).
    EXPECT_EQ(*cell->String(), "seven");
    // Disposing again must be harmless, both for the table and for a row that the table's Dispose
    // has already reached.
    table->Dispose();
    held->Dispose();
    // Cells and rows share their table's storage; holding one keeps it.
    auto other = Sample();
    auto kept = other->query(-3)->Get("v");
    auto keptRow = other->query("07");
    // Dropping the pointer is not Dispose: the table goes away, but the rows and cells taken from
    // it stay readable.
    other.reset();
    EXPECT_EQ(*kept->String(), "minus");
    EXPECT_EQ(*keptRow->Get("v")->String(), "oh-seven");
}

TEST_F(TableQueryTest, CellsAddedToALoadedRowWinOverItsOwn) {
    auto table = Sample();
    auto row = table->query(7);
    row->AddValue("v", std::make_shared<TableData>(4, "replaced"));
    // A null cell still counts as an entry: HasValue answers true while Get answers null. Code
    // that needs to know whether a name exists has to ask HasValue.
    row->AddValue("new", nullptr);
    EXPECT_EQ(*row->Get("v")->String(), "replaced");
    EXPECT_TRUE(row->HasValue("new"));
    EXPECT_EQ(row->Get("new"), nullptr);
    EXPECT_EQ(row->Get("id")->Int(), 7);
    // The added cell belongs to the row keyed "7" alone; the neighbouring row keeps its loaded
    // value in the same column.
    EXPECT_EQ(*table->query("07")->Get("v")->String(), "oh-seven");
}

TEST_F(TableQueryTest, EachCellIsOneObjectThatItsRowsDisposeReaches) {
    // The same rows in both forms, a repeated key among them: the CSV form
    // keeps the first row of a key, the binary form the last in its place.
    TableBytes b;
    b.Header(
        6,
        {{Code(FILETYPE::STRING), "k"}, {Code(FILETYPE::INTARRAY), "tags"}, {Code(FILETYPE::STRING), "v"}});
    // An array is written as its length followed by its elements, so this row is key "a", tags 1
    // and 2, then the text. Row "b" below has length 0 and no elements.
    b.String("a").Int32(2).Int32(1).Int32(2).String("first a");
    b.String("a").Int32(1).Int32(9).String("second a");
    b.String("b").Int32(0).String("bee");
    b.String("c").Int32(1).Int32(-4).String("a longer text than fits in place");
    struct Case {
        const char* name;
        std::shared_ptr<Table> table;
        // The tags expected for key "a", which differ because the forms settle the repeated key
        // differently: the CSV keeps "1|2" from the first row, the binary form "9" from the
        // second.
        const char* aTags;
    };
    const std::vector<Case> cases = {
        {"csv",
         Csv("STRING,INTARRAY,STRING\nk,tags,v\na,1|2,first a\na,9,second a\nb,,bee\n"
             "c,-4,a longer text than fits in place\n"),
         "1|2"},
        {"binary", Binary(b.Span()), "9"},
    };
    for (const auto& c : cases) {
        // Four rows give three keys. The repeated "a" takes one place at the front in both forms,
        // and this order is what makes queryIndex(0) below the row "a".
        ASSERT_EQ(Keys(*c.table), (std::vector<std::string>{"a", "b", "c"})) << c.name;
        // The rows after a repeated key read their own cells.
        EXPECT_EQ(CellText(*c.table->query("b"), "tags"), "") << c.name;
        EXPECT_EQ(CellText(*c.table->query("c"), "v"), "a longer text than fits in place") << c.name;
        EXPECT_EQ(CellText(*c.table->query("c"), "tags"), "-4") << c.name;
        auto row = c.table->query("a");
        auto tags = row->Get("tags");
        ASSERT_TRUE(tags) << c.name;
        EXPECT_EQ(tags->ToString(), c.aTags) << c.name;
        // Pointer equality again: asking twice, or reaching the row by position, must give the
        // same cell object. With a new cell on each call, the Dispose below would be lost on the
        // next Get.
        EXPECT_EQ(row->Get("tags"), tags) << c.name;
        EXPECT_EQ(c.table->queryIndex(0)->Get("tags"), tags) << c.name;
        // A script that disposed the cell it was handed sees it so the next time.
        tags->Dispose();
        EXPECT_TRUE(row->Get("tags")->IntArray()->empty()) << c.name;
        // This cell is fetched before the table is disposed and is not disposed by hand, so its
        // empty list afterwards shows that the table's Dispose passes through the rows to their
        // cells.
        auto other = c.table->query("c")->Get("tags");
        c.table->Dispose();
        EXPECT_TRUE(other->IntArray()->empty()) << c.name;
        // The key survives disposal, so a disposed row can still be identified although its cells
        // can no longer be read.
        EXPECT_EQ(row->MainKey(), "a") << c.name;
        EXPECT_THROW(row->Get("tags"), NullObjectError) << c.name;
    }
}

TEST_F(TableQueryTest, ReadAnswersTheValueOfTheCellGetWouldAnswer) {
    auto table =
        Csv("STRING,INTARRAY,STRING\nk,tags,v\na,1|2,first\nb,-4,a longer text than fits in place\n");
    auto row = table->query("b");
    // Read answers an optional value where Get answers a shared cell. A missing column gives an
    // empty optional, not an error.
    ASSERT_TRUE(row->Read("v"));
    EXPECT_EQ(*row->Read("v")->String(), "a longer text than fits in place");
    EXPECT_EQ(row->Read("tags")->ToString(), "-4");
    EXPECT_FALSE(row->Read("missing"));
    // A cell already handed out is the one read, as changed since.
    auto a = table->query("a");
    // Get hands out the cell and Dispose empties its list. Read must then answer that empty list
    // and not the loaded "1|2".
    a->Get("tags")->Dispose();
    EXPECT_TRUE(a->Read("tags")->IntArray()->empty());
    // Added cells win, a null one included.
    a->AddValue("v", std::make_shared<TableData>(4, "replaced"));
    // The null cell hides the loaded key column, so Read("k") is empty instead of falling back to
    // "a".
    a->AddValue("k", nullptr);
    EXPECT_EQ(*a->Read("v")->String(), "replaced");
    EXPECT_FALSE(a->Read("k"));
    // Reading left the row's own cells as they were.
    EXPECT_EQ(row->Get("tags")->ToString(), "-4");
    table->Dispose();
    EXPECT_THROW(row->Read("v"), NullObjectError);
}

TEST_F(TableQueryTest, ReadingSeveralColumnsAtOnceAnswersWhatReadingEachAnswers) {
    // A repeated column name, a short row, and columns asked for out of
    // order, twice, or not there.
    auto table = Csv("STRING,INT,STRING,INTARRAY,INT\nk,n,v,tags,v\na,1,x,4|5,2\nb,3\nc,6,y,8|9,7\n");
    const std::vector<std::string_view> columns = {"v", "missing", "k", "tags", "n", "v"};
    // Row "c" is changed before the reads: an added 60 hides its loaded 6, and its tags list is
    // emptied. The batch read has to see both, as the single read does.
    table->query("c")->AddValue("n", std::make_shared<TableData>(Code(FILETYPE::INT), 60));
    table->query("c")->Get("tags")->Dispose();
    for (const char* key : {"a", "b", "c"}) {
        SCOPED_TRACE(key);
        auto row = table->query(key);
        // Made anew for each row, so a value left from the previous row cannot pass for an answer.
        std::vector<std::optional<TableData>> values(columns.size());
        row->Read(columns, values);
        for (size_t i = 0; i < columns.size(); ++i) {
            const auto one = row->Read(columns[i]);
            // An assertion rather than an expectation, because the next lines dereference both
            // optionals. Row "b" ends after its second column, so the two reads must also agree on
            // cells the row never had.
            ASSERT_EQ(values[i].has_value(), one.has_value()) << columns[i];
            if (one) {
                EXPECT_EQ(values[i]->ToString(), one->ToString()) << columns[i];
            }
        }
    }
    // One buffer serves "a" and then "c", so the second read must overwrite it: slot 4 goes from 1
    // to 60 and slot 3 from "4|5" to an empty list.
    std::vector<std::optional<TableData>> values(columns.size());
    table->query("a")->Read(columns, values);
    // Two columns are named "v", holding "x" and 2 in row "a"; the later one wins.
    EXPECT_EQ(values[0]->Int(), 2) << "the last column of a repeated name";
    EXPECT_EQ(values[3]->ToString(), "4|5");
    table->query("c")->Read(columns, values);
    EXPECT_EQ(values[4]->Int(), 60);
    EXPECT_TRUE(values[3]->IntArray()->empty());
    // Two slots for six column names must raise rather than fill what fits.
    std::vector<std::optional<TableData>> tooFew(2);
    EXPECT_THROW(table->query("a")->Read(columns, tooFew), std::invalid_argument);
}

TEST(TableRecordTest, AddValueReplacesUnderTheSameNameAndNullCellsCount) {
    TableRecord row(2);
    row.AddValue("a", std::make_shared<TableData>(0, 1));
    row.AddValue("b", nullptr);
    row.AddValue("a", std::make_shared<TableData>(0, 2));
    EXPECT_EQ(row.Get("a")->Int(), 2);
    EXPECT_TRUE(row.HasValue("b"));
    // Get answers null both for the null cell "b" and for the absent "c"; only HasValue tells them
    // apart.
    EXPECT_EQ(row.Get("b"), nullptr);
    EXPECT_FALSE(row.HasValue("c"));
    EXPECT_EQ(row.Get("c"), nullptr);
    row.MainKey("k");
    EXPECT_EQ(row.MainKey(), "k");
}

TEST(TableDataTest, AccessorsAnswerOnlyTheirOwnKindWhateverTheCode) {
    TableData text(0, "12");  // code and value disagree: the value decides
    EXPECT_EQ(text.Key(), 0);
    // An accessor of another kind answers zero or false, or null where it returns a pointer; it
    // neither converts "12" to 12 nor raises.
    EXPECT_EQ(text.Int(), 0);
    EXPECT_EQ(*text.String(), "12");
    EXPECT_EQ(text.IntArray(), nullptr);
    EXPECT_EQ(text.ToString(), "12");

    TableData number(4, int32_t{5});
    EXPECT_EQ(number.String(), nullptr);
    EXPECT_FALSE(number.Bool());
    EXPECT_EQ(number.Float(), 0.0f);

    struct Case {
        TableData cell;
        const char* text;
    };
    // Lists are joined with "|", so an empty element leaves two bars together, as in "a||b", and
    // an empty list gives empty text. The float 0.1f must print in its short form, without the
    // extra digits that widening to double would bring out.
    const std::vector<Case> cases = {
        {TableData(0, int32_t{-12}), "-12"},
        {TableData(1, int64_t{1} << 40), "1099511627776"},
        {TableData(2, 0.1f), "0.1"},
        {TableData(3, 2.5), "2.5"},
        {TableData(5, true), "True"},
        {TableData(5, false), "False"},
        {TableData(6, std::vector<int32_t>{1, -2}), "1|-2"},
        {TableData(7, std::vector<float>{0.5f}), "0.5"},
        {TableData(8, std::vector<bool>{true, false}), "True|False"},
        {TableData(9, std::vector<std::string>{"a", "", "b"}), "a||b"},
        {TableData(9, std::vector<std::string>{}), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.cell.ToString(), c.text);
}

TEST(TableDataTest, DisposeEmptiesListsAndLeavesOtherValues) {
    TableData list(6, std::vector<int32_t>{1, 2});
    list.Dispose();
    // A disposed list is empty but not null, as null is the answer for a cell of another kind.
    ASSERT_NE(list.IntArray(), nullptr);
    EXPECT_TRUE(list.IntArray()->empty());
    TableData number(0, int32_t{3});
    number.Dispose();
    EXPECT_EQ(number.Int(), 3);
}

}  // namespace
}  // namespace tabletest
