/*
 * Shifts a row of items through fixed slots and holds back input meanwhile. Moves act on m_items,
 * which CenterOn replaces and Reposition extends; AddChild places an item without listing it, so
 * one of those two must follow before the item takes part in a move. Each move checks its slots,
 * blocks input, then moves the items, and a timed routine or OnDisable lifts the block.
 */
#include "story/StoryBookListView.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/uikit/UikitFields.h"
#include "story/StoryBookListItem.h"
#include "ui/UIHelper.h"

namespace Lumara {

namespace {

// Ids come from templates and grow with every wrap: they wrap round rather
// than overflow.
int32_t WrappingAdd(int32_t a, int64_t b) {
    // Unsigned arithmetic is modulo 2^32, so a negative b works too: 10 plus -3 gives 7, and the
    // largest int32_t plus 1 gives the smallest.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

void StoryBookListView::OnCreate() {
    // MinID is widened before it is negated, since the smallest int32_t has no positive
    // counterpart in 32 bits.
    m_idRange = WrappingAdd(MaxID, -static_cast<int64_t>(MinID));
}

glm::vec3 StoryBookListView::SlotPosition(int32_t slot) const {
    if (slot < 0 || static_cast<size_t>(slot) >= Positions.size())
        throw std::out_of_range("The story book '" + Name() + "' has no slot " + std::to_string(slot) + " (" +
                                std::to_string(Positions.size()) + " slots).");
    auto* position = Positions[static_cast<size_t>(slot)].Get();
    // A slot number within range can still refer to a transform that no longer resolves, hence the
    // separate error type.
    if (!position)
        throw std::runtime_error("The story book '" + Name() + "' lost slot " + std::to_string(slot) + ".");
    return position->localPosition;
}

std::shared_ptr<StoryBookListItem> StoryBookListView::ItemAt(int32_t slot) const {
    // If several items share a slot, the first in list order is returned.
    for (const auto& item : m_items)
        if (item->PosID == slot && !item->IsDestroyed()) return item;
    return nullptr;
}

std::vector<std::shared_ptr<StoryBookListItem>> StoryBookListView::ActiveItems() const {
    std::vector<std::shared_ptr<StoryBookListItem>> items;
    Object()->GetComponentsInChildren<StoryBookListItem>(items, false);
    return items;
}

void StoryBookListView::AddChild(const std::shared_ptr<StoryBookListItem>& child, int32_t posID,
                                 int32_t dataID) {
    if (!child || child->IsDestroyed()) throw std::invalid_argument("AddChild: no story book item.");
    // Called only for its exceptions: a bad slot must fail before the child is reparented.
    SlotPosition(posID);
    m_itemMap[posID] = child;
    child->transform().SetParent(Object(), false);
    // Must come before JumpTo, which asks the item's view for the slot position and throws when
    // there is none.
    child->AttachTo(std::static_pointer_cast<StoryBookListView>(shared_from_this()));
    child->JumpTo(posID);
    child->DataID = dataID;
}

void StoryBookListView::CenterOn(const std::shared_ptr<StoryBookListItem>& child) {
    if (!child) return;
    auto items = ActiveItems();
    const int64_t center = child->DataID;
    std::vector<int32_t> slots;
    for (const auto& item : items) {
        // The second modulo keeps the slot non-negative. With center 5, DataID 5 gets slot 1, 4
        // gets 2, 6 gets 0, and 7 gives -1, which becomes 3. The 64-bit center keeps the
        // subtraction from overflowing.
        const auto slot = static_cast<int32_t>(((center - item->DataID + 1) % 4 + 4) % 4);
        SlotPosition(slot);
        slots.push_back(slot);
    }
    // The list is replaced only after every slot has resolved, so a throw above leaves the old
    // list and positions in place.
    m_items = std::move(items);
    for (size_t i = 0; i < m_items.size(); ++i) m_items[i]->JumpTo(slots[i]);
}

void StoryBookListView::Reposition() {
    for (auto& item : ActiveItems()) m_items.push_back(std::move(item));
}

void StoryBookListView::Sort() {
    // Items with equal DataID keep their relative order; only the list changes, not the slots.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const auto& a, const auto& b) { return a->DataID < b->DataID; });
}

void StoryBookListView::MoveRight() {
    Move(1);
}

void StoryBookListView::MoveLeft() {
    Move(-1);
}

void StoryBookListView::Move(int step) {
    const auto count = static_cast<int32_t>(Positions.size());
    // With 4 slots, a step of 1 takes slot 3 to 0, and a step of -1 takes slot 0 to 3.
    const int32_t edge = step > 0 ? count - 1 : 0;
    const int32_t wrapped = step > 0 ? 0 : count - 1;
    // Every target is checked first, so a bad slot leaves the book as it was.
    for (const auto& item : m_items) SlotPosition(item->PosID == edge ? wrapped : item->PosID + step);
    BlockInput();
    for (const auto& item : m_items) {
        if (item->PosID == edge) {
            // A jump rather than a slide, so the wrapping item does not travel across the whole
            // row.
            item->JumpTo(wrapped);
            item->DataID = WrappingAdd(item->DataID, count);
        } else {
            item->MoveTo(item->PosID + step);
        }
    }
}

void StoryBookListView::BlockInput() {
    FrameWork::UIHelper::DisableResponse(Object());
    m_blocked = true;
    // An inactive book runs no routines: it would never take input again.
    if (!StartRoutine(UnblockLater(Duration), "StoryBookListView.EnableResponse")) UnblockInput();
}

host::Routine StoryBookListView::UnblockLater(float seconds) {
    // The wait length was copied when the routine was created, so changing Duration later does not
    // affect a block already running.
    co_await host::WaitSeconds{seconds};
    UnblockInput();
}

void StoryBookListView::UnblockInput() {
    // Clearing the flag lets a later OnDisable skip an unblock already done.
    m_blocked = false;
    FrameWork::UIHelper::EnableResponse(Object());
}

void StoryBookListView::OnDisable() {
    // Deactivation stops the routine that would take input again; a closed
    // book must not come back deaf.
    if (m_blocked) UnblockInput();
}

// The id range is not recomputed here; it keeps the value OnCreate derived from MinID and MaxID.
void StoryBookListView::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    ReadRefList(fields, "TestItems", context, TestItems);
    ReadRefField(fields, "Center", context, Center);
    uikit::ReadFloat(fields, "Duration", Duration);
    ReadRefList(fields, "Positions", context, Positions);
    ReadIntField(fields, "MinID", MinID);
    ReadIntField(fields, "MaxID", MaxID);
}

// Only the template fields are written; the item list, id range and input block are runtime state.
nlohmann::json StoryBookListView::WriteFields() const {
    return {{"TestItems", WriteRefList(*this, TestItems)},
            {"Center", WriteRef(*this, Center)},
            {"Duration", Duration},
            {"Positions", WriteRefList(*this, Positions)},
            {"MinID", MinID},
            {"MaxID", MaxID}};
}

}  // namespace Lumara
