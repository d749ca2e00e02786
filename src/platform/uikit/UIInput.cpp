/*
 * Edits a text value one code point at a time and keeps a label in step with it. A press selects
 * the field; while it is selected, OnUpdate hands the host's typed string to Append, which applies
 * the limit, the validation and the hooks, and runs the change list after each accepted character.
 * SetValue replaces the whole text and applies only the limit. The value is stored as UTF-8 but
 * edited as code points, so that a backspace or the limit never cuts a character's encoding in
 * two.
 */
#include "platform/uikit/UIInput.h"

#include <stdexcept>

#include "platform/host/Host.h"
#include "platform/host/Input.h"
#include "platform/host/JsonFields.h"
#include "platform/host/SceneObject.h"
#include "platform/uikit/TextUnicode.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UikitFields.h"
#include "platform/uikit/UikitRefFields.h"

namespace uikit {

namespace {

// A function-local static is built on first use, so the seam can be set during start-up whatever
// the initialization order. All fields share this one.
UIInput::SelectSeam& Seam() {
    static UIInput::SelectSeam seam;
    return seam;
}

std::u32string ToCodePoints(const std::string& utf8) {
    const std::u16string units = ToUtf16(utf8);
    std::u32string out;
    for (size_t i = 0; i < units.size();) {
        size_t n = 1;
        out.push_back(CodePointAt(units, i, n));
        // Advances by the number of units the code point took, so both halves of a surrogate pair
        // become one entry.
        i += n;
    }
    return out;
}

std::string FromCodePoints(const std::u32string& text) {
    std::u16string units;
    for (char32_t c : text) {
        if (c >= 0x10000) {
            // Splits a character above 0xFFFF into a surrogate pair: 0x1F600 less 0x10000 is
            // 0xF600, whose upper bits 0x3D give 0xD83D and whose lower ten bits 0x200 give
            // 0xDE00.
            c -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
    }
    return ToUtf8(units);
}

bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}
bool IsLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}
bool IsControl(char32_t c) {
    return c < 0x20 || c == 0x7F;
}

}  // namespace

void UIInput::SetValue(const std::string& value) {
    std::u32string text = ToCodePoints(value);
    if (characterLimit > 0 && text.size() > static_cast<size_t>(characterLimit))
        text.resize(static_cast<size_t>(characterLimit));
    std::string kept = FromCodePoints(text);
    // The comparison follows the cut to the limit: with a limit of 3 and the value "abc", setting
    // "abcd" changes nothing and runs no handler. It also ends the recursion when a handler sets
    // the same value again.
    if (kept == m_value) return;
    m_value = std::move(kept);
    UpdateLabel();
    onChange.Execute(this);
}

void UIInput::SetValidation(int validation) {
    if (validation < 0 || validation > static_cast<int>(InputValidation::Filename))
        throw std::invalid_argument("input validation out of range: " + std::to_string(validation));
    m_validation = static_cast<InputValidation>(validation);
}

// Ids start at 1 and are not reused after a removal, so 0 can mean that nothing was added.
int UIInput::AddValidator(Validator validator) {
    if (!validator) return 0;
    m_validators.push_back({++m_lastValidatorId, std::move(validator)});
    return m_lastValidatorId;
}

bool UIInput::RemoveValidator(int id) {
    return std::erase_if(m_validators, [id](const Hook& h) { return h.id == id; }) > 0;
}

// `text` is what stands before the new character: a minus passes only at the start, and a point
// only while there is none yet. Under Float "-1.5" passes and a second point is refused, but a
// lone "-" passes too, so the value need not be a complete number.
char32_t UIInput::Validate(const std::u32string& text, char32_t ch) const {
    const bool first = text.empty();
    switch (m_validation) {
        case InputValidation::None:
            return ch;
        case InputValidation::Integer:
            if (IsDigit(ch) || (ch == U'-' && first)) return ch;
            return 0;
        case InputValidation::Float:
            if (IsDigit(ch) || (ch == U'-' && first)) return ch;
            if (ch == U'.' && text.find(U'.') == std::u32string::npos) return ch;
            return 0;
        case InputValidation::Alphanumeric:
            return IsLetter(ch) || IsDigit(ch) ? ch : 0;
        case InputValidation::Username:
        case InputValidation::Name:
            // These two name the kind of text for the keyboard; no
            // character of their own is refused, and none is rewritten.
            return IsControl(ch) ? 0 : ch;
        case InputValidation::Filename:
            // Separators of a path or a drive would leave the folder the
            // name is meant for.
            return IsControl(ch) || ch == U'/' || ch == U'\\' || ch == U':' ? 0 : ch;
    }
    return ch;
}

void UIInput::Append(const std::string& utf8) {
    std::u32string text = ToCodePoints(m_value);
    for (char32_t ch : ToCodePoints(utf8)) {
        if (ch == U'\b') {
            // A backspace in an empty field changes nothing, so it runs no change list.
            if (text.empty()) continue;
            text.pop_back();
            m_value = FromCodePoints(text);
            UpdateLabel();
            onChange.Execute(this);
            continue;
        }
        if (ch == U'\n' || ch == U'\r') {
            onSubmit.Execute(this);
            continue;
        }
        // A full field drops the character before the validation or a hook sees it. A later
        // backspace in the same string makes room again: with a limit of 3, typing "abcd", a
        // backspace and "e" leaves "abe".
        if (characterLimit > 0 && text.size() >= static_cast<size_t>(characterLimit)) continue;
        ch = Validate(text, ch);
        // Iterates over a copy, so a hook may add or remove validators while it runs.
        const auto hooks = m_validators;
        for (const auto& hook : hooks) {
            if (ch == 0) break;
            // Each hook receives what the one before it answered, so a hook can replace the
            // character as well as refuse it; the first 0 ends the chain.
            ch = hook.validator(FromCodePoints(text), static_cast<int>(text.size()), ch);
        }
        if (ch == 0) continue;
        text.push_back(ch);
        m_value = FromCodePoints(text);
        UpdateLabel();
        onChange.Execute(this);
        // A change entry may have replaced the value.
        text = ToCodePoints(m_value);
    }
}

void UIInput::SetSelected(bool selected) {
    // Repeated calls stop here, so the callbacks hear only real changes. The flag is set before
    // they run, so a callback that asks for the same state again does not recurse.
    if (m_selected == selected) return;
    m_selected = selected;
    UpdateLabel();
    if (auto& seam = Seam()) seam(*this, selected);
    if (OnInputSelected) OnInputSelected(selected);
}

void UIInput::SetSelectSeam(SelectSeam seam) {
    Seam() = std::move(seam);
}

// Does nothing when the label object is gone or carries no UILabel.
void UIInput::UpdateLabel() {
    auto object = label.lock();
    auto text = object ? object->GetComponent<UILabel>() : nullptr;
    if (!text) return;
    text->SetText(m_value.empty() && !m_selected ? defaultText : m_value);
}

// Only a press and the loss of selection matter; a release, or an OnSelect with true, leaves the
// state as it is.
void UIInput::OnUIEvent(std::string_view name, const UIEventValue& value) {
    const bool* flag = std::get_if<bool>(&value);
    if (!flag) return;
    if (name == "OnPress" && *flag)
        SetSelected(true);
    else if (name == "OnSelect" && !*flag)
        SetSelected(false);
}

void UIInput::OnStart() {
    UpdateLabel();
}

void UIInput::OnUpdate() {
    if (!m_selected) return;
    const std::string& typed = host::Host::Current().Input().InputString();
    if (!typed.empty()) Append(typed);
}

// Disabling a selected field deselects it through the normal path, so the seam and the script's
// action are told.
void UIInput::OnDisable() {
    SetSelected(false);
}

void UIInput::DumpInto(nlohmann::ordered_json& out) const {
    out["value"] = m_value;
    out["defaultText"] = defaultText;
    out["characterLimit"] = characterLimit;
    out["validation"] = static_cast<int>(m_validation);
    out["selected"] = m_selected;
}

void UIInput::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    host::Component::ReadFields(fields, context);
    SetValidation(host::IntegerField<int>(fields, "validation", static_cast<int>(m_validation)));
    characterLimit = host::IntegerField<int>(fields, "characterLimit", characterLimit);
    ReadText(fields, "defaultText", defaultText);
    // Read straight into the member, so loading runs no change list; OnStart brings the label up
    // to date.
    ReadText(fields, "value", m_value);
    ReadObject(fields, "label", context, label);
    ReadDelegates(fields, "onChange", context, onChange);
    ReadDelegates(fields, "onSubmit", context, onSubmit);
}

nlohmann::json UIInput::WriteFields() const {
    return {{"value", m_value},
            {"defaultText", defaultText},
            {"characterLimit", characterLimit},
            {"validation", static_cast<int>(m_validation)}};
}

}  // namespace uikit
