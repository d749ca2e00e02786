/*
 * Types out a label's text by replacing it, step by step, with a longer part of a copy. The first
 * Advance of a run copies the label's text into m_fullText; later steps move m_offset through that
 * copy while m_elapsed catches up with nextCharTime, and Show writes the result back. A pause can
 * be armed at an offset, which stops Advance until it is lifted. Finish puts the whole text back
 * and tells the listeners, once per run.
 */
#include "platform/uikit/UITypewriter.h"

#include <algorithm>
#include <stdexcept>

#include "platform/host/Host.h"
#include "platform/host/JsonFields.h"
#include "platform/host/SceneObject.h"
#include "platform/uikit/TextMarkup.h"
#include "platform/uikit/UILabel.h"

namespace uikit {

std::function<bool(UITypewriter&)> UITypewriter::revealSeam;

namespace {

// Markup hides the rest of the text without changing its layout.
const std::u16string kHidden = u"[ffffff00]";

bool IsPeriod(char16_t c) {
    return c == u'.' || c == u'!' || c == u'?';
}

// The first half of a surrogate pair; Advance uses it to avoid showing half a character.
bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

}  // namespace

void UITypewriter::SetCharsPerSecond(int value) {
    if (value < 0) throw std::invalid_argument("UITypewriter: negative characters per second");
    m_charsPerSecond = value;
}

void UITypewriter::SetFadeInTime(float seconds) {
    if (seconds < 0) throw std::invalid_argument("UITypewriter: negative fade-in time");
    m_fadeInTime = seconds;
}

void UITypewriter::SetTypingOffset(int offset) {
    // The limit is the copied text, so BeginIfReset has to run first for an offset in a new text
    // to hold.
    m_offset = static_cast<size_t>(std::clamp(offset, 0, static_cast<int>(m_fullText.size())));
}

UILabel* UITypewriter::Label() const {
    auto label = Object() ? Object()->GetComponent<UILabel>() : nullptr;
    return label.get();
}

void UITypewriter::Show(UILabel& label) {
    // Characters still fading are not shown yet.
    const size_t shown = m_fades.empty() ? m_offset : m_fades.front().index;
    std::u16string text = m_fullText.substr(0, shown);
    // The hidden rest loses its tags, because a colour tag in it could make the text visible
    // again.
    if (keepFullDimensions && shown < m_fullText.size())
        text += kHidden + StripMarkup(std::u16string_view(m_fullText).substr(shown));
    label.SetText16(std::move(text));
}

double UITypewriter::DelayAfter(size_t index) const {
    // A speed of 0 counts as 1 character per second.
    double delay = 1.0 / std::max(1, m_charsPerSecond);
    const char16_t c = m_fullText[index];
    if (c == u'\n') {
        delay += delayOnNewLine;
    } else if (IsPeriod(c)) {
        const bool last = index + 1 >= m_fullText.size();
        // Only the last mark of a row waits: at 20 characters per second and a delayOnPeriod of
        // 0.5, "..." takes 0.05, 0.05 and 0.55 seconds.
        if (last || !IsPeriod(m_fullText[index + 1])) delay += delayOnPeriod;
    }
    return delay;
}

void UITypewriter::BeginIfReset(UILabel& label) {
    if (!m_reset) return;
    m_reset = false;
    m_offset = 0;
    m_elapsed = 0;
    nextCharTime = 0;
    m_fades.clear();
    // Must be read before the first Show, which overwrites the label with only a part of it.
    m_fullText = label.Text16();
}

int UITypewriter::SetPauseOffset(int startIndex, int lines) {
    const UILabel* label = Label();
    // Before the first step m_fullText is empty or left from an earlier run, so the label is asked
    // instead.
    const std::u16string& text = m_reset && label ? label->Text16() : m_fullText;
    std::vector<int> breaks;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == u'\n') breaks.push_back(static_cast<int>(i));
    int offset = static_cast<int>(text.size());
    if (!breaks.empty()) {
        const int wanted = std::max(1, lines);
        const int start = std::max(0, startIndex);
        // With breaks at 4, 9 and 15, a start of 5 and 2 lines, the search lands on 9 and the
        // answer is 15. The pause falls before the break itself.
        const auto first = std::lower_bound(breaks.begin(), breaks.end(), start);
        const int after = static_cast<int>(breaks.end() - first);
        if (after >= wanted) {
            offset = *(first + (wanted - 1));
        } else {
            // Counted on from the start, round the same breaks again: it
            // ends whatever the text holds.
            const int rest = wanted - after;
            // With the same breaks and start but 4 lines, two are found after the start and two
            // remain, so index 1 answers 9.
            offset = breaks[static_cast<size_t>((rest - 1) % static_cast<int>(breaks.size()))];
        }
    }
    mPauseOffset = offset;
    mAutoPause = true;
    m_isPause = false;
    nextCharTime = 0;
    return offset;
}

void UITypewriter::CloseAutoPause() {
    mAutoPause = false;
    m_isPause = false;
    nextCharTime = 0;
}

void UITypewriter::FinishToOffset(int offset) {
    mAutoPause = false;
    m_isPause = false;
    // Has to come before the offset is set, since it copies the text that limits the offset and
    // puts the offset back to 0.
    if (auto* label = Label()) BeginIfReset(*label);
    SetTypingOffset(offset);
    nextCharTime = 0;
    m_fades.clear();
    m_showOnly = true;
    // Advance returns at once while paused, so the pause is lifted above and set only after this
    // call.
    Advance(0);
    m_showOnly = false;
    m_isPause = true;
}

bool UITypewriter::ReachedPause() {
    if (!mAutoPause || static_cast<int>(m_offset) < mPauseOffset) return false;
    if (!m_isPause) {
        // Set before the listeners run, so they are told once and one that calls CloseAutoPause is
        // not overruled. The copy lets them change the list.
        m_isPause = true;
        m_fades.clear();
        const auto listeners = onPaused;
        for (const auto& listener : listeners)
            if (listener) listener();
    }
    return true;
}

void UITypewriter::Finish() {
    m_isPause = false;
    mAutoPause = false;
    if (!m_active) return;
    // Cleared before the listeners run: if one calls ResetToBeginning, the Finish inside it
    // returns at once instead of telling them again.
    m_active = false;
    auto* label = Label();
    // Finished before its first step: the text was never read.
    if (m_reset && label) m_fullText = label->Text16();
    m_reset = false;
    m_offset = m_fullText.size();
    m_fades.clear();
    if (label) label->SetText16(m_fullText);
    // A listener may reset the effect; the list may change meanwhile.
    const auto listeners = onFinished;
    for (const auto& listener : listeners)
        if (listener) listener();
}

void UITypewriter::ResetToBeginning() {
    // A running effect is finished first, which puts the whole text back into the label for the
    // next run to copy, and tells the finished listeners.
    Finish();
    m_reset = true;
    m_active = true;
    m_offset = 0;
    m_elapsed = 0;
    nextCharTime = 0;
    m_fades.clear();
}

void UITypewriter::OnEnable() {
    m_reset = true;
    m_active = true;
}

void UITypewriter::OnUpdate() {
    Advance(host::Host::Current().Time().deltaTime);
}

void UITypewriter::Advance(double dt) {
    if (!m_active || m_isPause) return;
    auto* label = Label();
    if (!label) return;
    BeginIfReset(*label);
    if (m_showOnly) {
        Show(*label);
        return;
    }
    if (ReachedPause()) {
        Show(*label);
        return;
    }
    // Asked before the clock moves, so time spent on hold does not release a burst of characters
    // afterwards.
    if (revealSeam && revealSeam(*this)) return;
    m_elapsed += dt;
    // Sums of frame times and single-precision delays miss the times they
    // should meet by a hair.
    constexpr double kSlack = 1e-6;
    bool changed = false;
    while (m_offset < m_fullText.size() && nextCharTime <= m_elapsed + kSlack) {
        const size_t start = m_offset;
        MarkupTag tag;
        // Tags are passed together with the character after them and take no time of their own.
        if (label->supportEncoding())
            while (m_offset < m_fullText.size() && ParseMarkupTag(m_fullText, m_offset, tag))
                m_offset += tag.length;
        if (m_offset >= m_fullText.size()) {
            // Only tags were left; they still have to reach the label.
            changed = true;
            break;
        }
        const size_t revealed = m_offset;
        m_offset += IsHighSurrogate(m_fullText[revealed]) && revealed + 1 < m_fullText.size() ? 2 : 1;
        const double delay = DelayAfter(revealed);
        // Counting on from the due time, not the frame, keeps the speed even: at 20 per second and
        // frames of 0.1, the first step shows one character and the second shows two.
        nextCharTime = nextCharTime == 0 ? m_elapsed + delay : nextCharTime + delay;
        // The entry starts at the tags before the character, so Show cuts the text ahead of them.
        if (m_fadeInTime > 0) m_fades.push_back({start, m_fullText.substr(start, m_offset - start), 0.0f});
        changed = true;
        if (ReachedPause()) break;
        if (revealSeam && revealSeam(*this)) break;
    }
    if (m_fadeInTime > 0 && !m_fades.empty()) {
        const float step = static_cast<float>(dt) / m_fadeInTime;
        for (auto& fade : m_fades) fade.alpha = std::min(1.0f, fade.alpha + step);
        // All entries gain the same alpha per step, so older ones finish first and the done ones
        // are at the front. Show relies on that front to know where the visible text ends.
        const auto done =
            std::find_if(m_fades.begin(), m_fades.end(), [](const FadeEntry& f) { return f.alpha < 1.0f; });
        if (done != m_fades.begin()) changed = true;
        m_fades.erase(m_fades.begin(), done);
    }
    if (changed) Show(*label);
    // A pause at the very end holds back Finish until it is lifted.
    if (m_isPause) return;
    // An empty text gets here on its first step and finishes at once.
    if (m_offset >= m_fullText.size() && m_fades.empty()) Finish();
}

void UITypewriter::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    // Every field is read and checked before any is kept: a bad one changes nothing.
    const int charsPerSecond = host::IntegerField<int>(fields, "charsPerSecond", m_charsPerSecond);
    const float fadeInTime = host::FloatField(fields, "fadeInTime", m_fadeInTime);
    const float period = host::FloatField(fields, "delayOnPeriod", delayOnPeriod);
    const float newLine = host::FloatField(fields, "delayOnNewLine", delayOnNewLine);
    // The stored value is never negative, so a negative one came from the fields and at() finds
    // it.
    if (charsPerSecond < 0) host::ThrowFieldError("charsPerSecond", fields.at("charsPerSecond"), "0 or more");
    if (fadeInTime < 0) host::ThrowFieldError("fadeInTime", fields.at("fadeInTime"), "0 or more");
    m_charsPerSecond = charsPerSecond;
    m_fadeInTime = fadeInTime;
    delayOnPeriod = period;
    delayOnNewLine = newLine;
    if (auto it = fields.find("keepFullDimensions"); it != fields.end() && it->is_boolean())
        keepFullDimensions = it->get<bool>();
}

nlohmann::json UITypewriter::WriteFields() const {
    // Only settings are written; the offset, clock and pause belong to a run and are left out.
    return {{"charsPerSecond", m_charsPerSecond},
            {"fadeInTime", m_fadeInTime},
            {"delayOnPeriod", delayOnPeriod},
            {"delayOnNewLine", delayOnNewLine},
            {"keepFullDimensions", keepFullDimensions}};
}

}  // namespace uikit
