// The story graph over real bundled tables, as the scripts ask it and as the
// graph views ask it: ids, options, groups, links, levels, the caches and
// every failure that must reach the calling script.
#include <climits>
#include <string>
#include <vector>

#include "StoryFixture.h"
#include "content/Table.h"
#include "story/StorylineData.h"

namespace storytest {
namespace {

using Lumara::ActionGraphNodeType;
using Lumara::StorylineData;
using Lumara::StoryLineDataHelper;

// Story 5: 1 -> 2, 3; 3 -> 4, 5 (and an ending); 5 -> 2; 9 stands alone.
std::vector<Sheet> Story5Sheets() {
    // In "childs", "desc" and "isEndless" the parts between bars belong to the options in order,
    // and a child of 0 means none. Action 3 therefore leads to 4 by option 0 and to 5 by option 2,
    // while option 1 is an ending. Story 6 reaches action 7 by two options of the same action.
    return {StorySheet(5, {{1, 10, "2|3", "go|stay", 0, "false|false"},
                           {2, 10, "0", "bye", 0, "true"},
                           {3, 20, "4|0|5", "a|b|c", 0, "false|TRUE|false", {"", "", "need the key", "", ""}},
                           {4, 20, "0|0|0", "x|y|z", 7, "false|false|false"},
                           {5, 30, "2", "back", 0, "false"},
                           {9, 10, "", "", 0, ""}}),
            FirstActionSheet(5, 1),
            {"res_img", {{"INT", "id"}, {"STRING", "Path"}}, {{"7", "CG/seven"}, {"8", "CG/eight"}}},
            {"section", {{"INT", "id"}, {"INT", "sort"}}, {{"4", "3"}, {"10", "1"}}},
            StorySheet(6, {{6, 1, "7|0|7", "p|q|r", 0, "false|false|false"}, {7, 1, "0", "end", 0, "true"}}),
            FirstActionSheet(6, 6)};
}

// The type and options of one node group, copied out so that whole lists can be compared with ==.
struct Group {
    ActionGraphNodeType type;
    std::vector<int32_t> selections;
    bool operator==(const Group&) const = default;
};
std::vector<Group> Groups(const Lumara::ActionGraphNodeData& node) {
    std::vector<Group> out;
    for (const auto& g : node.groups) out.push_back({g.ActionType, g.Selections});
    return out;
}

// The parameter is handed to StartTables as useBinary, so the same questions are put to both forms
// of the tables.
class StoryLineDataTest : public StoryFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(StoryLineDataTest, AnswersTheScriptsAndTheGraphViewsAlikeFromCsvAndBinary) {
    StartTables(Story5Sheets(), GetParam());
    EXPECT_EQ(1, Eval("H:GetFirstAction(5)").AsInteger());
    EXPECT_EQ(6, Eval("H:GetActionsCount(5)").AsInteger());
    // The index counts rows from 0, not action ids: row 2 is action 3.
    EXPECT_EQ(3, Eval("H:GetActionIDByIndex(5, 2)").AsInteger());
    EXPECT_EQ(2, Eval("H:GetChildActionCount(5, 1)").AsInteger());
    EXPECT_EQ(3, Eval("H:GetChildActionCount(5, 3)").AsInteger());
    EXPECT_EQ(0, Eval("H:GetChildAction(5, 3, 1)").AsInteger());
    EXPECT_EQ(5, Eval("H:GetChildAction(5, 3, 2)").AsInteger());
    EXPECT_EQ("bye", Eval("H:GetDesc(5, 2, 0)").AsString());
    EXPECT_EQ("true", EvalText("H:IsEnding(5, 2, 0)"));
    // The cell says "TRUE" in capitals, which counts as true.
    EXPECT_EQ("true", EvalText("H:IsEnding(5, 3, 1)"));
    EXPECT_EQ("false", EvalText("H:IsEnding(5, 3, 2)"));
    // The unlock texts sit in one column per option, so option 2 reads the third of them,
    // otherData3.
    EXPECT_EQ("need the key", Eval("H:GetUnlockCondition(5, 3, 2)").AsString());
    EXPECT_EQ("CG/seven", Eval("H:GetImg(5, 4)").AsString());
    // An img of 0 means no picture and gives an empty path, without an error.
    EXPECT_EQ("", Eval("H:GetImg(5, 1)").AsString());
    EXPECT_EQ(20, Eval("H:GetLevelIDByStoryAction(5, 4)").AsInteger());
    EXPECT_EQ(1, Eval("H:GetChapterIDByStoryAction(5, 4)").AsInteger());
    // Six rows hold the levels 10, 10, 20, 20, 30 and 10; each level is listed once.
    EXPECT_EQ("10,20,30", Eval("table.concat(H:GetSectionsInStory(5), ',')").AsString());
    // An empty "childs" cell is one option without a child.
    EXPECT_EQ(1, Eval("H:GetChildActionCount(5, 9)").AsInteger());
    EXPECT_EQ(0, Eval("H:GetChildAction(5, 9, 0)").AsInteger());

    auto& helper = *StoryLineDataHelper::Instance();
    auto story = helper.GetStorylineData(5);
    using T = ActionGraphNodeType;
    // Options that go on share one group, while an ending forms a group of its own. Action 3 thus
    // gives an End group with option 1, followed by an Option group with 0 and 2.
    EXPECT_EQ((std::vector<Group>{{T::Option, {0, 1}}}), Groups(*story->GetNodeData(1)));
    EXPECT_EQ((std::vector<Group>{{T::End, {0}}}), Groups(*story->GetNodeData(2)));
    EXPECT_EQ((std::vector<Group>{{T::End, {1}}, {T::Option, {0, 2}}}), Groups(*story->GetNodeData(3)));
    // Action 4 has three options, but its picture makes it a single CG group that lists option 0
    // alone.
    EXPECT_EQ((std::vector<Group>{{T::CG, {0}}}), Groups(*story->GetNodeData(4)));
    // Neither a child nor an ending is given for action 9, and its option still counts as an
    // ordinary one.
    EXPECT_EQ((std::vector<Group>{{T::Option, {0}}}), Groups(*story->GetNodeData(9)));

    EXPECT_EQ(2, helper.GetParentCounts(5, 2));
    // Parents come in the order of their rows: action 1 before action 5.
    EXPECT_EQ(1, helper.GetParent(5, 2, 0));
    EXPECT_EQ(5, helper.GetParent(5, 2, 1));
    const auto* one = story->GetNodeData(1);
    ASSERT_EQ(2u, one->children.size());
    EXPECT_EQ(2, one->children[0]->ActionID);
    EXPECT_EQ(3, one->children[1]->ActionID);
    EXPECT_EQ(0, helper.GetParentCounts(5, 9));
    for (int id : {1, 2, 3, 4, 5})
        for (const auto* child : story->GetNodeData(id)->children) EXPECT_NE(9, child->ActionID);
    // The graph itself answers an unknown action with null; the script-facing calls raise an error
    // instead.
    EXPECT_EQ(nullptr, story->GetNodeData(12345));

    // One parent through two options is one parent with both.
    EXPECT_EQ(1, helper.GetParentCounts(6, 7));
    // The cell "7|0|7" leads to 7 by options 0 and 2. The last argument of GetParentSelection is a
    // position in that list, so position 1 gives option 2.
    EXPECT_EQ(2, helper.GetParentSelectionCount(6, 7, 0));
    EXPECT_EQ(0, helper.GetParentSelection(6, 7, 0, 0));
    EXPECT_EQ(2, helper.GetParentSelection(6, 7, 0, 1));

    EXPECT_EQ(3, helper.GetOrder(4));
    // A level without a row in the section table gets the largest order, which puts it last in an
    // ascending sort, and a log line instead of an error.
    EXPECT_EQ(INT32_MAX, helper.GetOrder(42));
    EXPECT_TRUE(logs.Contains("levelId: 42 not exist!!!"));

    EXPECT_EQ("false", EvalText("H:IsRealSelected(5, 1, 0)"));
    // These calls have to run without an error and leave the graph as it was, which the child
    // count after them confirms.
    lua->DoString(
        "H:TriggerEvent(5, 1) H:SelectEvent(5, 1, 0) H:LastTriggerEvent(5, 1) H:Analyse(5) H:Reset(5)");
    EXPECT_EQ(2, Eval("H:GetChildActionCount(5, 1)").AsInteger());
    EXPECT_EQ(
        "actionId|chapterId|levelId|childs|desc|img|otherData|isEndless",
        Eval("table.concat({StoryLineDataHelper.nameActionID, StoryLineDataHelper.nameChapterID, "
             "StoryLineDataHelper.nameLevelID, StoryLineDataHelper.nameChilds, StoryLineDataHelper.nameDesc, "
             "StoryLineDataHelper.nameImg, StoryLineDataHelper.nameOtherData, "
             "StoryLineDataHelper.nameIsEndless}, '|')")
            .AsString());
}
INSTANTIATE_TEST_SUITE_P(Tables, StoryLineDataTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Binary" : "Csv"; });

TEST(StoryTextTest, IntegerAndBooleanParts) {
    struct IntCase {
        // The whole text has to be a number: blanks around it and a sign are accepted, but "3a"
        // gives 0 and not 3. A value too large for 32 bits gives 0 as well and is not cut to the
        // limit.
        const char* text;
        int32_t value;
    } ints[] = {{" +3 ", 3}, {"-2", -2}, {"x", 0}, {"", 0}, {"3a", 0}, {"99999999999", 0}, {"+", 0}};
    for (const auto& c : ints) EXPECT_EQ(c.value, StorylineData::ParseInt(c.text)) << "'" << c.text << "'";
    struct BoolCase {
        // Only the word "true" counts, in any mix of capitals and with blanks around it; "1" and
        // "yes" are false.
        const char* text;
        bool value;
    } bools[] = {{"TRUE", true}, {" true ", true}, {"True", true},   {"1", false},
                 {"yes", false}, {"", false},      {"false", false}, {"truex", false}};
    for (const auto& c : bools) EXPECT_EQ(c.value, StorylineData::ParseBool(c.text)) << "'" << c.text << "'";
    // Empty parts are kept, also after the last bar, so that parts stay in step with their
    // options.
    EXPECT_EQ((std::vector<std::string>{"a", "", "b", ""}), StorylineData::SplitParts("a||b|"));
    // An empty text is one empty part and not an empty list, which is why an empty "childs" cell
    // makes one option.
    EXPECT_EQ((std::vector<std::string>{""}), StorylineData::SplitParts(""));
}

using StoryFailureTest = StoryFixture;

TEST_F(StoryFailureTest, ABadStoryIsAnErrorToTheScriptAndLeavesNothingBuilt) {
    auto sheets = Story5Sheets();
    // Each case breaks one story in one way; error is a piece of the message that has to reach the
    // script.
    struct Case {
        const char* what;
        int story;
        std::vector<Sheet> tables;
        const char* error;
    };
    // The stories have numbers of their own, so their tables can lie in one package without
    // replacing each other or story 5, which stays whole for the queries below.
    const std::vector<Case> cases = {
        {"desc too short",
         11,
         {StorySheet(11, {{1, 1, "0|0", "only", 0, "true|true"}}), FirstActionSheet(11, 1)},
         "'desc' has 1 parts for 2 options"},
        {"isEndless too short",
         12,
         {StorySheet(12, {{1, 1, "0|0", "a|b", 0, "true"}}), FirstActionSheet(12, 1)},
         "'isEndless' has 1 parts"},
        {"six options",
         13,
         {StorySheet(13, {{1, 1, "0|0|0|0|0|0", "a|b|c|d|e|f", 0, "1|1|1|1|1|1"}}), FirstActionSheet(13, 1)},
         "at most 5"},
        {"picture without row",
         14,
         {StorySheet(14, {{1, 1, "0", "a", 8000, "true"}}), FirstActionSheet(14, 1)},
         "picture 8000 has no row"},
        {"no first-action table", 15, {StorySheet(15, {{1, 1, "0", "a", 0, "true"}})}, "first-action table"},
        {"empty first-action table",
         16,
         {StorySheet(16, {{1, 1, "0", "a", 0, "true"}}),
          {"firststorylineids_16", {{"INT", "id"}, {"INT", "firstStoryLineActionId"}}, {}}},
         "first-action table"},
        {"root names no row",
         17,
         {StorySheet(17, {{1, 1, "0", "a", 0, "true"}}), FirstActionSheet(17, 77)},
         "first action 77 names no row"},
        {"row without levelId",
         18,
         {{"serverstorylines_18",
           {{"INT", "actionId"},
            {"INT", "chapterId"},
            {"STRING", "childs"},
            {"STRING", "desc"},
            {"INT", "img"},
            {"STRING", "otherData1"},
            {"STRING", "otherData2"},
            {"STRING", "otherData3"},
            {"STRING", "otherData4"},
            {"STRING", "otherData5"},
            {"STRING", "isEndless"}},
           {{"1", "1", "0", "a", "0", "", "", "", "", "", "true"}}},
          FirstActionSheet(18, 1)},
         "no column 'levelId'"},
        {"missing story table",
         19,
         {FirstActionSheet(19, 1)},
         "story table 'serverstorylines_19' did not load"},
    };
    for (const auto& c : cases) sheets.insert(sheets.end(), c.tables.begin(), c.tables.end());
    StartTables(sheets, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = std::to_string(c.story);
        std::string error = ErrorOf("H:GetChildActionCount(" + id + ", 1)");
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
        // The message has to name the story too, so that a script's author can find the table at
        // fault.
        EXPECT_NE(std::string::npos, error.find(id)) << error;
        // Asked again, it fails again: nothing half-built was kept.
        EXPECT_NE("", ErrorOf("H:GetStorylineData(" + id + ")"));
    }
    EXPECT_NE(std::string::npos, ErrorOf("H:GetActionsCount(19)").find("did not load"));

    // Here the story is good and the question is not. Options and rows count from 0, so with 3
    // options the first bad index is 3, and with 6 rows it is 6.
    struct Query {
        const char* code;
        const char* error;
    } queries[] = {
        {"H:GetChildActionCount(5, 12)", "has no action 12"},
        {"H:GetDesc(5, 3, 3)", "option 3 is outside its 3 options"},
        {"H:GetChildAction(5, 3, -1)", "option -1"},
        {"H:GetActionIDByIndex(5, -1)", "row index -1"},
        {"H:GetActionIDByIndex(5, 6)", "row index 6 is outside 0 to 5"},
    };
    for (const auto& q : queries) EXPECT_NE(std::string::npos, ErrorOf(q.code).find(q.error)) << q.code;
    auto& helper = *StoryLineDataHelper::Instance();
    // The same kind of check from C++, where the failure is an exception: action 2 has two
    // parents, at 0 and 1, so 2 is one too far.
    EXPECT_THROW(helper.GetParent(5, 2, 2), std::runtime_error);
    EXPECT_THROW(helper.GetParentSelection(6, 7, 0, 2), std::runtime_error);
    // Action 1 starts the story and has no parent, so even index 0 is out of range.
    EXPECT_THROW(helper.GetParentSelectionCount(5, 1, 0), std::runtime_error);
}

TEST_F(StoryFailureTest, FailedTablesStayMissingUntilClearAndClearRebuilds) {
    StartTables(Story5Sheets(), false);
    EXPECT_NE("", ErrorOf("H:GetFirstAction(40)"));
    EXPECT_NE("", ErrorOf("H:GetStorylineData(40)"));
    // Counted after both tables have been asked for and have failed. The calls below ask again in
    // the other order and must not reach the bundle a second time.
    const size_t firstLoads = Loads("csv/firststorylineids_40.csv") + Loads("csv/serverstorylines_40.csv");
    EXPECT_NE("", ErrorOf("H:GetStorylineData(40)"));
    EXPECT_NE("", ErrorOf("H:GetFirstAction(40)"));
    EXPECT_EQ(firstLoads, Loads("csv/firststorylineids_40.csv") + Loads("csv/serverstorylines_40.csv"));

    auto& helper = *StoryLineDataHelper::Instance();
    // Holding the old graph keeps its memory in use, so the graph built after Clear cannot land at
    // the same address and pass for the old one.
    auto before = helper.GetStorylineData(5);
    auto table = helper.GetStoryLineTable(5);
    EXPECT_EQ(before, helper.GetStorylineData(5));
    helper.Clear();
    auto after = helper.GetStorylineData(5);
    EXPECT_NE(before, after);
    EXPECT_EQ(2, helper.GetChildActionCount(5, 1));
    // The old table was released, not disposed.
    EXPECT_EQ(6, table->count());
}

TEST_F(StoryFailureTest, PicturesLoadOncePerBuildAndFreshOnRequest) {
    auto sheets = Story5Sheets();
    // Two actions with different pictures, so a table loaded once per picture would raise the
    // count by 2 and not by 1.
    sheets.push_back(StorySheet(21, {{1, 1, "2", "a", 7, "false"}, {2, 1, "0", "b", 8, "true"}}));
    sheets.push_back(FirstActionSheet(21, 1));
    StartTables(sheets, false);
    auto& helper = *StoryLineDataHelper::Instance();
    const size_t loads = Loads("csv/res_img.csv");
    helper.GetStorylineData(21);
    EXPECT_EQ(loads + 1, Loads("csv/res_img.csv"));
    EXPECT_EQ("CG/eight", helper.GetImg(21, 2));

    // Unlike the build, a direct request gives a new table every time, so the two pointers differ.
    auto first = helper.GetResImgTable();
    auto second = helper.GetResImgTable();
    ASSERT_NE(nullptr, first);
    EXPECT_NE(first, second);
    EXPECT_EQ(2, first->count());  // the dropped copy still answers
    EXPECT_EQ("true", EvalText("H:GetResImgTable() ~= nil"));
}

TEST_F(StoryFailureTest, ACycleBuildsAndASecondInstanceHasItsOwnGraphOverTheSharedTables) {
    auto sheets = Story5Sheets();
    // Actions 1 and 2 lead to each other, so each is both parent and child, and the build has to
    // end all the same.
    sheets.push_back(StorySheet(30, {{1, 1, "2", "a", 0, "false"}, {2, 1, "1", "b", 0, "false"}}));
    sheets.push_back(FirstActionSheet(30, 1));
    StartTables(sheets, false);
    auto& shared = *StoryLineDataHelper::Instance();
    EXPECT_EQ(1, shared.GetParentCounts(30, 1));
    EXPECT_EQ(2, shared.GetParent(30, 1, 0));

    auto graph = shared.GetStorylineData(5);
    const size_t loads = Loads("csv/serverstorylines_5.csv");
    lua->DoString("other = StoryLineDataHelper()");
    // The new instance starts without a graph and builds its own when asked, but takes the story
    // table that is already loaded, so the number of loads stays the same.
    EXPECT_EQ(2, Eval("other:GetChildActionCount(5, 1)").AsInteger());
    EXPECT_EQ(loads, Loads("csv/serverstorylines_5.csv"));
    // The shared pointer made here is gone at the end of the statement. The Lua global "other"
    // keeps the object alive for the bare pointer.
    auto* other = Eval("other").As<StoryLineDataHelper>().get();
    ASSERT_NE(nullptr, other);
    EXPECT_NE(graph, other->GetStorylineData(5));
}

}  // namespace
}  // namespace storytest
