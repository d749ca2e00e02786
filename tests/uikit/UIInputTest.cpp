// Text fields take typed text through validation, hooks and the limit, one
// change notice per accepted character, once a press has selected them.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/uikit/UIInput.h"
#include "platform/uikit/UILabel.h"
#include "uikit/EventFixture.h"

namespace uikittest {
namespace {

using uikit::InputValidation;
using uikit::UIInput;

class UIInputTest : public EventFixture {
protected:
    // Builds a field with no camera, widget or label, for tests that feed text straight through
    // Append. The listener counts into the fixture, so fields made in the same test share one
    // counter.
    std::shared_ptr<UIInput> Field() {
        auto object = Make("Field");
        auto input = object->AddComponent<UIInput>();
        input->onChange.Add([this] { ++changes; });
        return input;
    }
    int changes = 0;
};

TEST_F(UIInputTest, ValidationKeepsOnlyTheCharactersItAllows) {
    // One row: the text typed in a single Append and what the field should hold afterwards.
    struct Case {
        InputValidation validation;
        const char* typed;
        const char* kept;
    };
    // Refused characters are dropped and the rest goes on. For Integer, "-1-2" keeps the leading
    // minus, loses the second one and ends as "-12"; for Float, "1.2.3" loses its second point.
    const Case cases[] = {
        {InputValidation::None, "a-b:/", "a-b:/"},
        {InputValidation::Integer, "12a3", "123"},
        {InputValidation::Integer, "-1-2", "-12"},
        {InputValidation::Float, "1.2.3", "1.23"},
        {InputValidation::Float, "-.5", "-.5"},
        {InputValidation::Alphanumeric, "ab-c9_", "abc9"},
        // Neither rewrites nor refuses a printable character.
        {InputValidation::Username, "Ab_9 x\t", "Ab_9 x"},
        {InputValidation::Name, " joHN  smith1", " joHN  smith1"},
        {InputValidation::Filename, "a:b/c\\d.txt\t", "abcd.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto input = Field();
        // The counter carries over from the previous row unless it is zeroed here.
        changes = 0;
        input->SetValidation(c.validation);
        input->Append(c.typed);
        EXPECT_EQ(input->Value(), c.kept);
        // One notice per kept character. Counting bytes works because the rows are plain ASCII.
        EXPECT_EQ(changes, static_cast<int>(std::string(c.kept).size()));
        d.Host().DestroyImmediate(input->Object());
    }
}

TEST_F(UIInputTest, BadValidationIsRefusedAndTheLimitKeepsItsCount) {
    auto input = Field();
    // Set to something other than None first, so that a refused value can be seen to leave it in
    // place.
    input->SetValidation(InputValidation::Float);
    EXPECT_THROW(input->SetValidation(7), std::invalid_argument);
    EXPECT_THROW(input->SetValidation(-1), std::invalid_argument);
    EXPECT_EQ(input->Validation(), InputValidation::Float);

    input->SetValidation(InputValidation::None);
    input->characterLimit = 5;
    input->Append("abcdefg");
    EXPECT_EQ(input->Value(), "abcde");
    EXPECT_EQ(changes, 5);
    // Assigning a value is cut to the limit as well, not refused: ten digits become the first
    // five.
    input->SetValue("0123456789");
    EXPECT_EQ(input->Value(), "01234");
    // A backspace in appended text deletes the last character instead of being added.
    input->Append("\b");
    EXPECT_EQ(input->Value(), "0123");

    // Characters, not bytes.
    input->SetValue("");
    // Six two-byte characters against a limit of five: five are kept, which is ten bytes.
    input->Append("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    EXPECT_EQ(input->Value(), "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");

    // Zero means no limit.
    input->characterLimit = 0;
    input->SetValue("");
    input->Append(std::string(100, 'x'));
    EXPECT_EQ(input->Value().size(), 100u);
}

TEST_F(UIInputTest, AHookAnsweringZeroRefusesOnlyItsCharacterUntilRemoved) {
    auto input = Field();
    std::vector<int> positions;
    // Validators run in the order they were added. Were the upper-casing one first, this one would
    // be given 'X' and let it through.
    const int noX = input->AddValidator([&](const std::string& text, int pos, char32_t ch) -> char32_t {
        EXPECT_EQ(static_cast<int>(text.size()), pos);
        positions.push_back(pos);
        return ch == U'x' ? 0 : ch;
    });
    const int upper = input->AddValidator([](const std::string&, int, char32_t ch) -> char32_t {
        return ch >= U'a' && ch <= U'z' ? ch - U'a' + U'A' : ch;
    });
    input->Append("axb");
    EXPECT_EQ(input->Value(), "AB");
    // 'a' is offered at 0 and 'x' at 1; as 'x' is refused the text does not grow, so 'b' is
    // offered at 1 again.
    EXPECT_EQ(positions, (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(changes, 2);

    EXPECT_TRUE(input->RemoveValidator(noX));
    EXPECT_FALSE(input->RemoveValidator(noX));
    input->Append("x");
    EXPECT_EQ(input->Value(), "ABX");
    // Still three positions: the removed hook was not asked about the last "x".
    EXPECT_EQ(positions.size(), 3u);
    EXPECT_TRUE(input->RemoveValidator(upper));
}

TEST_F(UIInputTest, APressSelectsTheFieldForTheHostsTypedText) {
    EventCamera("UICamera", 10, 1 << kSivrel);
    auto field = Widget("Field", {300, 500}, {300, 60});
    auto other = Widget("Other", {800, 1500});
    auto labelObject = Make("Label", field.get());
    auto label = labelObject->AddComponent<uikit::UILabel>();
    auto input = field->AddComponent<UIInput>();
    input->label = labelObject;
    input->defaultText = "Type a name";
    input->SetValidation(InputValidation::Integer);
    int submits = 0;
    input->onSubmit.Add([&] { ++submits; });
    std::vector<std::string> seam;
    // The seam is static and this callback writes to a local vector, so it has to be cleared
    // before the test returns.
    UIInput::SetSelectSeam([&](UIInput& in, bool selected) {
        seam.push_back(in.Object()->Name() + (selected ? " selected" : " deselected"));
    });
    Frame();
    EXPECT_EQ(label->text(), "Type a name");

    d.Host().Input().InjectText("99");  // not selected: ignored
    Frame();
    EXPECT_EQ(input->Value(), "");

    d.Tap({300, 500});
    EXPECT_TRUE(input->IsSelected());
    // Integer validation drops the 'a', and the newline submits the field instead of becoming part
    // of its value.
    d.Host().Input().InjectText("12a3\n");
    Frame();
    EXPECT_EQ(input->Value(), "123");
    EXPECT_EQ(label->text(), "123");
    EXPECT_EQ(submits, 1);

    // A press on another widget takes the selection away, which the seam reports as the second
    // entry.
    d.Tap({800, 1500});
    EXPECT_FALSE(input->IsSelected());
    EXPECT_EQ(seam, (std::vector<std::string>{"Field selected", "Field deselected"}));
    UIInput::SetSelectSeam(nullptr);
}

}  // namespace
}  // namespace uikittest
