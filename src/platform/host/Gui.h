#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/host/Device.h"

namespace host {

class Input;
class Recorder;

enum class GuiEventType { MouseDown, MouseDrag, MouseUp, Repaint };

// A pointer event of the immediate-mode GUI. Positions have their origin at
// the top left of the screen, as GUI rectangles do. The first finger counts
// as button 0.
struct GuiEvent {
    GuiEventType type = GuiEventType::Repaint;
    glm::vec2 position{0.0f};
    int button = 0;
};

// The immediate-mode GUI as one receiver sees it during a call of OnGUI.
// Nothing is drawn: buttons asked for while repainting are recorded as
// "gui.button" (label, "x,y,width,height").
class Gui {
public:
    explicit Gui(Recorder* recorder = nullptr) : m_recorder(recorder) {}

    const GuiEvent& Current() const { return m_current; }
    // True while handling the release of a primary press (button 0 or a
    // finger) that went down and came up inside `rect`: once for each click
    // or tap that lands in it.
    bool Button(const Rect& rect, const std::string& label);

    // The pass: `deliver` runs once for each event the frame's input makes,
    // in order (presses, drags, releases), then once for Repaint, with
    // Current() set to that event.
    void RunPass(const Input& input, float screenHeight, const std::function<void()>& deliver);

private:
    struct Pending {
        GuiEvent event;
        std::optional<glm::vec2> pressedAt;  // of a release
    };
    std::vector<Pending> FrameEvents(const Input& input, float screenHeight);
    static bool Inside(const Rect& rect, glm::vec2 point);
    // Where the press of each source went down (buttons 0 to 2, then the
    // first finger); empty while released or after a cancel.
    std::array<std::optional<glm::vec2>, 4> m_pressedAt{};
    std::optional<glm::vec2> m_releasedPressAt;  // the press the current release ends
    std::optional<int> m_trackedFinger;
    GuiEvent m_current;
    Recorder* m_recorder;
};

// What a component implements, beside its host component base, to take part
// in the immediate-mode GUI pass at the end of each render phase: it is
// called once per pointer event of the frame and once to repaint.
class GuiReceiver {
public:
    virtual ~GuiReceiver() = default;
    virtual void OnGUI(Gui& gui) = 0;
};

}  // namespace host
