/*
 * Checks the typewriter that reveals a label's text character by character: speed, pauses, markup,
 * fades, the hold hook and refused settings. A fixture helper builds an object with a label and a
 * typewriter, and the tests then advance time with PumpFrames, so expected offsets follow from
 * frames, step and speed. At the helper's default of 10 characters per second, a 0.1 s frame
 * reveals one character. The last test builds its object from a JSON template instead.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/Host.h"
#include "platform/uikit/UIDump.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITypewriter.h"
#include "uikit/UikitFixture.h"

namespace uikittest {
namespace {

using uikit::UILabel;
using uikit::UITypewriter;

class UITypewriterTest : public UikitFixture {
protected:
    // revealSeam is static and outlives a test, while the hook set below captures a local by
    // reference. Clearing it here works even when an ASSERT leaves the test early.
    void TearDown() override { UITypewriter::revealSeam = nullptr; }
    std::shared_ptr<UITypewriter> Typewriter(const std::string& text, int charsPerSecond = 10) {
        auto object = Make("Typed");
        // The label goes on before the typewriter; the dump test relies on this order when it
        // reads the typewriter at components[1].
        label = object->AddComponent<UILabel>();
        label->SetText(text);
        auto typewriter = object->AddComponent<UITypewriter>();
        typewriter->SetCharsPerSecond(charsPerSecond);
        typewriter->onFinished.push_back([this] { ++finished; });
        return typewriter;
    }
    std::shared_ptr<UILabel> label;
    int finished = 0;
};

TEST_F(UITypewriterTest, RevealsOnGameTimeFinishesAndStartsAgain) {
    auto typewriter = Typewriter("abcdefghij");
    d.PumpFrames(10, 0.05);
    EXPECT_EQ(typewriter->typingOffset(), 5);
    EXPECT_EQ(label->text(), "abcde");
    EXPECT_EQ(finished, 0);

    typewriter->Finish();
    EXPECT_EQ(typewriter->typingOffset(), 10);
    EXPECT_EQ(label->text(), "abcdefghij");
    EXPECT_EQ(finished, 1);
    d.PumpFrames(3);
    typewriter->Finish();
    EXPECT_EQ(finished, 1);

    typewriter->ResetToBeginning();
    EXPECT_EQ(typewriter->typingOffset(), 0);
    d.PumpFrames(20, 0.1);
    EXPECT_EQ(typewriter->typingOffset(), 10);
    EXPECT_EQ(finished, 2);
}

TEST_F(UITypewriterTest, TimeScaleSlowsItAndDelaysFollowStopsAndLineBreaks) {
    struct Case {
        const char* text;
        float period, newLine;
        double timeScale;
        int frames;  // of 0.1 s
        int offset;
    };
    // In "a.bcd" with a 0.3 s pause, 'a' shows at 0.1 s, the stop at 0.2 s and 'b' at 0.2 + 0.1 +
    // 0.3 = 0.6 s, so 4 frames give 2 and 6 frames give 3. At half time scale, 6 frames count as
    // 0.3 s, hence 3 characters.
    const Case cases[] = {
        {"abcdef", 0, 0, 0.5, 6, 3},   {"a.bcd", 0.3f, 0, 1, 4, 2},  // 'b' waits 0.3 s longer after the stop
        {"a.bcd", 0.3f, 0, 1, 6, 3},   {"a...bcd", 0.3f, 0, 1, 5, 4},  // only the last stop of a run waits
        {"a...bcd", 0.3f, 0, 1, 8, 5}, {"a\nbcd", 0, 0.2f, 1, 4, 2},  {"a\nbcd", 0, 0.2f, 1, 5, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto typewriter = Typewriter(c.text);
        typewriter->delayOnPeriod = c.period;
        typewriter->delayOnNewLine = c.newLine;
        d.Host().Time().timeScale = c.timeScale;
        d.PumpFrames(c.frames, 0.1);
        EXPECT_EQ(typewriter->typingOffset(), c.offset);
        d.Host().Time().timeScale = 1;
        // The passes share one host, so this object is switched off to keep its typewriter from
        // typing on during later ones.
        typewriter->Object()->SetActive(false);
    }
}

TEST_F(UITypewriterTest, MarkupTagsArePassedOverInOneStep) {
    auto typewriter = Typewriter("[ff0000]ab[-]");
    std::vector<int> offsets;
    for (int i = 0; i < 4; ++i) {
        d.PumpFrames(1, 0.1);
        offsets.push_back(typewriter->typingOffset());
    }
    // The 8 characters of "[ff0000]" go with 'a' (9), 'b' follows (10), and the 3-character
    // closing tag takes the third step (13). Nothing is left for the fourth.
    EXPECT_EQ(offsets, (std::vector<int>{9, 10, 13, 13}));
    EXPECT_EQ(label->text(), "[ff0000]ab[-]");
    EXPECT_EQ(finished, 1);
}

TEST_F(UITypewriterTest, TheRevealSeamHoldsEverythingUntilReleased) {
    auto typewriter = Typewriter("abcdefghij");
    typewriter->SetFadeInTime(0.5f);
    bool hold = true;
    UITypewriter::revealSeam = [&](UITypewriter& t) { return hold && t.typingOffset() >= 2; };
    d.PumpFrames(2, 0.1);
    ASSERT_EQ(typewriter->typingOffset(), 2);
    const auto fades = typewriter->fades().size();
    const auto alpha = typewriter->fades().back().alpha;
    // Ten frames would be enough for the remaining eight characters; the hold stops the offset and
    // the running fades alike.
    for (int i = 0; i < 10; ++i) {
        d.PumpFrames(1, 0.1);
        EXPECT_EQ(typewriter->typingOffset(), 2);
    }
    EXPECT_EQ(typewriter->fades().size(), fades);
    EXPECT_EQ(typewriter->fades().back().alpha, alpha);
    hold = false;
    d.PumpFrames(1, 0.1);
    // Held time is not made up: after 1 s of waiting, the first free frame still reveals a single
    // character.
    EXPECT_EQ(typewriter->typingOffset(), 3);
    d.PumpFrames(20, 0.1);
    EXPECT_EQ(typewriter->typingOffset(), 10);
    EXPECT_EQ(finished, 1);
}

TEST_F(UITypewriterTest, FadingCharactersShowWhenTheyAreInAndTheDumpCountsThem) {
    auto typewriter = Typewriter("abcd");
    typewriter->SetFadeInTime(0.25f);
    d.PumpFrames(2, 0.1);
    EXPECT_EQ(typewriter->typingOffset(), 2);
    EXPECT_EQ(typewriter->fades().size(), 2u);
    // typingOffset counts characters whose reveal has begun, the label text those whose 0.25 s
    // fade is over. After 0.2 s two are under way and none shows.
    EXPECT_EQ(label->text(), "");
    auto dump = uikit::Dump(*typewriter->Object());
    EXPECT_EQ(dump["components"][1]["typingOffset"], 2);
    EXPECT_EQ(dump["components"][1]["fadeCount"], 2);
    d.PumpFrames(1, 0.1);
    EXPECT_EQ(label->text(), "a");  // 0.3 s in: the first is fully in
    d.PumpFrames(10, 0.1);
    EXPECT_EQ(label->text(), "abcd");
    EXPECT_TRUE(typewriter->fades().empty());
    EXPECT_EQ(finished, 1);
}

TEST_F(UITypewriterTest, KeepingFullDimensionsHidesTheRestInsteadOfCuttingIt) {
    auto typewriter = Typewriter("ab[b]cd[/b]");
    typewriter->keepFullDimensions = true;
    d.PumpFrames(1, 0.1);
    // The rest stays in the text behind a colour tag with zero alpha, so its characters still
    // count towards the layout. The tags [b] and [/b] are dropped from that hidden part.
    EXPECT_EQ(label->text(), "a[ffffff00]bcd");
}

TEST_F(UITypewriterTest, NegativeSpeedOrFadeTimeIsRefusedAndChangesNothing) {
    auto typewriter = Typewriter("abc", 7);
    typewriter->SetFadeInTime(0.5f);
    EXPECT_THROW(typewriter->SetCharsPerSecond(-1), std::invalid_argument);
    EXPECT_THROW(typewriter->SetFadeInTime(-0.1f), std::invalid_argument);
    EXPECT_EQ(typewriter->charsPerSecond(), 7);
    EXPECT_EQ(typewriter->fadeInTime(), 0.5f);
}

TEST_F(UITypewriterTest, ATemplateWithANegativeSpeedOrFadeTimeIsRefusedWhole) {
    // `field` is written last: for charsPerSecond it replaces the 5, for fadeInTime it adds an
    // entry beside it.
    const auto tree = [](const char* field, double value) {
        nlohmann::json typewriter{{"type", "UITypewriter"}, {"charsPerSecond", 5}};
        typewriter[field] = value;
        return nlohmann::json{{"name", "Typed"},
                              {"components", {{{"type", "UILabel"}, {"text", "abcd"}}, typewriter}}};
    };
    struct Case {
        const char* field;
        double value;
    };
    for (const auto& c : {Case{"charsPerSecond", -1}, Case{"fadeInTime", -0.25}}) {
        SCOPED_TRACE(c.field);
        // A try block instead of EXPECT_THROW, because the message is checked too: it must name
        // the field in single quotes.
        try {
            d.Host().InstantiateTree(tree(c.field, c.value));
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("'") + c.field + "'"), std::string::npos)
                << e.what();
        }
        // The throw must leave no half-built object behind in the host.
        EXPECT_FALSE(d.Host().Find("Typed"));
    }

    // The same template with sound values reads every field and types on.
    auto object = d.Host().InstantiateTree(tree("fadeInTime", 0));
    auto typewriter = object->GetComponent<UITypewriter>();
    ASSERT_TRUE(typewriter);
    EXPECT_EQ(typewriter->charsPerSecond(), 5);
    EXPECT_EQ(typewriter->fadeInTime(), 0.0f);
    d.PumpFrames(4, 0.1);
    EXPECT_EQ(typewriter->typingOffset(), 2);
}

}  // namespace
}  // namespace uikittest
