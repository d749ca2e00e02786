#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/host/Component.h"
#include "platform/uikit/UIEventReceiver.h"

namespace uikit {

enum class ButtonSoundTrigger {
    OnClick = 0,
    OnMouseOver = 1,
    OnMouseOut = 2,
    OnPress = 3,
    OnRelease = 4,
    Custom = 5,
    OnEnable = 6,
    OnDisable = 7,
    OnSelect = 8,
};

// Plays its sound when its trigger happens on its object. Playing goes
// through a seam the framework replaces with its own sounds; the default
// seam only records ("uikit", "ButtonSound", object path) so a host without
// sounds still shows what would have played.
// Template fields: "trigger", "volume", "pitch", "soundID".
class UIButtonSound : public host::Component, public UIEventReceiver {
public:
    using PlaySeam = std::function<void(UIButtonSound&)>;

    // The framework's sound effect to play; 0 plays nothing. The framework's
    // play seam plays it in place of the component's own sound.
    int soundID = 0;
    float volume = 1;
    float pitch = 1;
    ButtonSoundTrigger Trigger() const { return m_trigger; }
    // Out of range: std::invalid_argument, nothing changes.
    void SetTrigger(int trigger);
    void SetTrigger(ButtonSoundTrigger trigger) { SetTrigger(static_cast<int>(trigger)); }

    void Play();

    // Null puts the default back.
    static void SetPlaySeam(PlaySeam seam);
    // What the default seam recorded, oldest first: (module, type, path).
    struct Record {
        std::string module;
        std::string type;
        std::string path;
    };
    static const std::vector<Record>& DefaultRecords();
    static void ClearDefaultRecords();

    void OnUIEvent(std::string_view name, const UIEventValue& value) override;
    void OnEnable() override;
    void OnDisable() override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    ButtonSoundTrigger m_trigger = ButtonSoundTrigger::OnClick;
};

}  // namespace uikit
