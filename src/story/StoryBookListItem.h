#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include <glm/glm.hpp>

#include "platform/host/Component.h"

namespace host {
class LegacyAnimation;
}
namespace uikit {
class UITweenPosition;
}

namespace Lumara {

class StoryBookListView;

// One book of the story book carousel: the slot it is in, the book it
// shows, and its slide between slots by its position tween.
// Template fields: "PosID", "DataID".
class StoryBookListItem : public host::Component {
public:
    int32_t PosID = 0;
    int32_t DataID = 0;
    std::function<void()> OnFadeIn;
    std::function<void()> OnFadeOut;

    // Slides from where the tween stands to `target`, restarted from the
    // beginning; without a tween the item is put there at once.
    void MoveTo(const glm::vec3& target);
    // Slides to the slot's local position and takes the slot; arriving in
    // the centre slot from a neighbour calls OnFadeIn, leaving it OnFadeOut.
    // A slot outside the view's Positions throws std::out_of_range.
    void MoveTo(int32_t slot);
    // Slides to the previous target less `distance`.
    void MoveBack(const glm::vec3& distance);
    // Puts the item in the slot at once, stopping a slide under way.
    void JumpTo(int32_t slot);

    // Looked up again when the one found is gone (or was added after the
    // item), taking the view's Duration.
    std::shared_ptr<uikit::UITweenPosition> PositionTween() const;
    std::shared_ptr<StoryBookListView> ListView() const { return m_view.lock(); }
    // Called by the view the item is put under.
    void AttachTo(const std::shared_ptr<StoryBookListView>& view);

    void OnCreate() override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    glm::vec3 SlotPosition(int32_t slot) const;

    mutable std::weak_ptr<uikit::UITweenPosition> m_tween;
    std::weak_ptr<host::LegacyAnimation> m_animation;
    std::weak_ptr<StoryBookListView> m_view;
    glm::vec3 m_target{0.0f};
};

}  // namespace Lumara
