/*
 * Puts text on UI labels: it looks up localised strings, fits text to a region, switches the
 * language, requests translations and rewrites broadcast text. The fitting methods measure through
 * uikit::TextLayout::settings, which is shared, so they load the label's settings first and then
 * overwrite the region. SetLanguage turns its text into a language number, updates the global
 * language values, calls SelectLanguage and stores the text that GetLocalLanguage reads back.
 * Translation answers arrive in callbacks that clear the shared translateing flag before handing a
 * result to Lua. Null or destroyed objects and labels are skipped.
 */
#include <stdexcept>

#include <fmt/format.h>

#include "framework/AppConst.h"
#include "framework/BroadcastString.h"
#include "framework/LMDebuger.h"
#include "framework/StringHelper.h"
#include "framework/SystemLanguage.h"
#include "platform/host/Host.h"
#include "platform/host/Preferences.h"
#include "platform/lua/Value.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/TextLayout.h"
#include "platform/uikit/TextUnicode.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILocalize.h"
#include "publisher/KivoSDK.h"
#include "publisher/KivoTranslator.h"
#include "ui/EnumName.h"
#include "ui/UIHelper.h"
#include "ui/UILocalizeLabel.h"
#include "widgets/UILocalizeMultiKey.h"

namespace FrameWork {

namespace {

// Built into a new text rather than replaced in place: each match is
// searched for after the previous one, never inside what replaced it.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The searched text must not be empty: find would match at 0 again and again and start would
    // never advance.
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
        out.append(text, start, at - start);
        out.append(to);
        start = at + from.size();
    }
    // A match always moves start past zero, so zero here means nothing matched and the text can
    // stay as it is.
    if (start == 0) return;
    out.append(text, start, std::string::npos);
    text = std::move(out);
}

// The first translation's text of an answer; empty when it holds none.
std::string FirstTranslation(const KivoTranslationSet& set) {
    if (set.isNull()) return {};
    // A read that throws is logged and counts as no translation, so one check for empty text
    // covers null, missing and failed answers alike.
    try {
        KivoTranslation first = set.getByIndex(0);
        return first.isNull() ? std::string() : first.getText();
    } catch (const std::exception& e) {
        LMDebuger::LogError(std::string("Failed to read the translation: ") + e.what() + ".");
        return {};
    }
}

// The Lua callback is optional; an absent one is skipped.
void CallBack(const luab::Ref& callback, const std::vector<luab::Value>& args) {
    if (callback.IsPresent()) callback.Call(args);
}

}  // namespace

std::string UIHelper::GetLocalizeValue(const std::string& key) {
    if (key.empty()) return {};
    std::string text = uikit::Localization::Get(key);
    // The looked-up text may spell a line break as a backslash followed by n; that pair becomes
    // one real newline.
    ReplaceAll(text, "\\n", "\n");
    return text;
}

void UIHelper::SetLocalizeKey(host::SceneObject* go, const std::string& value) {
    if (!go || go->IsDestroyed()) return;
    auto localize = go->GetComponent<uikit::UILocalize>();
    // The component is added when the object has none, whereas SetLocalizeEnable only touches one
    // that already exists.
    if (!localize) localize = go->AddComponent<uikit::UILocalize>();
    localize->SetKey(value);
}

void UIHelper::SetLocalizeEnable(host::SceneObject* go, bool enabled) {
    if (!go || go->IsDestroyed()) return;
    if (auto localize = go->GetComponent<uikit::UILocalize>()) localize->SetEnabled(enabled);
}

void UIHelper::SetMultiLocalizeKeys(Lumara::UILocalizeMultiKey* mKeyComp,
                                    const std::vector<std::string>& keyArr, const std::string& separator) {
    if (!mKeyComp || mKeyComp->IsDestroyed()) return;
    // The old keys are cleared first, or the new ones would be added behind them. OnLocalize comes
    // last so that it runs with the keys and the separator both in place.
    mKeyComp->ClearKeys();
    for (const auto& key : keyArr) mKeyComp->AddKey(key);
    mKeyComp->SetSeparator(separator);
    mKeyComp->OnLocalize();
}

void UIHelper::SetLocalizeKeyUsingEllipsis(host::SceneObject* go, const std::string& value, int maxWidth) {
    if (!go || go->IsDestroyed()) return;
    // The text comes straight from the lookup, without the newline replacement that
    // GetLocalizeValue makes.
    if (auto label = go->GetComponent<uikit::UILabel>())
        SetEllipsisText(label.get(), uikit::Localization::Get(value), maxWidth, 0);
}

// Returns true when the fitted text equals the original, so nothing was cut. False means it was
// shortened, or that there was no live label to write to.
bool UIHelper::SetEllipsisText(uikit::UILabel* label, const std::string& originalText, int maxWidth,
                               int maxHeight) {
    if (!label || label->IsDestroyed()) return false;
    label->SetText("");
    label->ProcessText();
    label->LoadTextSettings();
    // The region is written after LoadTextSettings so that the caller's limits, not the label's
    // own, are in force when the text is measured.
    uikit::TextLayout::settings.regionWidth = static_cast<float>(maxWidth);
    uikit::TextLayout::settings.regionHeight = static_cast<float>(maxHeight);
    const std::string shortened =
        uikit::ToUtf8(uikit::TextLayout::CalculateEllipsText(uikit::ToUtf16(originalText), u'.'));
    label->SetOverflowMethod(static_cast<int>(uikit::Overflow::ResizeFreely));
    label->SetText(shortened);
    return shortened == originalText;
}

// Shows as much of the text as the label's own width and height hold and returns the remainder, so
// a caller can pass that on to another label. With ten UTF-16 units and endPos 6, the units from
// index 6 onwards come back. An empty result means that nothing is left or that the label is null
// or destroyed.
std::string UIHelper::SetAreaTxtClamp(uikit::UILabel* label, const std::string& val) {
    if (!label || label->IsDestroyed()) return {};
    label->SetText("");
    label->LoadTextSettings();
    label->ProcessText();
    uikit::TextLayout::settings.regionWidth = static_cast<float>(label->Width());
    uikit::TextLayout::settings.regionHeight = static_cast<float>(label->Height());
    // The text engine counts UTF-16 units; the rest is cut there.
    const std::u16string text = uikit::ToUtf16(val);
    int endPos = 0;
    label->SetText(uikit::ToUtf8(uikit::TextLayout::CalculateAreaText(text, endPos)));
    if (endPos < 0 || static_cast<size_t>(endPos) >= text.size()) return {};
    return uikit::ToUtf8(std::u16string_view(text).substr(static_cast<size_t>(endPos)));
}

void UIHelper::UITextForceTextWrap(bool ForceEastern) {
    uikit::TextLayout::ForceEastern = ForceEastern;
}

void UIHelper::SelectLanguage(const std::string& language) {
    uikit::Localization::SetLanguage(language);
}

void UIHelper::SetLanguage(const std::string& language) {
    std::optional<int32_t> code;
    const auto named = Lumara::SystemLanguageFromName(language);
    // Unknown is also the answer for a name that is not recognised, so the literal text "Unknown"
    // is let through separately. Other unmatched text is tried as a decimal number.
    if (named != Lumara::SystemLanguage::Unknown || language == "Unknown")
        code = static_cast<int32_t>(named);
    else
        code = ParseDecimal(language);
    // Thrown before the first write, so a bad language leaves the globals, the localisation and
    // the stored preference as they were.
    if (!code)
        throw std::invalid_argument("Failed to set the language '" + language + "': no such language.");
    AppConst::language = *code;
    KivoSDK::m_SelectLanguage = static_cast<Lumara::SystemLanguage>(*code);
    // From here on the text is used as the caller gave it, so a language given as a number is also
    // selected and stored as that number's text.
    SelectLanguage(language);
    host::Host::Current().Prefs().SetString(LocalLanguage, language);
}

std::string UIHelper::GetLocalLanguage() {
    return host::Host::Current().Prefs().GetString(LocalLanguage, "");
}

// The result is true even when the object or its label component is missing, so it does not tell
// whether a style was applied.
bool UIHelper::SelectStyle(host::SceneObject* go, const std::string& styleName, bool isCommon) {
    if (go && !go->IsDestroyed())
        if (auto label = go->GetComponent<UILocalizeLabel>()) label->SelectFromLib(styleName, isCommon);
    return true;
}

void UIHelper::Translate(const std::string& text, const std::string& targetLanguage,
                         const luab::Ref& callback, const std::shared_ptr<uikit::UILabel>& textlabel) {
    // A translator of two languages has no kit object: the request goes
    // nowhere and no answer comes.
    KivoTranslator translator("", targetLanguage);
    // Held weakly so that the callback does not keep the label alive; it is locked and checked
    // again before the text is written.
    std::weak_ptr<uikit::UILabel> label = textlabel;
    translator.translateText(KivoTranslationSource(text), [callback, label](KivoTranslationSet set) {
        translateing = false;
        const std::string translated = FirstTranslation(set);
        // A failure is only logged here, while TranslateEx also reports it to its callback.
        if (translated.empty()) {
            LMDebuger::LogWarning("Translate Fail!");
            return;
        }
        CallBack(callback, {luab::Value(translated)});
        if (auto shown = label.lock(); shown && !shown->IsDestroyed()) shown->SetText(translated);
    });
}

void UIHelper::TranslateEx(const std::string& text, const std::string& targetLanguage,
                           const luab::Ref& callback) {
    // Set before the request goes out, because the answer handlers below clear it.
    translateing = true;
    KivoTranslator translator = KivoSDK::shareInstance()->getPreparedTranslator();
    translator.setTargetLanguage(targetLanguage);
    translator.translateText(
        KivoTranslationSource(text),
        [callback](KivoTranslationSet set) {
            translateing = false;
            const std::string translated = FirstTranslation(set);
            if (translated.empty()) {
                LMDebuger::LogWarning("Translate Fail!");
                // The first callback argument is the failure flag: true comes with an empty value,
                // false with the translated text. The error handler below reports in the same
                // form.
                CallBack(callback, {luab::Value(true), luab::Value()});
                return;
            }
            CallBack(callback, {luab::Value(false), luab::Value(translated)});
        },
        [callback](KivoException, std::vector<KivoTranslationSource>) {
            translateing = false;
            CallBack(callback, {luab::Value(true), luab::Value()});
        });
}

std::string UIHelper::ReplaceBroadcastString(const std::string& origin) {
    std::string text = origin;
    // The pattern is two backslashes, r, two backslashes, n: six characters of literal text, not
    // control characters.
    ReplaceAll(text, "\\\\r\\\\n", "\n");
    std::string desc, title, url;
    int kind = 0;
    BroadcastString::ReplaceUrlString(text, desc, title, kind, url);
    desc = BroadcastString::ReplaceTimeString(desc);
    // Without a link the description is the whole result; otherwise the title follows on its own
    // line as a clickable url tag.
    if (url.empty()) return desc;
    return desc + "\n" + fmt::format("[url={0}][b][u][i]{1}[/i][/u][/b][/url]", url, title);
}

// Turns placeholders into numbered ones in two passes: "[%s]" becomes "@", then each "@" becomes
// an index in braces. "a[%s]b[%s]" turns into "a@b@" and then "a{0}b{1}". An "@" already in the
// input is numbered as well.
std::string UIHelper::converStringToFormatFrom(const std::string& refString) {
    std::string marked = refString;
    ReplaceAll(marked, "[%s]", "@");
    if (marked.empty()) return marked;
    // The builder is shared through StringHelper, so its content is only good until the next
    // ClearBuilder; the return makes a copy.
    std::string& out = StringHelper::ClearBuilder();
    size_t start = 0;
    for (int index = 0;; ++index) {
        const size_t at = marked.find('@', start);
        // The last round appends the tail after the final "@" and stops; when the text ends in
        // "@", that tail is empty.
        out.append(marked, start, at == std::string::npos ? std::string::npos : at - start);
        if (at == std::string::npos) break;
        out += '{';
        out += std::to_string(index);
        out += '}';
        start = at + 1;
    }
    return out;
}

}  // namespace FrameWork
