/*
 * Turns a frame's mouse and touch input into pointer events and hands them one by one to a
 * callback, ending with a repaint. FrameEvents flips positions to a top-left origin and remembers
 * across frames, in m_pressedAt, where each source went down, so that a release can carry its
 * press point. RunPass publishes each event and that press point as the current state. Button
 * answers from this state alone, so its result has meaning only while an event is being delivered.
 */
#include "platform/host/Gui.h"

#include <algorithm>
#include <string>

#include "platform/host/Input.h"
#include "platform/host/Recorder.h"

namespace host {

namespace {
// The finger's slot follows those of the mouse buttons, so m_pressedAt needs one entry more than
// Input::kButtonCount.
constexpr size_t kFingerSource = Input::kButtonCount;

// std::to_string prints six decimals; trailing zeros go first and then a bare point, so 40 passes
// from "40.000000" through "40." to "40", and 12.5 stays "12.5".
std::string Number(float value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}
}  // namespace

// The right and bottom edges lie outside, so rectangles that share an edge never both take a
// point: with x 10 and width 20, 10 is inside and 30 is not.
bool Gui::Inside(const Rect& rect, glm::vec2 point) {
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y &&
           point.y < rect.y + rect.height;
}

bool Gui::Button(const Rect& rect, const std::string& label) {
    if (m_current.type == GuiEventType::Repaint) {
        if (m_recorder)
            m_recorder->Add(
                "gui.button", label,
                Number(rect.x) + "," + Number(rect.y) + "," + Number(rect.width) + "," + Number(rect.height));
        return false;
    }
    return m_current.type == GuiEventType::MouseUp && m_current.button == 0 && m_releasedPressAt &&
           Inside(rect, *m_releasedPressAt) && Inside(rect, m_current.position);
}

std::vector<Gui::Pending> Gui::FrameEvents(const Input& input, float screenHeight) {
    auto fromTop = [screenHeight](glm::vec2 p) { return glm::vec2(p.x, screenHeight - p.y); };
    std::vector<Pending> downs, drags, ups;
    const glm::vec2 pointer = fromTop(glm::vec2(input.MousePosition()));
    const bool pointerMoved = input.MouseDelta() != glm::vec2(0.0f);
    bool dragged = false;
    for (int b = 0; b < Input::kButtonCount; ++b) {
        auto& pressedAt = m_pressedAt[static_cast<size_t>(b)];
        if (input.GetMouseButtonDown(b)) {
            pressedAt = pointer;
            downs.push_back({{GuiEventType::MouseDown, pointer, b}, {}});
        } else if (input.GetMouseButton(b) && pointerMoved && !dragged) {
            dragged = true;  // one drag per move, for the lowest held button
            drags.push_back({{GuiEventType::MouseDrag, pointer, b}, {}});
        }
        // Not an else: a button pressed and released within one frame yields both events, and the
        // release finds the press point stored just above.
        if (input.GetMouseButtonUp(b)) {
            ups.push_back({{GuiEventType::MouseUp, pointer, b}, pressedAt});
            pressedAt.reset();
        }
    }

    auto& fingerPressedAt = m_pressedAt[kFingerSource];
    const auto& touches = input.Touches();
    // One finger is followed at a time. Others make no events meanwhile, and a new one is taken up
    // only in a frame that begins without a tracked finger.
    if (m_trackedFinger) {
        auto it = std::find_if(touches.begin(), touches.end(),
                               [this](const Touch& t) { return t.fingerId == *m_trackedFinger; });
        // The finger vanished without an end phase, so it is forgotten without a release event.
        if (it == touches.end()) {
            m_trackedFinger.reset();
            fingerPressedAt.reset();
        } else if (it->phase == TouchPhase::Moved) {
            drags.push_back({{GuiEventType::MouseDrag, fromTop(it->position), 0}, {}});
        } else if (it->phase == TouchPhase::Ended || it->phase == TouchPhase::Canceled) {
            // A cancelled finger releases without a click.
            std::optional<glm::vec2> pressedAt;
            if (it->phase == TouchPhase::Ended) pressedAt = fingerPressedAt;
            ups.push_back({{GuiEventType::MouseUp, fromTop(it->position), 0}, pressedAt});
            m_trackedFinger.reset();
            fingerPressedAt.reset();
        }
    } else {
        auto it = std::find_if(touches.begin(), touches.end(),
                               [](const Touch& t) { return t.phase == TouchPhase::Began; });
        if (it != touches.end()) {
            m_trackedFinger = it->fingerId;
            fingerPressedAt = fromTop(it->position);
            downs.push_back({{GuiEventType::MouseDown, *fingerPressedAt, 0}, {}});
        }
    }

    std::vector<Pending> out = std::move(downs);
    out.insert(out.end(), drags.begin(), drags.end());
    out.insert(out.end(), ups.begin(), ups.end());
    return out;
}

void Gui::RunPass(const Input& input, float screenHeight, const std::function<void()>& deliver) {
    auto events = FrameEvents(input, screenHeight);
    const glm::vec2 pointer(input.MousePosition().x, screenHeight - input.MousePosition().y);
    events.push_back({{GuiEventType::Repaint, pointer, 0}, {}});
    for (const auto& pending : events) {
        m_current = pending.event;
        m_releasedPressAt = pending.pressedAt;
        deliver();
    }
    m_current = GuiEvent{};
    m_releasedPressAt.reset();
}

}  // namespace host
