// The toolbox's tween, skeletal and fly starters, its event, drag, guide
// and hyperlink helpers and the cloth collider refresh, from scripts.
#include <gtest/gtest.h>

#include "UIHelperSceneFixture.h"
#include "character/LMSwayBone.h"
#include "character/SwayBoneCollider.h"
#include "platform/animation/SkeletalAnimation.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Shader.h"
#include "platform/host/Asset.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIEventDelegate.h"
#include "platform/uikit/UIEventListener.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UITexture.h"
#include "platform/uikit/UITweenRotation.h"
#include "widgets/CustomFadeScaleAndPosToCenter.h"
#include "widgets/CustomFlayToTarget.h"
#include "widgets/GuideMask.h"
#include "widgets/HyperlinkListener.h"

namespace uitest {
namespace {

using FrameWork::UIHelper;

// Drives the toolbox from short Lua snippets and checks what they did to real scene components. A
// test builds its objects with Make and hands them to RunWith, whose list arrives in the snippet
// as A, B, C and D in that order. Results come back as return values, component state, captured
// log text, or script globals read through Number, so a callback can fill a global table in one
// snippet and be checked in a later one. Where an animation must finish, frames are pumped between
// the start and the check.
class UIHelperStartersTest : public UIHelperSceneFixture {
protected:
    host::ObjectPtr Make(const std::string& name, host::SceneObject* parent = nullptr) {
        return driver.Host().CreateObject(name, parent);
    }
    // The text after "return" must be a single Lua expression; just the first result is read, as a
    // number.
    double Number(const std::string& expression) { return Run("return " + expression).at(0).AsNumber(); }
};

TEST_F(UIHelperStartersTest, FadeAndScaleStarter) {
    auto panel = Make("Panel");
    panel->AddComponent<uikit::UIPanel>();
    // The name is part of the setup: with B nil the starter looks for a child of the panel called
    // AnimTexture, so both the texture and the fade component sit on this object.
    auto animTexture = Make("AnimTexture", panel.get());
    auto shown = animTexture->AddComponent<uikit::UITexture>();
    auto fade = animTexture->AddComponent<Lumara::CustomFadeScaleAndPosToCenter>();
    auto source = Make("Source");
    auto picture = std::make_shared<host::Texture>(4, 4);
    source->AddComponent<uikit::UITexture>()->SetMainTexture(picture);

    const std::string call = "return UIHelper.PlayCustomFadeAndScalAnim(A, B, C, D, function() end, {})";
    // D is true, which asks for enlarging, but C, the object to enlarge from, is nil. The call
    // must answer 0, log the reason and leave the child's texture unset.
    auto result = RunWith(call, {V(panel), luab::Value(), luab::Value(), luab::Value(true)});
    EXPECT_EQ(result.at(0).AsNumber(), 0);
    EXPECT_NE(logged.str().find("PlayCustomFadeAndScalAnim: the object to enlarge is empty"),
              std::string::npos);
    EXPECT_FALSE(shown->mainTexture());

    result = RunWith(call, {V(panel), luab::Value(), V(source), luab::Value(true)});
    EXPECT_EQ(shown->mainTexture(), picture) << "the child AnimTexture stands in for refGo";
    // The answer is the moment the animation ends, not its length: with a clock at 2.0 and a
    // duration of 0.5 it would be 2.5. The tolerance covers the clock being read again after the
    // call.
    EXPECT_NEAR(result.at(0).AsNumber(), driver.Host().Time().realtimeSinceStartup + fade->enlargeDuration,
                0.05);
    EXPECT_EQ(fade->Panel(), panel->GetComponent<uikit::UIPanel>().get());

    // An object passed as B is used as it is, with no fallback to AnimTexture, so one without the
    // fade component gives 0.
    auto bare = Make("Bare");
    result = RunWith(call, {V(panel), V(bare), V(source), luab::Value(true)});
    EXPECT_EQ(result.at(0).AsNumber(), 0) << "no fade component";
    // With D false the starter takes the shrinking path, and without a panel or an object it also
    // answers 0.
    result = RunWith(call, {luab::Value(), luab::Value(), luab::Value(), luab::Value(false)});
    EXPECT_EQ(result.at(0).AsNumber(), 0) << "nothing to shrink";
}

TEST_F(UIHelperStartersTest, FlyStarterGoesToTheTargetsOwnPosition) {
    auto from = Make("FromGo");
    auto target = Make("Target");
    const std::string call = "UIHelper.PlayFlyToTargetAnim(A, Vector3(1, 2, 3), B, true, false, nil, nil)";
    RunWith(call, {V(from), luab::Value()});
    EXPECT_NE(logged.str().find("PlayFlyToTargetAnim: the target object from Lua is empty"),
              std::string::npos);
    RunWith(call, {V(from), V(target)});
    EXPECT_NE(logged.str().find("PlayFlyToTargetAnim: no CustomFlayToTarget component on object: FromGo"),
              std::string::npos)
        << logged.str();

    // The position is set before the start because the starter takes it as the destination, then
    // moves the object to refPos. The flight runs from (1, 2, 3) back to (5, 0, 0), a distance of
    // about 5.4.
    target->transform().SetPosition({5, 0, 0});
    // The component belongs on the object that flies, which is the target passed as B, not on
    // FromGo.
    auto fly = target->AddComponent<Lumara::CustomFlayToTarget>();
    RunWith(call, {V(from), V(target)});
    EXPECT_EQ(target->transform().Position(), glm::vec3(1, 2, 3)) << "starts at refPos";
    EXPECT_TRUE(fly->EndShow());
    // These frames have to cover the whole flight; stopping earlier would leave the object more
    // than 1e-3 from its destination.
    driver.PumpFrames(30);
    EXPECT_NEAR(glm::distance(target->transform().Position(), glm::vec3(5, 0, 0)), 0, 1e-3);
}

TEST_F(UIHelperStartersTest, SkeletalCompletionCallsTheScriptWithoutArguments) {
    auto actor = Make("Actor");
    auto skeletal = actor->AddComponent<host::SkeletalAnimation>();
    // Both names must exist in the data: idle is the starting animation and is played again at the
    // end, and wave is the one whose completion is awaited.
    skeletal->skeletonDataAsset =
        host::SkeletonData::Read("s.skel", R"({"animations": [{"name": "idle", "duration": 0.2},
                                                              {"name": "wave", "duration": 0.2}]})");
    skeletal->SetAnimationName("idle");
    // select('#', ...) counts trailing nils too, so a callback handed a single nil would record 1
    // instead of 0.
    RunWith(
        "Done = {} UIHelper.PlaySkeletalAnimation(A, 'wave', false,"
        " function(...) Done[#Done + 1] = select('#', ...) end)",
        {V(actor)});
    EXPECT_EQ(skeletal->AnimationName(), "wave");
    EXPECT_FALSE(skeletal->loop);
    // The frames have to outlast the 0.2 seconds of wave. It does not loop, so Done must hold
    // exactly one entry however long the pumping goes on.
    driver.PumpFrames(20);
    EXPECT_EQ(Number("#Done"), 1);
    EXPECT_EQ(Number("Done[1]"), 0) << "no arguments";
    // A nil callback is accepted, and a nil object is skipped without an error. The first call
    // still takes effect, which shows in the loop flag turning true.
    RunWith(
        "UIHelper.PlaySkeletalAnimation(A, 'idle', true, nil) UIHelper.PlaySkeletalAnimation(nil, 'x', true, "
        "nil)",
        {V(actor)});
    EXPECT_TRUE(skeletal->loop);
}

TEST_F(UIHelperStartersTest, RotationTweensSyncOnlyWithBothTweens) {
    auto a = Make("A");
    auto b = Make("B");
    auto tweenA = a->AddComponent<uikit::UITweenRotation>();
    // Transform and tween value are set to the same 30 degrees, so the source is consistent
    // whichever of the two the sync reads.
    a->transform().SetEulerAngles({0, 0, 30});
    tweenA->SetValue({0, 0, 30});
    RunWith("UIHelper.SyncTweenRotAnim(A, B)", {V(a), V(b)});
    EXPECT_NEAR(b->transform().EulerAngles().z, 0, 1e-3) << "B has no tween: nothing";

    auto tweenB = b->AddComponent<uikit::UITweenRotation>();
    RunWith("UIHelper.SyncTweenRotAnim(A, B)", {V(a), V(b)});
    // The sync must reach both sides of B: the rotation on its transform and the value stored in
    // its tween.
    EXPECT_NEAR(b->transform().EulerAngles().z, 30, 1e-3);
    EXPECT_NEAR(tweenB->Value().z, 30, 1e-3);

    RunWith("UIHelper.ChgTweenRotAnimState(A, false) UIHelper.ResetTweenRotAnim(B)", {V(a), V(b)});
    EXPECT_FALSE(tweenA->Enabled());
    // glm::quat takes w first, so this is the identity: the reset turns B from 30 degrees back to
    // no rotation.
    EXPECT_EQ(b->transform().localRotation, glm::quat(1, 0, 0, 0));
}

TEST_F(UIHelperStartersTest, DelegatesHyperlinksAndDrags) {
    uikit::UIEventDelegateList delegates;
    auto count = lua->DoString("Calls = 0 return function() Calls = Calls + 1 end").at(0).AsRef();
    UIHelper::BindEventDelegate(&delegates, count);
    // The same function reference is bound a second time and must not add a second entry, so one
    // Execute raises Calls to 1 rather than 2.
    UIHelper::BindEventDelegate(&delegates, count);
    delegates.Execute();
    EXPECT_EQ(Number("Calls"), 1) << "bound once";

    auto label = Make("Label");
    auto listener = label->AddComponent<Lumara::HyperlinkListener>();
    // Setting a callback replaces the previous one instead of adding to it, so a single click
    // leaves one entry, and it carries the prefix of the second function.
    RunWith(
        "Links = {} UIHelper.SetHyperlinkCallback(A, function(l) Links[#Links + 1] = 'first:' .. l end)"
        " UIHelper.SetHyperlinkCallback(A, function(l) Links[#Links + 1] = 'second:' .. l end)",
        {V(label)});
    // Stops the test when no callback was set, since the next step calls it.
    ASSERT_TRUE(listener->onClickHyperLink);
    listener->onClickHyperLink("https://x");
    EXPECT_EQ(Run("return #Links, Links[1]").at(1).AsString(), "second:https://x");
    EXPECT_EQ(Number("#Links"), 1);

    auto dragged = Make("Dragged");
    RunWith(
        "Drags = {} UIHelper.AddDragHandler(A, function(go, d) Drags[#Drags + 1] = go.name .. ':' .. d.x "
        "end)",
        {V(dragged)});
    // The drag is raised on the listener directly, without pointer input. The script gets the
    // object and the delta (3, 4) and joins the name with x, giving "Dragged:3".
    uikit::UIEventListener::Get(*dragged)->onDrag.Invoke(dragged.get(), glm::vec2(3, 4));
    EXPECT_EQ(Run("return Drags[1]").at(0).AsString(), "Dragged:3");
}

// Scripts reach a control's list through the control and bind to it; the
// button's and the tween's own lists are the ones that run.
TEST_F(UIHelperStartersTest, ScriptsBindToAControlsDelegateList) {
    auto button = Make("Button")->AddComponent<uikit::UIButton>();
    auto tween = Make("Tween")->AddComponent<uikit::UITweenRotation>();
    // Held and A.onClick are two separate reads of one list. Binding click through both must still
    // count as the same function on the same list, which is why one entry is expected.
    RunWith(
        "Clicks, Ends = 0, 0"
        " local click = function() Clicks = Clicks + 1 end"
        " Held = A.onClick"
        " UIHelper.BindEventDelegate(Held, click)"
        " UIHelper.BindEventDelegate(A.onClick, click)"
        " UIHelper.BindEventDelegate(B.onFinished, function() Ends = Ends + 1 end)"
        " UIHelper.BindEventDelegate(B.onFinished, nil)"
        " UIHelper.BindEventDelegate(nil, click)",
        {V(button), V(tween)});
    EXPECT_EQ(button->onClick.Size(), 1u);
    EXPECT_EQ(tween->onFinished.Size(), 1u) << "nil binds nothing";
    button->onClick.Execute();
    tween->onFinished.Execute();
    EXPECT_EQ(Number("Clicks"), 1) << "bound once, called once per event";
    EXPECT_EQ(Number("Ends"), 1);

    // A list the script still holds stays safe to bind to after its
    // object is destroyed, and lets the control go once dropped.
    const std::weak_ptr<uikit::UIButton> weak = button;
    driver.Host().DestroyImmediate(button->Object());
    // The test's own strong reference has to go, otherwise the weak pointer could not expire
    // whatever the script does.
    button.reset();
    Run("UIHelper.BindEventDelegate(Held, function() end)");
    // Two collections are run because Lua calls an object's finalizer in one cycle and may free
    // its memory only in a later one.
    Run("Held = nil collectgarbage() collectgarbage()");
    EXPECT_TRUE(weak.expired());
}

TEST_F(UIHelperStartersTest, GuideMaskAmongTheObjectsChildren) {
    auto obj = Make("Guide");
    auto maskObject = Make("Mask", obj.get());
    auto texture = maskObject->AddComponent<uikit::UITexture>();
    // The mask's values end up in this material, so the texture needs one before the helper is
    // called.
    texture->SetMaterial(
        std::make_shared<host::Material>(host::Shader::Find("Unlit/Transparent Colored"), "m"));
    auto mask = maskObject->AddComponent<Lumara::GuideMask>();
    auto target = Make("Target");
    // A is the parent, while the mask sits on its child. The two vectors are packed into one
    // shader value, (1, 2) and (3, 4) becoming (1, 2, 3, 4).
    RunWith(
        "UIHelper.SetGuideMaterialInfo(A, Vector2(1, 2), Vector2(3, 4)) UIHelper.SetGuideTargetMode(A, 3)"
        " UIHelper.SetGuideTargetInfo(A, B)",
        {V(obj), V(target)});
    EXPECT_EQ(texture->material()->GetVector("_Info"), glm::vec4(1, 2, 3, 4));
    EXPECT_EQ(mask->mRespMode, 3);
    EXPECT_EQ(mask->GuideTarget(), target.get());
    // Target carries no mask and nil is no object, so neither call may change the mode of 3 set
    // before.
    RunWith("UIHelper.SetGuideTargetMode(B, 5) UIHelper.SetGuideTargetMode(nil, 5)", {V(obj), V(target)});
    EXPECT_EQ(mask->mRespMode, 3);
}

TEST_F(UIHelperStartersTest, CollideRefreshReachesActiveDescendantsOnly) {
    auto parent = Make("Parent");
    // Two colliders share the name Body, and only this one lies below the parent. A search by name
    // across the whole scene would find 2 where 1 is expected.
    Make("Body", parent.get())->AddComponent<LMPhysics::SwayBoneCollider>();
    Make("Body")->AddComponent<LMPhysics::SwayBoneCollider>();  // not below the parent
    auto active = Make("Active", parent.get());
    auto deep = Make("Deep", active.get());
    auto inactive = Make("Inactive", parent.get());
    auto below = Make("Below", inactive.get());
    inactive->SetActive(false);
    struct Case {
        host::ObjectPtr object;
        size_t colliders;
    };
    // The object passed in is refreshed along with those below it. Below was not switched off
    // itself, but its parent was, so it is skipped too and stays at 0.
    const Case cases[] = {{parent, 1}, {active, 1}, {deep, 1}, {inactive, 0}, {below, 0}};
    std::vector<std::shared_ptr<LMPhysics::LMSwayBone>> bones;
    for (const auto& c : cases) {
        auto bone = c.object->AddComponent<LMPhysics::LMSwayBone>();
        bone->m_ColliderNames = {"Body"};
        // Bones are stored in the order of the cases, so one index pairs a bone with its expected
        // count.
        bones.push_back(bone);
    }
    RunWith("UIHelper.RefreshCollideInfos(A.transform) UIHelper.RefreshCollideInfos(nil)", {V(parent)});
    for (size_t i = 0; i < bones.size(); ++i)
        EXPECT_EQ(bones[i]->m_Colliders.size(), cases[i].colliders) << cases[i].object->Name();
}

TEST_F(UIHelperStartersTest, EmptyObjectsAndMissingComponentsDoNothing) {
    auto bare = Make("Bare");
    // The calls pair an object that lacks the wanted component, or nil, with otherwise plausible
    // arguments.
    const char* calls[] = {
        "UIHelper.PlayTween(A, true)",
        "UIHelper.PlayTween(nil, true)",
        "UIHelper.ChgCustomRotAnimState(A, true)",
        "UIHelper.SyncCustomTweenRotAnim(A, nil)",
        "UIHelper.ResetCustomTweenRotAnim(A)",
        "UIHelper.PlaySliderAnim(A, 0, 1, nil, nil)",
        "UIHelper.SetDragDropItem(A, nil, nil, nil)",
        "UIHelper.DestroyDragDropItem(nil)",
        "UIHelper.EnableGameobjectCollider(A, false)",
        "UIHelper.SetHyperlinkCallback(A, function() end)",
        "UIHelper.AddDragHandler(nil, function() end)",
        "UIHelper.SettingVirtualCamera(A, Vector3(1, 1, 1), Vector3(0, 0, 0), 5)",
        "UIHelper.SetRenderTexture(nil, nil)",
    };
    for (const char* call : calls) EXPECT_NO_THROW(RunWith(call, {V(bare)})) << call;
    // These helpers must stay silent, unlike the fade and fly starters, which log why they refuse.
    EXPECT_TRUE(logged.str().empty()) << logged.str();
    // No helper may add the component it misses. A fresh object counts 0 components here, so a
    // single addition would show.
    EXPECT_EQ(bare->Components().size(), 0u);
}

}  // namespace
}  // namespace uitest
