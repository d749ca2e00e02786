/*
 * Matches UI events and enable or disable calls against one trigger and plays the sound on a
 * match. Play hands the component to the installed seam or, with none, appends to a record list.
 * Both the seam and the list are static and shared by all components, and the list grows until
 * ClearDefaultRecords.
 */
#include "platform/uikit/UIButtonSound.h"

#include <stdexcept>

#include "platform/host/JsonFields.h"
#include "platform/host/SceneObject.h"
#include "platform/uikit/UikitFields.h"

namespace uikit {

namespace {

UIButtonSound::PlaySeam& Seam() {
    static UIButtonSound::PlaySeam seam;
    return seam;
}

std::vector<UIButtonSound::Record>& Records() {
    static std::vector<UIButtonSound::Record> records;
    return records;
}

}  // namespace

void UIButtonSound::SetTrigger(int trigger) {
    if (trigger < 0 || trigger > static_cast<int>(ButtonSoundTrigger::OnSelect))
        throw std::invalid_argument("button sound trigger out of range: " + std::to_string(trigger));
    m_trigger = static_cast<ButtonSoundTrigger>(trigger);
}

void UIButtonSound::Play() {
    // An empty std::function tests false, which is how a null seam brings the recording back.
    if (auto& seam = Seam()) {
        seam(*this);
        return;
    }
    Records().push_back({"uikit", "ButtonSound", Object() ? Object()->Path() : std::string()});
}

void UIButtonSound::SetPlaySeam(PlaySeam seam) {
    Seam() = std::move(seam);
}

const std::vector<UIButtonSound::Record>& UIButtonSound::DefaultRecords() {
    return Records();
}

void UIButtonSound::ClearDefaultRecords() {
    Records().clear();
}

void UIButtonSound::OnUIEvent(std::string_view name, const UIEventValue& value) {
    // Null when the value holds another type, and then only OnClick can still match.
    const bool* flag = std::get_if<bool>(&value);
    using T = ButtonSoundTrigger;
    // Custom matches no event here or in OnEnable and OnDisable, so such a sound plays only
    // through a direct call of Play.
    bool play = false;
    if (name == "OnClick")
        play = m_trigger == T::OnClick;
    else if (name == "OnHover" && flag)
        play = m_trigger == (*flag ? T::OnMouseOver : T::OnMouseOut);
    else if (name == "OnPress" && flag)
        play = m_trigger == (*flag ? T::OnPress : T::OnRelease);
    else if (name == "OnSelect" && flag)
        play = *flag && m_trigger == T::OnSelect;
    if (play) Play();
}

void UIButtonSound::OnEnable() {
    if (m_trigger == ButtonSoundTrigger::OnEnable) Play();
}

void UIButtonSound::OnDisable() {
    if (m_trigger == ButtonSoundTrigger::OnDisable) Play();
}

void UIButtonSound::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    host::Component::ReadFields(fields, context);
    // Goes through SetTrigger, so a number outside 0 to 8 throws before volume, pitch and soundID
    // are read.
    SetTrigger(host::IntegerField<int>(fields, "trigger", static_cast<int>(m_trigger)));
    ReadFloat(fields, "volume", volume);
    ReadFloat(fields, "pitch", pitch);
    soundID = host::IntegerField<int>(fields, "soundID", soundID);
}

nlohmann::json UIButtonSound::WriteFields() const {
    return {
        {"trigger", static_cast<int>(m_trigger)}, {"volume", volume}, {"pitch", pitch}, {"soundID", soundID}};
}

}  // namespace uikit
