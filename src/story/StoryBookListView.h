#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/host/Component.h"
#include "story/ViewRef.h"

namespace Lumara {

class StoryBookListItem;

// The story book carousel: book items slide between fixed slots (slot 1 is
// the centre); while they slide the view's panel takes no input.
// Template fields: "TestItems", "Center", "Duration", "Positions" (object
// paths), "MinID", "MaxID".
class StoryBookListView : public host::Component {
public:
    std::vector<ViewRef<StoryBookListItem>> TestItems;
    TransformRef Center;
    float Duration = 0.5f;
    std::vector<TransformRef> Positions;
    int32_t MinID = 0;
    int32_t MaxID = 0;

    // The local position of a slot; std::out_of_range outside Positions.
    glm::vec3 SlotPosition(int32_t slot) const;
    size_t SlotCount() const { return Positions.size(); }

    // Puts child in the slot under the view; a slot outside Positions
    // throws std::out_of_range and changes nothing.
    void AddChild(const std::shared_ptr<StoryBookListItem>& child, int32_t posID, int32_t dataID);
    // The items below on active objects, each put at once in slot
    // (c - its DataID + 1) mod 4 for the child's DataID c.
    void CenterOn(const std::shared_ptr<StoryBookListItem>& child);
    // Appends the items below on active objects to the item list.
    void Reposition();
    void Sort();
    // Every item one slot up (right) or down (left); the one falling off
    // the end jumps to the other end showing DataID + the number of slots.
    // Any item whose slot is outside Positions throws std::out_of_range
    // before anything moves.
    void MoveRight();
    void MoveLeft();

    const std::vector<std::shared_ptr<StoryBookListItem>>& Items() const { return m_items; }
    std::shared_ptr<StoryBookListItem> ItemAt(int32_t slot) const;
    int32_t IdRange() const { return m_idRange; }
    bool InputBlocked() const { return m_blocked; }

    void OnCreate() override;
    void OnDisable() override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    std::vector<std::shared_ptr<StoryBookListItem>> ActiveItems() const;
    void Move(int step);
    void BlockInput();
    void UnblockInput();
    host::Routine UnblockLater(float seconds);

    int32_t m_idRange = 0;
    std::map<int32_t, std::weak_ptr<StoryBookListItem>> m_itemMap;
    std::vector<std::shared_ptr<StoryBookListItem>> m_items;
    bool m_blocked = false;
};

}  // namespace Lumara
