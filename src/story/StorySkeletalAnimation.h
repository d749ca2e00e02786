#pragma once
#include <string>

#include "story/SkeletalIntro.h"

namespace Lumara {

// A story screen's intro with a hide animation; releasing the key A
// replays the intro and releasing S hides (test keys).
// Template fields: those of the intro and "AnimHide".
class StorySkeletalAnimation : public SkeletalIntro {
public:
    std::string AnimHide;

    void FadeIn() { StartIntro(); }
    // AnimHide once; with no hide animation named, one frame later the
    // unnamed animation, which empties the track. Stops the intro, so its
    // idle loop does not follow the hide.
    void FadeOut();

    void OnUpdate() override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    host::Routine HideUnnamed();
};

}  // namespace Lumara
