// The toolbox's tween and animation starters, drag, guide-mask and cloth
// collider helpers, and its direct preference calls.
#include "character/LMSwayBone.h"
#include "framework/LMDebuger.h"
#include "platform/animation/SkeletalAnimation.h"
#include "platform/host/Host.h"
#include "platform/host/Preferences.h"
#include "platform/host/Transform.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UIPlayTween.h"
#include "platform/uikit/UITexture.h"
#include "platform/uikit/UITweenRotation.h"
#include "ui/UIHelper.h"
#include "widgets/CustomFadeScaleAndPosToCenter.h"
#include "widgets/CustomFlayToTarget.h"
#include "widgets/CustomRotTween.h"
#include "widgets/CustomSliderValueTween.h"
#include "widgets/GuideMask.h"
#include "widgets/LMDragDropItem.h"

namespace FrameWork {

namespace {

// A null or destroyed object and one that lacks the component both come back as null, so callers
// need a single test.
template <class C>
std::shared_ptr<C> ComponentOf(host::SceneObject* go) {
    return go && !go->IsDestroyed() ? go->GetComponent<C>() : nullptr;
}

// Turns a borrowed pointer into an owning handle. shared_from_this needs the object to be held by
// a shared_ptr already. Unlike ComponentOf, this tests only for null and not for a destroyed
// object.
host::ObjectPtr PtrOf(host::SceneObject* go) {
    return go ? go->shared_from_this() : nullptr;
}

// The mask may sit below the object the script passes, so the lookup goes through the children
// too.
std::shared_ptr<Lumara::GuideMask> GuideMaskOf(host::SceneObject* obj) {
    return obj && !obj->IsDestroyed() ? obj->GetComponentInChildren<Lumara::GuideMask>(true) : nullptr;
}

// The bones on `object` and below it, down through active children only.
void CollectSwayBones(host::SceneObject& object, std::vector<std::shared_ptr<LMPhysics::LMSwayBone>>& out) {
    // The active flag is tested on children only, so the starting object's own bones are collected
    // even when it is inactive.
    for (auto& bone : object.GetComponents<LMPhysics::LMSwayBone>()) out.push_back(bone);
    // An inactive child cuts off its whole branch: bones on an active grandchild below it are not
    // reached.
    for (const auto& child : object.transform().Children())
        if (child->ActiveSelf()) CollectSwayBones(*child, out);
}

// Asked of the current host on each call and not kept, so no reference here can outlast a change
// of host.
host::Preferences& Prefs() {
    return host::Host::Current().Prefs();
}

}  // namespace

void UIHelper::PlayTween(host::SceneObject* go, bool bForward) {
    if (auto tween = ComponentOf<uikit::UIPlayTween>(go)) tween->Play(bForward);
}

// Restarts the skeleton with the named animation and, if luafun is a function, calls it on the
// state's complete event. Without the component nothing happens and the script is not told.
void UIHelper::PlaySkeletalAnimation(host::SceneObject* go, const std::string& animName, bool animLoop,
                                     const luab::Ref& luafun) {
    auto skeletal = ComponentOf<host::SkeletalAnimation>(go);
    if (!skeletal) return;
    // Initialization comes first, so the loop flag, the name and the handler below are applied to
    // the freshly set up component.
    skeletal->Initialize(true);
    // Set before the name, so the flag already has its new value when SetAnimationName runs.
    skeletal->loop = animLoop;
    skeletal->SetAnimationName(animName);
    // The state may be absent, hence the second test. The lambda copies the Lua reference, because
    // the event fires after this call has returned and its argument is gone.
    if (luafun.IsFunction() && skeletal->State())
        skeletal->State()->complete.Add([luafun](host::TrackEntry&) { luafun.Call(); });
}

// Switches the tween only by its enabled flag; putting the rotation back to the start is left to
// ResetTweenRotAnim.
void UIHelper::ChgTweenRotAnimState(host::SceneObject* go, bool play) {
    if (auto tween = ComponentOf<uikit::UITweenRotation>(go)) tween->SetEnabled(play);
}

void UIHelper::ChgCustomRotAnimState(host::SceneObject* go, bool play) {
    if (auto tween = ComponentOf<Lumara::CustomRotTween>(go)) tween->SetEnabled(play);
}

// Copies from go to goB. Both need the tween; if either lacks it, goB keeps its rotation and its
// value.
void UIHelper::SyncTweenRotAnim(host::SceneObject* go, host::SceneObject* goB) {
    auto from = ComponentOf<uikit::UITweenRotation>(go);
    auto to = ComponentOf<uikit::UITweenRotation>(goB);
    if (!from || !to) return;
    goB->transform().SetRotation(go->transform().Rotation());
    to->SetValue(from->Value());
}

// Only goB's tween is required. If go has none, SyncProgress is handed null as its source.
void UIHelper::SyncCustomTweenRotAnim(host::SceneObject* go, host::SceneObject* goB) {
    if (auto to = ComponentOf<Lumara::CustomRotTween>(goB))
        to->SyncProgress(ComponentOf<Lumara::CustomRotTween>(go));
}

void UIHelper::ResetTweenRotAnim(host::SceneObject* go) {
    auto tween = ComponentOf<uikit::UITweenRotation>(go);
    if (!tween) return;
    // glm's quaternion constructor takes w first, so 1, 0, 0, 0 is the identity: no rotation
    // relative to the parent.
    go->transform().localRotation = glm::quat(1, 0, 0, 0);
    // The rewind runs last, so any rotation it applies is the one that stays.
    tween->ResetToBeginning();
}

void UIHelper::ResetCustomTweenRotAnim(host::SceneObject* go) {
    auto tween = ComponentOf<Lumara::CustomRotTween>(go);
    if (!tween) return;
    go->transform().localRotation = glm::quat(1, 0, 0, 0);
    tween->ResetToBeginning();
}

// Returns what StartFade answers, or 0 whenever no fade is started, so a script can read 0 as
// nothing to wait for.
float UIHelper::PlayCustomFadeAndScalAnim(host::SceneObject* refPanel, host::SceneObject* refGo,
                                          host::SceneObject* go, bool enlager, const luab::Ref& luaCallback,
                                          const luab::Ref& luaCaller) {
    // go is needed only for enlarging, where it supplies the picture; when shrinking it may be
    // null.
    if (enlager && (!go || go->IsDestroyed())) {
        LMDebuger::LogError("PlayCustomFadeAndScalAnim: the object to enlarge is empty");
        return 0;
    }
    // An explicit refGo wins. Otherwise the panel's child named AnimTexture plays the part, so
    // that name is a contract with the panel's layout.
    if (!refGo && refPanel && !refPanel->IsDestroyed()) refGo = refPanel->FindChild("AnimTexture");
    if (!refGo || refGo->IsDestroyed()) return 0;
    // The picture is swapped before the fade starts. If either object has no UITexture the swap is
    // skipped and the fade still runs.
    if (enlager)
        if (auto target = refGo->GetComponent<uikit::UITexture>())
            if (auto source = go->GetComponent<uikit::UITexture>())
                target->SetMainTexture(source->mainTexture());
    auto fade = refGo->GetComponent<Lumara::CustomFadeScaleAndPosToCenter>();
    if (!fade) return 0;
    return fade->StartFade(ComponentOf<uikit::UIPanel>(refPanel), PtrOf(refGo), PtrOf(go), enlager,
                           luaCallback, luaCaller);
}

void UIHelper::PlaySliderAnim(host::SceneObject* tarGo, float startValue, float endValue,
                              const luab::Ref& luaCallback, const luab::Ref& luaCaller) {
    if (auto slider = ComponentOf<Lumara::CustomSliderValueTween>(tarGo))
        slider->StartSliderFade(startValue, endValue, luaCallback, luaCaller);
}

// Starts at refPos, as given by the script, and ends at the position read from tarGo here. The
// component that flies is looked up on tarGo itself; refGo only lends its name to the error text
// and may be null.
void UIHelper::PlayFlyToTargetAnim(host::SceneObject* refGo, const glm::vec3& refPos,
                                   host::SceneObject* tarGo, bool endShow, bool endReturn,
                                   const luab::Ref& luaCallback, const luab::Ref& luaCaller) {
    if (!tarGo || tarGo->IsDestroyed()) {
        LMDebuger::LogError("PlayFlyToTargetAnim: the target object from Lua is empty");
        return;
    }
    auto fly = tarGo->GetComponent<Lumara::CustomFlayToTarget>();
    if (!fly) {
        LMDebuger::LogError("PlayFlyToTargetAnim: no CustomFlayToTarget component on object: " +
                            (refGo ? refGo->Name() : std::string()));
        return;
    }
    fly->StartAnim(refPos, tarGo->transform().Position(), endShow, endReturn, luaCallback, luaCaller);
}

void UIHelper::SetDragDropItem(host::SceneObject* go, const host::ObjectPtr& ins,
                               const luab::Ref& ClickCallback, const luab::Ref& luaCaller) {
    if (auto item = ComponentOf<Lumara::LMDragDropItem>(go)) item->Init(ins, ClickCallback, luaCaller);
}

// Undoes SetDragDropItem. The item is looked up again and not remembered, so it must be called
// with the same object.
void UIHelper::DestroyDragDropItem(host::SceneObject* go) {
    if (auto item = ComponentOf<Lumara::LMDragDropItem>(go)) item->Dispose();
}

void UIHelper::SetGuideTargetInfo(host::SceneObject* obj, const host::ObjectPtr& target) {
    if (auto mask = GuideMaskOf(obj)) mask->SetGuideTargetInfo(target);
}

// The number is stored in the mask unchanged; no range is checked on the way.
void UIHelper::SetGuideTargetMode(host::SceneObject* obj, int mode) {
    if (auto mask = GuideMaskOf(obj)) mask->mRespMode = mode;
}

void UIHelper::SetGuideMaterialInfo(host::SceneObject* obj, const glm::vec2& center, const glm::vec2& area) {
    if (auto mask = GuideMaskOf(obj)) mask->SetGuideMaterialInfo(center.x, center.y, area.x, area.y);
}

// Makes each sway bone below parent gather its colliders again, with parent's object as the place
// to search.
void UIHelper::RefreshCollideInfos(host::Transform* parent) {
    if (!parent || !parent->Owner() || parent->Owner()->IsDestroyed()) return;
    std::vector<std::shared_ptr<LMPhysics::LMSwayBone>> bones;
    CollectSwayBones(*parent->Owner(), bones);
    // Runs only after the walk is finished, so the bones' work cannot disturb the traversal of the
    // children.
    for (auto& bone : bones) bone->GetColliders(parent->Owner());
}

std::string UIHelper::PlayerPrefsGetString(const std::string& key, const std::string& defaulfvalue) {
    return Prefs().GetString(key, defaulfvalue);
}

// Does not call Save itself; a script that wants the value written out follows up with
// PlayerPrefsSave.
void UIHelper::PlayerPrefsSetString(const std::string& key, const std::string& value) {
    Prefs().SetString(key, value);
}

int UIHelper::PlayerPrefsGetInt(const std::string& key, int defaultvalue) {
    return Prefs().GetInt(key, defaultvalue);
}

void UIHelper::PlayerPrefsSetInt(const std::string& key, int value) {
    Prefs().SetInt(key, value);
}

// Like the setters, this leaves the call to Save to the script.
void UIHelper::PlayerPrefsDeleteKey(const std::string& key) {
    Prefs().DeleteKey(key);
}

void UIHelper::PlayerPrefsSave() {
    Prefs().Save();
}

}  // namespace FrameWork
