#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/host/Component.h"

namespace uikit {

class UILabel;

// Reveals the text of the label on its object character by character on the
// host's game clock. Markup tags are passed over in one step.
// Template fields: "charsPerSecond", "fadeInTime", "delayOnPeriod",
// "delayOnNewLine", "keepFullDimensions".
class UITypewriter : public host::Component {
public:
    // A character being faded in: where it starts in the label's text, its
    // units and its alpha so far.
    struct FadeEntry {
        size_t index = 0;
        std::u16string text;
        float alpha = 0;
    };

    // Asked before every reveal step; true holds the effect, and while it
    // holds nothing changes (the clock included).
    static std::function<bool(UITypewriter&)> revealSeam;

    int charsPerSecond() const { return m_charsPerSecond; }
    // Negative throws std::invalid_argument and changes nothing.
    void SetCharsPerSecond(int value);
    float fadeInTime() const { return m_fadeInTime; }
    void SetFadeInTime(float seconds);
    float delayOnPeriod = 0;
    float delayOnNewLine = 0;
    // The label keeps the size of the whole text while it is revealed.
    bool keepFullDimensions = false;
    // Called once each time the text is fully shown.
    std::vector<std::function<void()>> onFinished;

    bool isActive() const { return m_active; }
    // UTF-16 units of the label's text shown so far.
    int typingOffset() const { return static_cast<int>(m_offset); }
    void SetTypingOffset(int offset);
    // Game time since the start at which the next character shows; 0 shows
    // it at the next step.
    double nextCharTime = 0;
    const std::vector<FadeEntry>& fades() const { return m_fades; }
    void ClearFades() { m_fades.clear(); }

    // The automatic pause: armed at a typing offset, the effect stops there
    // (fades cleared, onPaused told once) and does nothing while paused.
    int mPauseOffset = 0;
    bool mAutoPause = false;
    bool isPause() const { return m_isPause; }
    std::vector<std::function<void()>> onPaused;
    // The offset of the `lines`-th line break at or after `startIndex` (the
    // first when `lines` is below 1; a negative start counts from 0); with
    // fewer breaks there the count goes on from the text's start, round
    // again as often as needed; a text without breaks answers its length.
    // Arms the pause there and answers it.
    int SetPauseOffset(int startIndex, int lines);
    // Disarms and resumes.
    void CloseAutoPause();
    // Shows the text up to `offset` at once and stays paused there.
    void FinishToOffset(int offset);

    // Shows the whole text now and tells the finished listeners.
    void Finish();
    // Starts again from nothing on the next step.
    void ResetToBeginning();
    // One step of the effect over `dt` seconds of game time.
    void Advance(double dt);

    void OnEnable() override;
    void OnUpdate() override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    UILabel* Label() const;
    void Show(UILabel& label);
    double DelayAfter(size_t index) const;
    // Reads the label's text when the effect has not started yet.
    void BeginIfReset(UILabel& label);
    // True (and paused, listeners told) once the armed offset is reached.
    bool ReachedPause();

    int m_charsPerSecond = 20;
    float m_fadeInTime = 0;
    bool m_active = false;
    bool m_reset = true;
    size_t m_offset = 0;
    double m_elapsed = 0;
    std::u16string m_fullText;
    std::vector<FadeEntry> m_fades;
    bool m_isPause = false;
    // Set during FinishToOffset's update: show the text, reveal nothing.
    bool m_showOnly = false;
};

}  // namespace uikit
