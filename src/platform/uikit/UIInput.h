#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/Component.h"
#include "platform/uikit/UIDump.h"
#include "platform/uikit/UIEventDelegate.h"
#include "platform/uikit/UIEventReceiver.h"

namespace uikit {

enum class InputValidation {
    None = 0,
    Integer = 1,
    Float = 2,
    Alphanumeric = 3,
    Username = 4,
    Name = 5,
    Filename = 6
};

// A text field: pressed, it takes the host's typed text character by
// character until another object is selected. Each character passes the
// validation, then the validator hooks in order, then the character limit;
// each one accepted runs the change list. A backspace removes the last
// character, a return submits. Its label shows the value, or the default
// text while the value is empty and the field is not selected.
// Template fields: "value", "defaultText", "characterLimit", "validation",
// "label" (an object reference), "onChange", "onSubmit" (template bindings).
class UIInput : public host::Component, public UIEventReceiver, public UIDumpSource {
public:
    // (text so far, position, character): the character to insert, or 0 to
    // refuse it.
    using Validator = std::function<char32_t(const std::string&, int, char32_t)>;
    // Runs after each select (true) and deselect (false) of any field.
    using SelectSeam = std::function<void(UIInput&, bool)>;

    std::weak_ptr<host::SceneObject> label;
    std::string defaultText;

    const std::string& Value() const { return m_value; }
    // Replaces the text as it is (no validation), within the limit.
    void SetValue(const std::string& value);
    // 0 or less: no limit.
    int characterLimit = 0;
    InputValidation Validation() const { return m_validation; }
    // Outside None (0) to Filename (6): std::invalid_argument, nothing changes.
    void SetValidation(int validation);
    void SetValidation(InputValidation validation) { SetValidation(static_cast<int>(validation)); }

    int AddValidator(Validator validator);
    bool RemoveValidator(int id);

    bool IsSelected() const { return m_selected; }
    void SetSelected(bool selected);
    // Types `utf8` as if the host had received it, selected or not.
    void Append(const std::string& utf8);

    UIEventDelegateList onChange;
    UIEventDelegateList onSubmit;

    static void SetSelectSeam(SelectSeam seam);
    // The script's action, told every selection change after the seam.
    std::function<void(bool selected)> OnInputSelected;

    void OnUIEvent(std::string_view name, const UIEventValue& value) override;
    void DumpInto(nlohmann::ordered_json& out) const override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    // The character the validation lets in at the end of `text`, or 0.
    char32_t Validate(const std::u32string& text, char32_t ch) const;
    void UpdateLabel();

    std::string m_value;
    InputValidation m_validation = InputValidation::None;
    struct Hook {
        int id;
        Validator validator;
    };
    std::vector<Hook> m_validators;
    int m_lastValidatorId = 0;
    bool m_selected = false;
};

}  // namespace uikit
