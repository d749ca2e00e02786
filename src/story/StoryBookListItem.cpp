/*
 * Places and slides one carousel item. Slot numbers become local positions through the view the
 * item is attached to, so slot moves need OnCreate or AttachTo to have found one first. The
 * position tween does the sliding, while m_target keeps the last destination and PosID the last
 * slot taken.
 */
#include "story/StoryBookListItem.h"

#include <stdexcept>

#include "platform/animation/LegacyAnimation.h"
#include "platform/uikit/UITweenPosition.h"
#include "story/StoryBookListView.h"
#include "story/ViewRef.h"

namespace Lumara {

std::shared_ptr<uikit::UITweenPosition> StoryBookListItem::PositionTween() const {
    // A destroyed tween can still be held by another owner, so a successful lock alone does not
    // prove it usable.
    if (auto tween = m_tween.lock(); tween && !tween->IsDestroyed()) return tween;
    auto tween = GetComponent<uikit::UITweenPosition>();
    m_tween = tween;
    if (auto view = ListView(); tween && view) tween->SetDuration(view->Duration);
    return tween;
}

void StoryBookListItem::OnCreate() {
    m_animation = GetComponent<host::LegacyAnimation>();
    auto tween = PositionTween();
    // Gives MoveBack a base before any other move has set a target.
    m_target = tween ? tween->to : transform().localPosition;
    for (auto* above = transform().Parent(); above; above = above->transform().Parent())
        if (auto view = above->GetComponent<StoryBookListView>()) {
            AttachTo(view);
            break;
        }
}

void StoryBookListItem::AttachTo(const std::shared_ptr<StoryBookListView>& view) {
    m_view = view;
    // m_view is set first because a fresh lookup in PositionTween reads it; a cached tween skips
    // that step and gets its Duration here.
    if (auto tween = PositionTween(); tween && view) tween->SetDuration(view->Duration);
}

glm::vec3 StoryBookListItem::SlotPosition(int32_t slot) const {
    auto view = ListView();
    if (!view) throw std::logic_error("The story book item '" + Name() + "' is not in a story book view.");
    return view->SlotPosition(slot);
}

void StoryBookListItem::MoveTo(const glm::vec3& target) {
    m_target = target;
    auto tween = PositionTween();
    if (!tween) {
        transform().localPosition = target;
        return;
    }
    tween->from = tween->Value();
    tween->to = target;
    tween->ResetToBeginning();
    tween->PlayForward();
}

void StoryBookListItem::MoveTo(int32_t slot) {
    const glm::vec3 target = SlotPosition(slot);
    MoveTo(target);
    // PosID still holds the old slot here and while the callbacks run. Going 0 to 1 fades in and 1
    // to 2 fades out, but 3 to 1 calls neither.
    if (slot == 1 && (PosID == 0 || PosID == 2)) {
        if (OnFadeIn) OnFadeIn();
    } else if (slot != 1 && PosID == 1) {
        if (OnFadeOut) OnFadeOut();
    }
    PosID = slot;
}

void StoryBookListItem::MoveBack(const glm::vec3& distance) {
    // Counts from the destination, not the current position: from target x 300, two calls with 100
    // end at 100 even if the first slide is unfinished.
    MoveTo(m_target - distance);
}

void StoryBookListItem::JumpTo(int32_t slot) {
    const glm::vec3 target = SlotPosition(slot);
    // A slide still under way would carry the item off its new slot.
    if (auto tween = PositionTween()) {
        tween->SetEnabled(false);
        tween->from = tween->to = target;
    }
    transform().localPosition = target;
    m_target = target;
    PosID = slot;
}

// Sets the numbers only; the item is not moved to the slot read.
void StoryBookListItem::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    ReadIntField(fields, "PosID", PosID);
    ReadIntField(fields, "DataID", DataID);
}

nlohmann::json StoryBookListItem::WriteFields() const {
    return {{"PosID", PosID}, {"DataID", DataID}};
}

}  // namespace Lumara
