// Controls built from templates find the objects their fields name and send
// their template bindings to those objects' receivers; a reference or a
// binding that names nothing fails the build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIInput.h"
#include "platform/uikit/UIPlayTween.h"
#include "platform/uikit/UIPopupList.h"
#include "platform/uikit/UIProgressBar.h"
#include "platform/uikit/UIWidget.h"
#include "uikit/EventFixture.h"

namespace uikittest {
namespace {

using Strings = std::vector<std::string>;

// Paths are looked up from the root of the template and not from the object that holds the field,
// so the button writes "Button/Background" for its own child and "." means Panel. A reference may
// be an object with "ref" or a plain string, as "thumb" shows. Each binding here sends its message
// to Panel, so one probe there hears them all.
const char* kPanel = R"({"name": "Panel", "components": [
    {"type": "UIProgressBar", "foreground": {"ref": "Fill"}, "thumb": "Fill/Thumb",
     "onChange": [{"target": {"ref": "."}, "message": "OnBarChanged"}]},
    {"type": "UIPopupList", "items": ["A", "B"], "onChange": [{"target": {"ref": "."}, "message": "OnPicked"}]}],
  "children": [
    {"name": "Fill", "components": [
        {"type": "UIWidget", "width": 200, "height": 20, "pivot": 3},
        {"type": "UITweenPosition", "enabled": false, "tweenGroup": 100, "duration": 0.2, "to": [50, 0, 0],
         "onFinished": [{"target": {"ref": "."}, "message": "OnMoved"}]}],
     "children": [{"name": "Thumb", "components": [{"type": "UIWidget"}]}]},
    {"name": "Button", "components": [
        {"type": "UIButton", "tweenTarget": {"ref": "Button/Background"}, "pressed": [1, 0, 0, 1],
         "onClick": [{"target": {"ref": "."}, "message": "OnClicked"}]},
        {"type": "UIPlayTween", "tweenTarget": {"ref": "Fill"}, "tweenGroup": 100,
         "onFinished": [{"target": {"ref": "."}, "message": "OnPlayed"}]}],
     "children": [{"name": "Background", "components": [{"type": "UIWidget"}]}]},
    {"name": "Input", "components": [{"type": "UIInput", "label": {"ref": "Input/Label"},
        "onChange": [{"target": {"ref": "."}, "message": "OnTyped"}],
        "onSubmit": [{"target": {"ref": "."}, "message": "OnSent"}]}],
     "children": [{"name": "Label", "components": [{"type": "UIWidget"}]}]}]})";

class UIControlTemplateTest : public EventFixture {};

TEST_F(UIControlTemplateTest, ReferencesAndBindingsComeFromTheTemplate) {
    auto panel = d.Host().InstantiateTree(nlohmann::json::parse(kPanel));
    auto* fill = panel->transform().Find("Fill");
    auto* background = panel->transform().Find("Button/Background");
    ASSERT_TRUE(fill && background);
    // The probe is added after the build and still hears the bindings, so receivers are looked up
    // when a message is sent. It has to be in place before the first value changes below.
    auto probe = panel->AddComponent<EventProbe>();

    auto bar = panel->GetComponent<uikit::UIProgressBar>();
    // The fields hold weak references, so they are locked before the comparison.
    EXPECT_EQ(bar->foreground.lock().get(), fill);
    EXPECT_EQ(bar->thumb.lock().get(), panel->transform().Find("Fill/Thumb"));
    bar->SetValue(0.5f);
    // Fill is 200 wide in the template, and half of that is 100: the bar really resizes the object
    // its field names.
    EXPECT_EQ(fill->GetComponent<uikit::UIWidget>()->Width(), 100);
    panel->GetComponent<uikit::UIPopupList>()->SetValue("B");

    auto button = panel->transform().Find("Button")->GetComponent<uikit::UIButton>();
    // The immediate form lets the colour be read at once. Red arriving on Background shows that
    // tweenTarget was resolved to the child.
    button->SetState(uikit::ButtonState::Pressed, true);
    EXPECT_EQ(background->GetComponent<uikit::UIWidget>()->Color(), glm::vec4(1, 0, 0, 1));
    // Runs the bound handlers directly, with no camera or input involved.
    button->onClick.Execute(button.get());

    auto* inputObject = panel->transform().Find("Input");
    auto input = inputObject->GetComponent<uikit::UIInput>();
    EXPECT_EQ(input->label.lock().get(), inputObject->transform().Find("Label"));
    // The letter changes the text and gives OnTyped; the line break then submits it and gives
    // OnSent.
    input->Append("x\n");

    // The tween on Fill is disabled in the template, so it waits until this call plays group 100.
    // Five frames of 0.1 s cover its 0.2 s, and the tween's own OnMoved comes before the OnPlayed
    // of the component that started it.
    panel->transform().Find("Button")->GetComponent<uikit::UIPlayTween>()->Play(true);
    d.PumpFrames(5, 0.1);
    // Comparing the whole list checks the order as well as that each message came exactly once.
    EXPECT_EQ(probe->heard, (Strings{"OnBarChanged()", "OnPicked()", "OnClicked()", "OnTyped()", "OnSent()",
                                     "OnMoved()", "OnPlayed()"}));
}

TEST_F(UIControlTemplateTest, AReferenceOrBindingThatNamesNothingFailsTheBuild) {
    // In turn: a reference to a missing object, a number where a reference belongs, a binding
    // object where a list belongs, a binding without a message, and a binding whose target does
    // not exist.
    const char* bad[] = {
        R"({"name": "Bad", "components": [{"type": "UIButton", "tweenTarget": {"ref": "Missing"}}]})",
        R"({"name": "Bad", "components": [{"type": "UIProgressBar", "foreground": 3}]})",
        R"({"name": "Bad", "components": [{"type": "UIInput", "onChange": {"target": "."}}]})",
        R"({"name": "Bad", "components": [{"type": "UIPlayTween", "onFinished": [{"target": "."}]}]})",
        R"({"name": "Bad", "components": [{"type": "UITweenColor",
            "onFinished": [{"target": "Nowhere", "message": "OnDone"}]}]})",
    };
    for (const char* description : bad) {
        SCOPED_TRACE(description);
        EXPECT_THROW(d.Host().InstantiateTree(nlohmann::json::parse(description)), std::invalid_argument);
        // The failed build must not leave a half-made object behind in the scene.
        EXPECT_FALSE(d.Host().Find("Bad"));
    }
    // Null is no object, as in code.
    auto button = d.Host().InstantiateTree(nlohmann::json::parse(
        R"({"name": "Plain", "components": [{"type": "UIButton", "tweenTarget": null}]})"));
    // A null reference builds without an error and simply leaves the field empty, unlike the
    // missing name above.
    EXPECT_TRUE(button->GetComponent<uikit::UIButton>()->tweenTarget.expired());
}

}  // namespace
}  // namespace uikittest
