/*
 * Places, sizes and scrolls UI widgets on behalf of scripts. The calls keep no state of their own:
 * each one checks its arguments with the small helpers at the top, mostly giving up quietly when
 * something is null, destroyed or lacks the component. Measurements come from widget bounds taken
 * relative to a chosen transform, so each result belongs to that transform's space. Results are
 * written straight to a local position or size, or handed to a tween, spring or scroll view. The
 * centring callbacks are the exception in timing, since they are stored in the component's events
 * and run later.
 */
#include <cmath>

#include "framework/LMDebuger.h"
#include "platform/host/Transform.h"
#include "platform/uikit/UICenterOnChild.h"
#include "platform/uikit/UIEnvelope.h"
#include "platform/uikit/UIGrid.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UIRoot.h"
#include "platform/uikit/UIScrollBar.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISpringPanel.h"
#include "platform/uikit/UITable.h"
#include "platform/uikit/UITweenPosition.h"
#include "platform/uikit/UIWidget.h"
#include "ui/UIHelper.h"
#include "widgets/SearchBox.h"
#include "widgets/UnequalWidthList.h"

namespace FrameWork {

namespace {

// Destroyed is a separate state from null: the C++ object can still exist after its scene life has
// ended, so both are tested.
bool Live(const host::Component* c) {
    return c && !c->IsDestroyed();
}

host::SceneObject* LiveObject(host::SceneObject* go) {
    return go && !go->IsDestroyed() ? go : nullptr;
}
// A transform counts as live when its owner does; one without an owner counts as dead.
host::SceneObject* LiveObject(host::Transform* t) {
    return t ? LiveObject(t->Owner()) : nullptr;
}

template <class T>
std::shared_ptr<T> ComponentOf(host::SceneObject* go) {
    return LiveObject(go) ? go->GetComponent<T>() : nullptr;
}

// The widgets' box under `t`, in its own space.
host::Bounds OwnBounds(host::Transform& t) {
    // Passing t as both the reference space and the root keeps t's own position out of the result.
    return uikit::UIWidget::CalculateRelativeWidgetBounds(t, t);
}

// The flag is raised first, so it is already set when the direct call does the layout.
void RepositionLayout(uikit::UILayoutBase& layout) {
    layout.repositionNow = true;
    layout.Reposition();
}

}  // namespace

void UIHelper::SetUITranScale(host::SceneObject* go, float scale) {
    if (LiveObject(go)) go->transform().localScale = glm::vec3(scale);
}

void UIHelper::SetUISiblingIndex(host::SceneObject* go, int index) {
    if (LiveObject(go)) go->transform().SetSiblingIndex(index);
}

// The first component found wins, in the order search box, grid, table, unequal-width list. An
// object with both a search box and a grid is therefore handled by the search box alone.
void UIHelper::Reposition(host::Transform* target) {
    host::SceneObject* go = LiveObject(target);
    if (!go) return;
    // This branch starts a routine, so the layout may not be finished when the call returns,
    // unlike the direct calls below.
    if (auto search = go->GetComponent<Lumara::SearchBox>())
        search->StartRoutine(search->CoroutineReposition(), "CoroutineReposition");
    else if (auto grid = go->GetComponent<uikit::UIGrid>())
        RepositionLayout(*grid);
    else if (auto table = go->GetComponent<uikit::UITable>())
        RepositionLayout(*table);
    else if (auto list = go->GetComponent<Lumara::UnequalWidthList>())
        list->Reposition();
}

void UIHelper::RefreshEnvelopContent(host::SceneObject* go) {
    if (auto envelope = ComponentOf<uikit::UIEnvelope>(go)) envelope->Execute();
}

void UIHelper::UpdateEnvelop(host::SceneObject* go) {
    RefreshEnvelopContent(go);
}

void UIHelper::AdjustWidgetToTargetBound(uikit::UIWidget* wid, host::Transform* targetTrans) {
    if (!Live(wid) || !LiveObject(targetTrans)) return;
    const glm::vec3 size = OwnBounds(*targetTrans).Size();
    // The casts cut the fraction off: bounds of 120.9 by 40.5 give 120 by 40.
    wid->SetDimensions(static_cast<int>(size.x), static_cast<int>(size.y));
}

void UIHelper::AdjustWidgetToTargetBoundHeight(uikit::UIWidget* wid, host::Transform* targetTrans,
                                               int offset) {
    if (!Live(wid) || !LiveObject(targetTrans)) return;
    // The fraction is dropped before the offset is added: a height of 40.9 with offset 10 gives
    // 50. A negative offset shrinks the widget.
    wid->SetHeight(static_cast<int>(OwnBounds(*targetTrans).Size().y) + offset);
}

// Moves the widget to the target's height and keeps it inside the view; x and z stay as they were.
void UIHelper::SetWidPosToTargetY(uikit::UIWidget* widTrans, host::Transform* target) {
    if (!Live(widTrans) || !LiveObject(target)) return;
    host::Transform& own = widTrans->transform();
    const glm::vec3 world = target->Position();
    // localPosition is relative to the parent, so the world point is brought into the parent's
    // space first. Without a parent the two are the same.
    float y = own.Parent() ? own.Parent()->transform().InverseTransformPoint(world).y : world.y;
    const float half = OwnBounds(own).Size().y * 0.5f;
    const uikit::UIRoot* root = uikit::UIRoot::Root();
    // Half the view height, or half the screen height when there is no root. The limits are plus
    // and minus this value, so the parent's origin is taken to be the middle of the view. For a
    // view 1000 high, top is 500; a widget 200 high at y 450 would reach 550, so it moves to 500 -
    // 100 - 10 = 390.
    const float top = (root ? root->ViewSize().y : static_cast<float>(uikit::UIRoot::ScreenSize().y)) * 0.5f;
    // Ten units of margin keep the widget off the very edge.
    if (y + half > top)
        y = top - half - 10;
    else if (y - half < -top)
        y = -top + half + 10;
    own.localPosition.y = y;
}

// Centres icon and label as one group around x = 0. With widths 40 and 100 and a distance of 10
// the total is 150: the icon goes to -55 and spans -75 to -35, the label goes to 25 and spans -25
// to 75. Integer division drops a half when a difference is odd.
void UIHelper::PutLabelMiddle(int distanceBetween, uikit::UIWidget* icon, uikit::UIWidget* label) {
    if (!Live(icon) || !Live(label)) return;
    const int iconWidth = icon->Width();
    const int labelWidth = label->Width();
    const int total = distanceBetween + iconWidth + labelWidth;
    // The x values below are centre points, so both pivots must be Center or the group would sit
    // off to one side.
    icon->SetPivot(uikit::Pivot::Center);
    label->SetPivot(uikit::Pivot::Center);
    glm::vec3& iconAt = icon->transform().localPosition;
    glm::vec3& labelAt = label->transform().localPosition;
    iconAt = glm::vec3(static_cast<float>((iconWidth - total) / 2), iconAt.y, 0);
    labelAt = glm::vec3(static_cast<float>((total - labelWidth) / 2), labelAt.y, 0);
}

// The offset from the widget's pivot to its centre. For a 100 by 40 widget with pivot (0, 1) it is
// (50, -20, 0). Pivot values other than exactly 0 or 1 give 0 on that axis.
glm::vec3 UIHelper::GetAnchorOffset(host::SceneObject* obj) {
    auto widget = ComponentOf<uikit::UIWidget>(obj);
    if (!widget) return glm::vec3(0);
    const glm::vec2 pivot = widget->PivotOffset();
    auto half = [](float offset, int size) {
        if (offset == 0) return size * 0.5f;
        if (offset == 1) return -size * 0.5f;
        return 0.0f;
    };
    return glm::vec3(half(pivot.x, widget->Width()), half(pivot.y, widget->Height()), 0);
}

// Returns the local position worked out for targetToMove, which with spring is where the tween is
// heading and not where the object is now. Zero is returned when an object, the parent or the
// panel is missing.
glm::vec3 UIHelper::CenterOn(host::Transform* centerObject, float offset, host::Transform* targetToMove,
                             bool spring) {
    host::SceneObject* moved = LiveObject(targetToMove);
    if (!LiveObject(centerObject) || !moved || !targetToMove->Parent()) return glm::vec3(0);
    // The search starts at the parent, so a panel on the moved object itself is not where it
    // begins.
    uikit::UIPanel* panel = uikit::UIPanel::Find(targetToMove->Parent()->transform());
    if (!panel) return glm::vec3(0);
    host::Transform& panelAt = panel->transform();
    const float px = panelAt.InverseTransformPoint(centerObject->Position()).x;
    const float py = panelAt.localPosition.y;
    const float pz = panelAt.localPosition.z;
    const glm::vec3 t = targetToMove->localPosition;
    // Only x follows centerObject; y and z subtract the panel's own local position. With t.x =
    // -200, px = 150 and offset = 10, the new x is -360.
    const glm::vec3 result(t.x - (px + offset), t.y - py, t.z - pz);
    if (spring) {
        if (auto tween = moved->GetComponent<uikit::UITweenPosition>()) {
            // Starting from the current value avoids a jump, and both ends must be set before the
            // tween is rewound and played.
            tween->from = tween->Value();
            tween->to = result;
            tween->ResetToBeginning();
            tween->PlayForward();
        } else {
            LMDebuger::LogError("tween component is null");
        }
    } else {
        targetToMove->localPosition = result;
    }
    // The clip offset runs opposite to the content: moving to x = -360 sets it to 360.
    if (auto view = moved->GetComponent<uikit::UIScrollView>())
        if (uikit::UIPanel* clip = view->Panel()) clip->SetClipOffset(glm::vec2(-result.x, py));
    return result;
}

void UIHelper::CenterOnChild(host::SceneObject* go) {
    if (auto centre = ComponentOf<uikit::UICenterOnChild>(go)) centre->Recenter();
}

void UIHelper::CenterOnScrollView(uikit::UIScrollView* scv, host::Transform*) {
    if (Live(scv)) scv->RestrictWithinBounds(true);
}

void UIHelper::ResetSpringPanel(host::SceneObject* go, int distance) {
    auto view = ComponentOf<uikit::UIScrollView>(go);
    if (!view) return;
    // Shifted first, so that the bounds read below already include the move.
    view->MoveRelative(glm::vec3(0, static_cast<float>(distance), 0));
    auto spring = go->GetComponent<uikit::UISpringPanel>();
    // A spring is built only the first time. One that already exists keeps its target and is
    // merely enabled again.
    if (!spring) {
        uikit::UIPanel* panel = view->Panel();
        if (!panel) return;
        const host::Bounds& bounds = view->Bounds();
        glm::vec3 target = panel->CalculateConstrainOffset(glm::vec2(bounds.Min()), glm::vec2(bounds.Max()));
        // The constrain offset is a shift; adding the local position makes it the absolute target
        // the spring needs.
        target += go->transform().localPosition;
        // The default rounding mode rounds halves to even.
        target.x = std::nearbyint(target.x);
        // For example, 2.5 becomes 2 and 3.5 becomes 4.
        target.y = std::nearbyint(target.y);
        spring = uikit::UISpringPanel::Begin(*go, target, 8);
    }
    spring->SetEnabled(true);
}

void UIHelper::SetUIScrollViewRect(uikit::UIScrollView* scv, float x, float y, float width, float height) {
    if (!Live(scv)) return;
    if (uikit::UIPanel* panel = scv->Panel()) panel->SetBaseClipRegion(glm::vec4(x, y, width, height));
}

bool UIHelper::IsWidgetAllInScrollView(host::SceneObject* go, uikit::UIScrollView* scv) {
    if (!LiveObject(go) || !Live(scv)) return false;
    uikit::UIPanel* panel = scv->Panel();
    if (!panel) return false;
    // Measured in the scroll view's space, so that the corners can be compared with its half size
    // directly.
    const host::Bounds b = uikit::UIWidget::CalculateRelativeWidgetBounds(scv->transform(), go->transform());
    const glm::vec2 size = panel->GetViewSize();
    // For a 400 by 300 view the limits are 200 and 150, and a corner exactly on the edge counts as
    // inside. Half the depth is 0, so a widget box off the view's plane fails.
    const glm::vec3 half(size.x * 0.5f, size.y * 0.5f, 0);
    auto inside = [&half](const glm::vec3& p) {
        return std::abs(p.x) <= half.x && std::abs(p.y) <= half.y && std::abs(p.z) <= half.z;
    };
    // Testing the two extreme corners is enough, since the rest of the box lies between them.
    return inside(b.Min()) && inside(b.Max());
}

// Each successful call adds another handler; earlier ones are not replaced.
void UIHelper::BindOnCenterCallback(host::SceneObject* go, std::function<void(host::SceneObject*)> callback) {
    if (auto centre = ComponentOf<uikit::UICenterOnChild>(go); centre && callback)
        centre->onCenter.Add(std::move(callback));
}

void UIHelper::BindOnFinishedCallback(host::SceneObject* go,
                                      std::function<void(host::SceneObject*)> callback) {
    auto centre = ComponentOf<uikit::UICenterOnChild>(go);
    if (!centre || !callback) return;
    // The handler is stored inside the component it refers to. A shared pointer there would form a
    // cycle and keep the component alive for good.
    std::weak_ptr<uikit::UICenterOnChild> weak = centre;
    centre->onFinished.Add([weak, callback = std::move(callback)] {
        // The event carries no argument, so the centred object is asked for when it fires,
        // provided the component still exists.
        if (auto live = weak.lock()) callback(live->CenteredObject());
    });
}

void UIHelper::PlayScorllViewAnim(uikit::UIScrollBar* scrollView, float percent) {
    if (Live(scrollView)) scrollView->SetValue(percent);
}

}  // namespace FrameWork
