// The widget services as the cameras and the scripts' toolbox call them, on
// a host with the toolkit installed.
#include <gtest/gtest.h>

#include <sstream>

#include <spdlog/sinks/ostream_sink.h>

#include "framework/LMDebuger.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Screen.h"
#include "platform/graphics/Shader.h"
#include "platform/host/Transform.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UIProgressBar.h"
#include "platform/uikit/UISprite.h"
#include "platform/uikit/UITexture.h"
#include "support/HostDriver.h"
#include "widgets/CustomFadeScaleAndPosToCenter.h"
#include "widgets/CustomFlayToTarget.h"
#include "widgets/CustomRotTween.h"
#include "widgets/CustomSliderValueTween.h"
#include "widgets/GuideMask.h"
#include "widgets/LMDragDropItem.h"
#include "widgets/ScreenFit.h"
#include "widgets/SearchBox.h"
#include "widgets/SetStars.h"
#include "widgets/UILocalizeMultiKey.h"
#include "widgets/UnequalWidthList.h"
#include "widgets/WidgetsModule.h"

namespace {

using namespace Lumara;

// The layer number the tests expect on the trail copy and its child, and on the mask once it has a
// target.
constexpr int kSivrel = 8;

// Each test gets its own host driver and log buffer. The log sink and the localisation tables are
// static state shared by all tests, so TearDown must put them back or one test's settings would
// reach the next.
class WidgetsTest : public ::testing::Test {
protected:
    // Registration has to come before a test instantiates a tree, because templates find
    // components by their type name. The sink sends log output into `logged`, where a test can
    // search it.
    void SetUp() override {
        RegisterWidgetComponents(d.Host().Registry());
        FrameWork::LMDebuger::SetSink(std::make_shared<spdlog::sinks::ostream_sink_mt>(logged));
    }
    // The sink writes into `logged`, a member that dies after TearDown, so it has to be detached
    // here first.
    void TearDown() override {
        FrameWork::LMDebuger::SetSink(nullptr);
        uikit::Localization::Reset();
    }
    host::ObjectPtr Make(const std::string& name, host::SceneObject* parent = nullptr) {
        return d.Host().CreateObject(name, parent);
    }
    // Counts the host's recorded calls under "widgets", which lets a test check that a service
    // ran, how often, or that it has not run yet.
    size_t Calls(const std::string& what) { return d.Host().Records().Count("widgets", what); }

    testsupport::HostDriver d{"widgets"};
    std::ostringstream logged;
};

struct FitCase {
    int width, height;
    glm::vec4 rect;
};

// The expected rectangles keep a 1080-wide picture at height 1920 and centre it. At width 1440 the
// picture takes 1080 / 1440 = 0.75 of the screen, leaving (1 - 0.75) / 2 = 0.125 on each side.
TEST_F(WidgetsTest, ScreenFitPillarboxesWideScreensWhenItStartsAndResets) {
    const FitCase cases[] = {
        {1440, 1920, {0.125f, 0, 0.75f, 1}},
        {1080, 1920, {0, 0, 1, 1}},
        {1081, 1920, {0, 0, 1, 1}},  // one pixel of slack is not wide
        {1082, 1920, {(1 - 1080.0f / 1082) / 2, 0, 1080.0f / 1082, 1}},
    };
    // The resolution is set before the component exists, since the fit happens in the first pumped
    // frame and reads the screen then. The tolerance of 1e-6 is fine enough to tell width 1082,
    // whose side bar is about 0.0009, from a full rectangle.
    for (const auto& c : cases) {
        host::Screen::SetResolution(c.width, c.height, true);
        auto object = Make("cam");
        auto camera = object->AddComponent<host::Camera>();
        auto fit = object->AddComponent<ScreenFit>();
        d.PumpFrames(1);  // the start fits
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(camera->rect[i], c.rect[i], 1e-6) << c.width << " part " << i;
        fit->ResetCameraRect();
        EXPECT_EQ(camera->rect, glm::vec4(0, 0, 1, 1));
    }
    // Four cases give one fit and one reset each, so a second fit within a case would show up
    // here. The counts are read before the call without a camera below, which could add to them.
    EXPECT_EQ(Calls("ScreenFit.FitScreen"), 4u);
    EXPECT_EQ(Calls("ScreenFit.ResetCameraRect"), 4u);
    // Without a camera it does nothing and does not fail.
    Make("bare")->AddComponent<ScreenFit>()->FitScreen();
}

// Builds one object that carries every listed component from a JSON template, then reads back two
// of the fields given there.
TEST_F(WidgetsTest, EveryServiceIsATemplateComponent) {
    const char* names[] = {"ScreenFit",
                           "GuideMask",
                           "LMDragDropItem",
                           "HyperlinkListener",
                           "UILocalizeMultiKey",
                           "UIButtonStateColor",
                           "SetStars",
                           "SearchBox",
                           "UnequalWidthList",
                           "CustomFadeScaleAndPosToCenter",
                           "CustomFlayToTarget",
                           "CustomRotTween",
                           "CustomSliderValueTween"};
    nlohmann::json components = nlohmann::json::array();
    for (const char* n : names) components.push_back({{"type", n}});
    // These indices are positions in `names`: 1 is GuideMask, 5 is UIButtonStateColor and 10 is
    // CustomFlayToTarget. Inserting a name earlier in the list shifts them, and the fields would
    // go to the wrong component.
    components[1]["mRespMode"] = 3;
    components[5]["Selected"] = {1, 0, 0, 1};
    // A JSON integer on purpose or not, it must arrive in the float field as 2.0.
    components[10]["duration"] = 2;
    auto root = d.Host().InstantiateTree({{"name", "all"}, {"components", components}});
    ASSERT_TRUE(root);
    for (const char* n : names) EXPECT_TRUE(root->GetComponentByTypeName(n)) << n;
    EXPECT_EQ(root->GetComponent<GuideMask>()->mRespMode, 3);
    EXPECT_FLOAT_EQ(root->GetComponent<CustomFlayToTarget>()->duration, 2.0f);
}

// Covers a count inside the row and one beyond each end. With five stars, 2 leaves indices 0 and 1
// active, 9 activates all five and -1 none, so out-of-range counts act as the nearest possible
// one.
TEST_F(WidgetsTest, SetStarsShowsTheFirstNumStarsOfTheRow) {
    auto row = Make("row");
    auto stars = row->AddComponent<SetStars>();
    for (int i = 0; i < 5; ++i) Make("star" + std::to_string(i), row.get());
    const auto& children = row->transform().Children();
    stars->SetStarNum(2);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(children[static_cast<size_t>(i)]->ActiveSelf(), i < 2) << i;
    stars->SetStarNum(9);
    for (const auto& star : children) EXPECT_TRUE(star->ActiveSelf());
    stars->SetStarNum(-1);
    for (const auto& star : children) EXPECT_FALSE(star->ActiveSelf());
}

// The steps build on each other: the label's text left by one step is the starting point of the
// next, so their order matters.
TEST_F(WidgetsTest, MultiKeyLabelJoinsItsKeysTextsAndFallsBackToItsOwnText) {
    // Each key has one text, for the single known language at index 0.
    uikit::Localization::SetDictionary({{"a", {"Alpha"}}, {"b", {"Beta"}}, {"title", {"Title"}}});
    uikit::Localization::SetKnownLanguages({"English"});
    uikit::Localization::SetLanguageIndex(0);
    auto object = Make("label");
    auto label = object->AddComponent<uikit::UILabel>();
    auto multi = object->AddComponent<UILocalizeMultiKey>();
    label->SetText("title");
    multi->OnLocalize();
    EXPECT_EQ(label->text(), "Title") << "no keys: the label's own text is the key";

    // The separator is set before the keys because AddKey refreshes the label at once: the joined
    // text is checked without another call to OnLocalize.
    multi->SetSeparator("/");
    multi->AddKey("a");
    multi->AddKey("b");
    EXPECT_EQ(label->text(), "Alpha/Beta");
    multi->ClearKeys();
    EXPECT_EQ(label->text(), "Alpha/Beta") << "clearing does not re-localise";
    EXPECT_TRUE(multi->Keys().empty());
    // A key without a dictionary entry shows as itself. The result also proves that ClearKeys
    // dropped "a" and "b", as otherwise their texts would be joined in front.
    multi->AddKey("missing");
    EXPECT_EQ(label->text(), "missing");
}

// Progress and rotation are set on `a` separately, so the test shows that a sync copies both.
// Syncing with null leaves `b` at progress 0 and without rotation.
TEST_F(WidgetsTest, RotTweenSyncsWithAnotherAndResets) {
    auto a = Make("a")->AddComponent<CustomRotTween>();
    auto b = Make("b")->AddComponent<CustomRotTween>();
    a->Object()->transform().SetLocalEulerAngles({0, 0, 45});
    a->progress = 0.25f;
    b->SyncProgress(nullptr);
    EXPECT_FLOAT_EQ(b->progress, 0.0f);
    EXPECT_NEAR(b->Object()->transform().LocalEulerAngles().z, 0.0f, 1e-4);
    b->SyncProgress(a);
    EXPECT_FLOAT_EQ(b->progress, 0.25f);
    EXPECT_NEAR(b->Object()->transform().LocalEulerAngles().z, 45.0f, 1e-3);
    b->ResetToBeginning();
    EXPECT_NEAR(glm::length(b->Object()->transform().LocalEulerAngles()), 0.0f, 1e-4);
}

// A null template must leave a log message and no trail or child object. With a real template the
// item makes its own copy, and a second Init swaps that copy for a new one.
TEST_F(WidgetsTest, DragDropItemRefusesAnEmptyTemplateAndReplacesItsTrail) {
    auto item = Make("item")->AddComponent<LMDragDropItem>();
    item->Init(nullptr, {}, {});
    EXPECT_NE(logged.str().find("LMDragDropItem"), std::string::npos);
    EXPECT_EQ(item->TrailEffect(), nullptr);
    EXPECT_EQ(item->Object()->transform().ChildCount(), 0u);

    auto trail = Make("trail");
    // The child is there to show that the layer is applied to the whole copied tree and not just
    // to its root.
    Make("spark", trail.get());
    item->Init(trail, {}, {});
    ASSERT_NE(item->TrailEffect(), nullptr);
    // Holding a shared pointer keeps the old trail's memory alive after the item lets go of it.
    // Without it, IsDestroyed could not be asked later, and a new trail might reuse the address
    // and defeat the comparison.
    auto first = item->TrailEffect()->shared_from_this();
    EXPECT_EQ(first->Layer(), kSivrel);
    EXPECT_EQ(first->transform().GetChild(0)->Layer(), kSivrel);
    EXPECT_NEAR(glm::distance(first->transform().Position(), glm::vec3(0, 0, 1.8f)), 0.0f, 1e-5);
    item->Init(trail, {}, {});
    EXPECT_NE(item->TrailEffect(), first.get());
    // The old trail is given one frame to be destroyed, so the check comes after the pump.
    d.PumpFrames(1);
    EXPECT_TRUE(first->IsDestroyed()) << "the old trail goes";
    item->Dispose();
    EXPECT_EQ(item->TrailEffect(), nullptr);
}

// The mask writes its values into a material of its own, because other widgets may draw with the
// shared one. The second write must reuse that clone, so the pointer is compared as well as the
// values.
TEST_F(WidgetsTest, GuideMaskClonesASharedMaterialOnceAndWritesInfo) {
    auto shader = host::Shader::Find("Unlit/Transparent Colored");
    auto shared = std::make_shared<host::Material>(shader, "shared");
    auto object = Make("mask");
    auto texture = object->AddComponent<uikit::UITexture>();
    texture->SetMaterial(shared);
    auto mask = object->AddComponent<GuideMask>();
    mask->SetGuideMaterialInfo(1, 2, 3, 4);
    auto own = texture->material();
    ASSERT_NE(own, shared);
    EXPECT_EQ(own->GetVector("_Info"), glm::vec4(1, 2, 3, 4));
    EXPECT_EQ(shared->GetVector("_Info"), glm::vec4(0)) << "the shared material is untouched";
    mask->SetGuideMaterialInfo(5, 6, 7, 8);
    EXPECT_EQ(texture->material(), own) << "cloned once";
    EXPECT_EQ(own->GetVector("_Info"), glm::vec4(5, 6, 7, 8));

    auto target = Make("target");
    // Setting the target also moves the mask's own object to the expected layer, which is why
    // `object` is checked and not `target`.
    mask->SetGuideTargetInfo(target);
    EXPECT_EQ(mask->GuideTarget(), target.get());
    EXPECT_EQ(object->Layer(), kSivrel);
}

// The first value is read before any frame is pumped, so StartSliderFade itself must apply it. The
// later checks rely on ten frames covering the 0.1 second duration, after which the value is the
// end value and the span has stopped.
TEST_F(WidgetsTest, SliderTweenStartsAtOnceAndReachesItsEnd) {
    auto object = Make("slider");
    object->AddComponent<uikit::UIProgressBar>();
    auto tween = object->AddComponent<CustomSliderValueTween>();
    tween->duration = 0.1f;
    tween->StartSliderFade(0.2f, 0.8f, {}, {});
    EXPECT_FLOAT_EQ(object->GetComponent<uikit::UIProgressBar>()->Value(), 0.2f);
    d.PumpFrames(10);
    EXPECT_FLOAT_EQ(object->GetComponent<uikit::UIProgressBar>()->Value(), 0.8f);
    EXPECT_FALSE(tween->Span().running);

    // Without a bar the sprite's fill amount moves.
    auto fill = Make("fill");
    auto sprite = fill->AddComponent<uikit::UISprite>();
    fill->AddComponent<CustomSliderValueTween>()->StartSliderFade(0.3f, 0.6f, {}, {});
    EXPECT_FLOAT_EQ(sprite->FillAmount(), 0.3f);
}

// The object starts inactive so that the ActiveSelf check proves StartAnim switched it on.
TEST_F(WidgetsTest, FlyToTargetMovesFromStartToTargetOverItsDuration) {
    auto object = Make("flyer");
    object->SetActive(false);
    auto fly = object->AddComponent<CustomFlayToTarget>();
    fly->duration = 0.2f;
    fly->StartAnim({0, 0, 0}, {10, 0, 0}, true, false, {}, {});
    EXPECT_TRUE(object->ActiveSelf());
    EXPECT_EQ(object->transform().Position(), glm::vec3(0));
    EXPECT_NEAR(fly->Span().end - fly->Span().start, 0.2, 1e-6);
    // Two frames must take less than the 0.2 second duration, so that x lies strictly between 0
    // and 10, while twelve in total must cover it. A change to the driver's frame time can break
    // either half.
    d.PumpFrames(2);
    const float mid = object->transform().Position().x;
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, 10.0f);
    d.PumpFrames(10);
    EXPECT_NEAR(object->transform().Position().x, 10.0f, 1e-4);
}

// No frame is pumped after StartFade, so the checks see exactly the state it leaves: the panel
// shown, and the big picture with the small one's position and size.
TEST_F(WidgetsTest, FadeToCentrePlacesThePictureShowsThePanelAndAnswersTheEnd) {
    auto panelObject = Make("panel");
    panelObject->SetActive(false);
    auto panel = panelObject->AddComponent<uikit::UIPanel>();
    auto big = Make("big", panelObject.get());
    big->AddComponent<uikit::UITexture>();
    auto small = Make("small");
    small->transform().SetPosition({3, 4, 0});
    small->AddComponent<uikit::UITexture>()->SetDimensions(120, 80);
    auto fade = Make("fade")->AddComponent<CustomFadeScaleAndPosToCenter>();
    fade->enlargeDuration = 0.5f;
    // The returned end time is on the realtime clock, so the start is read from the same clock
    // just before the call. It comes back as a float, hence the tolerance.
    const double now = d.Host().Time().realtimeSinceStartup;
    const float end = fade->StartFade(panel, big, small, true, {}, {});
    EXPECT_NEAR(end, now + 0.5, 1e-4);
    EXPECT_TRUE(panelObject->ActiveSelf());
    EXPECT_EQ(fade->Panel(), panel.get());
    EXPECT_EQ(big->transform().Position(), glm::vec3(3, 4, 0));
    EXPECT_EQ(big->GetComponent<uikit::UITexture>()->Width(), 120);
    EXPECT_EQ(big->GetComponent<uikit::UITexture>()->Height(), 80);
}

// Both layouts do their work in a later frame, so positions are checked after pumping.
TEST_F(WidgetsTest, LayoutsPlaceOnlyActiveChildren) {
    auto box = Make("box")->AddComponent<SearchBox>();
    for (int i = 0; i < 3; ++i)
        Make("row" + std::to_string(i), box->Object())
            ->AddComponent<uikit::UITexture>()
            ->SetDimensions(50, 40);
    // With the middle row hidden, the third row moves up into its place: it lands at -40, one row
    // height down, and not at -80.
    box->Object()->transform().GetChild(1)->SetActive(false);
    box->StartRoutine(box->CoroutineReposition());
    EXPECT_EQ(d.Host().Records().Count("widgets", "SearchBox.Reposition"), 0u) << "deferred a frame";
    d.PumpFrames(2);
    EXPECT_EQ(box->Object()->transform().GetChild(0)->transform().localPosition, glm::vec3(0, 0, 0));
    EXPECT_EQ(box->Object()->transform().GetChild(2)->transform().localPosition, glm::vec3(0, -40, 0));

    auto listObject = Make("list");
    listObject->AddComponent<uikit::UITexture>()->SetDimensions(100, 10);
    auto list = listObject->AddComponent<UnequalWidthList>();
    // The list is 100 wide. The first two cells take 60 + 30 = 90, and adding 50 would make 140,
    // so the third cell starts a new line one cell height (20) lower.
    const int widths[] = {60, 30, 50};
    for (int w : widths)
        Make("cell", listObject.get())->AddComponent<uikit::UITexture>()->SetDimensions(w, 20);
    // Reposition only marks the layout as pending; the next frame places the cells.
    list->Reposition();
    EXPECT_TRUE(list->RepositionPending());
    d.PumpFrames(1);
    const auto& cells = listObject->transform().Children();
    EXPECT_EQ(cells[0]->transform().localPosition, glm::vec3(0, 0, 0));
    EXPECT_EQ(cells[1]->transform().localPosition, glm::vec3(60, 0, 0));
    EXPECT_EQ(cells[2]->transform().localPosition, glm::vec3(0, -20, 0)) << "wraps past the list's width";
}

}  // namespace
