// Buttons driven by injected input: state colours and sprites on the tween
// target, clicks only while enabled, and sounds through the play seam.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIButtonSound.h"
#include "uikit/EventFixture.h"

namespace uikittest {
namespace {

using uikit::ButtonSoundTrigger;
using uikit::ButtonState;
using uikit::UIButton;
using uikit::UIButtonSound;

// SetUp never assigns this one. It is what the Normal state is expected to give, so the checks
// against it rely on the background starting out white.
const glm::vec4 kWhite{1, 1, 1, 1};
const glm::vec4 kHover{0, 1, 0, 1};
const glm::vec4 kPressed{0, 0, 1, 1};
const glm::vec4 kDisabled{0.5f, 0.5f, 0.5f, 1};

// Builds one button whose look lives on a child sprite, gives each state its own colour and sprite
// name, and counts clicks. Tests then drive it either directly through SetState or by injected
// input at the button's place.
class UIButtonTest : public EventFixture {
protected:
    void SetUp() override {
        EventFixture::SetUp();
        camera = EventCamera("UICamera", 10, 1 << kSivrel);
        button = Widget("Button", {300, 500});
        // The 64 by 64 atlas is cut into four 32 by 32 quarters, one per state, so the sprite name
        // alone tells which state was applied.
        auto atlas = Atlas("Buttons", 64, 64,
                           {SpriteData("btn_n", 0, 0, 32, 32), SpriteData("btn_h", 32, 0, 32, 32),
                            SpriteData("btn_p", 0, 32, 32, 32), SpriteData("btn_d", 32, 32, 32, 32)});
        background = Sprite("Background", button.get(), atlas, "btn_n");
        control = button->AddComponent<UIButton>();
        // The tween target is the child and not the button object, which is why Color() and the
        // sprite checks read the background.
        control->tweenTarget = background->ObjectPtr();
        control->hover = kHover;
        control->pressed = kPressed;
        control->disabledColor = kDisabled;
        control->normalSprite = "btn_n";
        control->hoverSprite = "btn_h";
        control->pressedSprite = "btn_p";
        control->disabledSprite = "btn_d";
        control->onClick.Add([this] { ++clicks; });
        // Runs a frame once all fields are set, so a test starts with a button that has already
        // been through one.
        Frame();
    }
    glm::vec4 Color() const { return background->Color(); }

    std::shared_ptr<uikit::UIEventCamera> camera;
    host::ObjectPtr button;
    std::shared_ptr<uikit::UISprite> background;
    std::shared_ptr<UIButton> control;
    int clicks = 0;
};

TEST_F(UIButtonTest, StatesGiveTheirColourAndSpriteAtOnceWhenImmediate) {
    struct Case {
        int state;
        glm::vec4 color;
        const char* sprite;
    };
    // The order starts at 2 because the button is already in state 0, so each row is a real
    // change. It ends at 0 to show that white and the normal sprite come back after the others.
    const Case cases[] = {
        {2, kPressed, "btn_p"}, {3, kDisabled, "btn_d"}, {1, kHover, "btn_h"}, {0, kWhite, "btn_n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        control->SetState(c.state, true);
        EXPECT_EQ(control->State(), static_cast<ButtonState>(c.state));
        EXPECT_EQ(Color(), c.color);
        EXPECT_EQ(background->SpriteName(), c.sprite);
    }
    control->SetState(ButtonState::Pressed, true);
    // These values lie just outside the range 0 to 3. The button is put in Pressed first, so a
    // rejected call that still fell back to Normal or changed the colour would show up.
    for (int bad : {-1, 4}) {
        EXPECT_THROW(control->SetState(bad, true), std::invalid_argument);
        EXPECT_EQ(control->State(), ButtonState::Pressed);
        EXPECT_EQ(Color(), kPressed);
    }
}

TEST_F(UIButtonTest, ColoursFadeOverTheDurationWhenNotImmediate) {
    control->duration = 0.4f;
    control->SetState(ButtonState::Pressed, false);
    // The call itself leaves the colour alone; the fade moves only as frames pass.
    EXPECT_EQ(Color(), kWhite);
    d.PumpFrames(2, 0.1);
    // Two frames of 0.1 s are half of 0.4 s. Red runs from 1 in white to 0 in kPressed and so
    // stands near 0.5, while blue is 1 at both ends and must not dip on the way.
    EXPECT_NEAR(Color().r, 0.5f, 0.02f);
    EXPECT_NEAR(Color().b, 1.0f, 0.02f);
    // Three more frames bring the total to 0.5 s, past the 0.4 s duration, so the end colour must
    // be reached exactly and no tolerance is used.
    d.PumpFrames(3, 0.1);
    EXPECT_EQ(Color(), kPressed);
}

TEST_F(UIButtonTest, ATapClicksOnlyWhileEnabled) {
    // With no fade time the colour can be compared right after SetIsEnabled, without running
    // frames first.
    control->duration = 0;
    d.Tap({310, 490});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(control->State(), ButtonState::Normal);

    control->SetIsEnabled(false);
    EXPECT_EQ(control->State(), ButtonState::Disabled);
    EXPECT_EQ(Color(), kDisabled);
    d.Tap({310, 490});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(control->State(), ButtonState::Disabled);  // a press does not wake it

    // Enabling brings the normal colour back by itself. The count then goes from 1 to 2, so the
    // tap made while disabled was dropped and not kept for later.
    control->SetIsEnabled(true);
    EXPECT_EQ(Color(), kWhite);
    d.Tap({310, 490});
    EXPECT_EQ(clicks, 2);
}

TEST_F(UIButtonTest, ThePointerHoverSwapsInTheHoverSpriteAndBack) {
    camera->useTouch = false;
    control->duration = 0;
    d.Host().Input().InjectPointerMove({310, 490});
    Frame();
    EXPECT_EQ(control->State(), ButtonState::Hover);
    EXPECT_EQ(background->SpriteName(), "btn_h");
    EXPECT_EQ(Color(), kHover);
    // This point is far off the button, so one frame is enough to take the hover away again.
    d.Host().Input().InjectPointerMove({900, 1500});
    Frame();
    EXPECT_EQ(control->State(), ButtonState::Normal);
    EXPECT_EQ(background->SpriteName(), "btn_n");
    EXPECT_EQ(Color(), kWhite);
}

TEST_F(UIButtonTest, ASoundPlaysOnItsTriggerOnlyAndThroughTheSeamWhenInstalled) {
    struct Case {
        ButtonSoundTrigger trigger;
        size_t plays;
    };
    // A tap is press, release and click.
    const Case cases[] = {{ButtonSoundTrigger::OnPress, 1},
                          {ButtonSoundTrigger::OnRelease, 1},
                          {ButtonSoundTrigger::OnClick, 1},
                          {ButtonSoundTrigger::OnMouseOver, 0},
                          {ButtonSoundTrigger::Custom, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.trigger));
        // Each round has a sound of its own, destroyed at the end of the round. If the OnPress
        // sound stayed on the button, the OnRelease round would record two plays instead of one.
        auto sound = button->AddComponent<UIButtonSound>();
        sound->SetTrigger(c.trigger);
        // The records are shared by all button sounds, so they are emptied before the tap whose
        // plays are counted.
        UIButtonSound::ClearDefaultRecords();
        d.Tap({310, 490});
        // This has to stop the test on a mismatch, because the code below reads record 0.
        ASSERT_EQ(UIButtonSound::DefaultRecords().size(), c.plays);
        if (c.plays) {
            const auto& r = UIButtonSound::DefaultRecords()[0];
            EXPECT_EQ(r.module + "/" + r.type + "/" + r.path, "uikit/ButtonSound/" + button->Path());
        }
        d.Host().DestroyImmediate(sound.get());
    }

    auto sound = button->AddComponent<UIButtonSound>();
    sound->SetTrigger(ButtonSoundTrigger::OnPress);
    // A number that is no trigger throws and leaves the earlier trigger in place.
    EXPECT_THROW(sound->SetTrigger(9), std::invalid_argument);
    EXPECT_EQ(sound->Trigger(), ButtonSoundTrigger::OnPress);
    std::vector<UIButtonSound*> played;
    UIButtonSound::SetPlaySeam([&](UIButtonSound& s) { played.push_back(&s); });
    UIButtonSound::ClearDefaultRecords();
    d.Tap({310, 490});
    // A tap has one press, so the seam is called once, with this very sound. The default records
    // stay empty because the seam takes the place of recording.
    EXPECT_EQ(played, (std::vector<UIButtonSound*>{sound.get()}));
    EXPECT_TRUE(UIButtonSound::DefaultRecords().empty());
    // The seam is static and its lambda refers to the local vector, so it must be removed before
    // the test returns; a later sound would otherwise write into a vector that is gone.
    UIButtonSound::SetPlaySeam(nullptr);
}

}  // namespace
}  // namespace uikittest
