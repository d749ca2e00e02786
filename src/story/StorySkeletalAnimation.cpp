/*
 * Adds a hide animation to the skeletal intro, with two keys that trigger showing and hiding, and
 * carries its name through the template fields.
 */
#include "story/StorySkeletalAnimation.h"

#include "platform/host/Host.h"
#include "platform/uikit/UikitFields.h"

namespace Lumara {

void StorySkeletalAnimation::FadeOut() {
    StopIntro();
    if (!AnimHide.empty())
        Play(AnimHide, false);
    else
        StartRoutine(HideUnnamed(), "StorySkeletalAnimation.FadeOut");
}

host::Routine StorySkeletalAnimation::HideUnnamed() {
    co_await host::WaitNextFrame{};
    Play(std::string(), false);
}

void StorySkeletalAnimation::OnUpdate() {
    const auto& input = host::Host::Current().Input();
    // The tests are independent: if both keys are released in one frame, the intro starts and
    // FadeOut then stops it.
    if (input.GetKeyUp("a")) FadeIn();
    if (input.GetKeyUp("s")) FadeOut();
}

void StorySkeletalAnimation::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    SkeletalIntro::ReadFields(fields, context);
    uikit::ReadText(fields, "AnimHide", AnimHide);
}

nlohmann::json StorySkeletalAnimation::WriteFields() const {
    // Extends the base's object, so intro fields are kept.
    auto fields = SkeletalIntro::WriteFields();
    fields["AnimHide"] = AnimHide;
    return fields;
}

}  // namespace Lumara
