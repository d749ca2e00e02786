/*
 * Queues injected touch, pointer, wheel, key and text events, then turns them into the state the
 * readers return for one frame. Two records are kept apart: the Inject methods check against what
 * the queue will leave down, while the readers see what BeginFrame has applied so far. BeginFrame
 * clears the one-frame values, then feeds the queue in order to Apply until an event is refused. A
 * refused event stays at the head of the queue and is tried again by the next call.
 */
#include "platform/host/Input.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace host {

namespace {

bool IsNamedKey(std::string_view name) {
    // The transparent std::less<> lets count() take a string_view without building a std::string.
    // Names match exactly, so "Escape" is unknown.
    static const std::set<std::string, std::less<>> kNamed = {"escape",      "space",      "return",
                                                              "enter",       "backspace",  "tab",
                                                              "delete",      "insert",     "home",
                                                              "end",         "page up",    "page down",
                                                              "up",          "down",       "left",
                                                              "right",       "left shift", "right shift",
                                                              "left ctrl",   "right ctrl", "left alt",
                                                              "right alt",   "left cmd",   "right cmd",
                                                              "caps lock",   "numlock",    "print screen",
                                                              "scroll lock", "pause",      "menu",
                                                              "-",           "=",          "[",
                                                              "]",           ";",          "'",
                                                              ",",           ".",          "/",
                                                              "\\",          "`",          "[+]",
                                                              "[-]",         "[*]",        "[/]",
                                                              "[.]",         "equals"};
    if (kNamed.count(name)) return true;
    if (name.size() == 1) return (name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9');
    // Keypad digits "[0]" to "[9]".
    if (name.size() == 3 && name[0] == '[' && name[2] == ']') return name[1] >= '0' && name[1] <= '9';
    // Function keys "f1" to "f15".
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
        // For "f12" the loop gives 1, then 1 * 10 + 2 = 12.
        int number = 0;
        for (char c : name.substr(1)) {
            if (c < '0' || c > '9') return false;
            number = number * 10 + (c - '0');
        }
        // The leading-zero test turns down "f05", which would otherwise read as 5 and give one key
        // two names; "f16" fails on the range.
        return name[1] != '0' && number >= 1 && number <= 15;
    }
    return false;
}

std::string Describe(glm::vec2 position) {
    return "(" + std::to_string(position.x) + ", " + std::to_string(position.y) + ")";
}

// A NaN or infinity let through would stay in the touch or mouse position and spoil the next delta
// computed from it.
void CheckPosition(const char* what, glm::vec2 position) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y))
        throw std::invalid_argument(std::string("Failed to inject ") + what + ": the position " +
                                    Describe(position) + " is not finite.");
}

// Callers run this before using the button as an array index: their cast to size_t relies on the
// value not being negative.
void CheckButton(const char* operation, int button) {
    if (button < 0 || button >= Input::kButtonCount)
        throw std::invalid_argument(std::string("Failed to ") + operation + " " + std::to_string(button) +
                                    ": pointer buttons are 0 to 2.");
}

void CheckKey(const char* operation, std::string_view name) {
    if (!Input::IsKeyName(name))
        throw std::invalid_argument(std::string("Failed to ") + operation + " '" + std::string(name) +
                                    "': unknown key name.");
}

std::string Finger(int fingerId) {
    return "finger " + std::to_string(fingerId);
}

}  // namespace

bool Input::IsKeyName(std::string_view name) {
    return IsNamedKey(name);
}

// ---------------------------------------------------------------- injection

void Input::InjectTouchDown(int fingerId, glm::vec2 position) {
    CheckPosition("a touch", position);
    if (fingerId < 0)
        throw std::invalid_argument("Failed to inject a touch: finger ids are 0 and up, not " +
                                    std::to_string(fingerId) + ".");
    // This looks at the queued outcome, not at m_touches, so down, up and down again for one
    // finger can all be injected between two frames.
    if (m_injectedFingers.count(fingerId))
        throw std::invalid_argument("Failed to inject a touch: " + Finger(fingerId) + " is already down.");
    // Changed only after the checks have passed, so a throw leaves both the set and the queue as
    // they were.
    m_injectedFingers.insert(fingerId);
    m_queue.push_back({Kind::TouchDown, fingerId, position});
}

void Input::InjectTouchMove(int fingerId, glm::vec2 position) {
    CheckPosition("a touch move", position);
    if (!m_injectedFingers.count(fingerId))
        throw std::invalid_argument("Failed to inject a touch move: " + Finger(fingerId) + " is not down.");
    m_queue.push_back({Kind::TouchMove, fingerId, position});
}

void Input::InjectTouchUp(int fingerId, glm::vec2 position) {
    CheckPosition("a touch release", position);
    if (!m_injectedFingers.count(fingerId))
        throw std::invalid_argument("Failed to inject a touch release: " + Finger(fingerId) +
                                    " is not down.");
    // The id is free at once, so the finger can be put down again while its release is still
    // queued.
    m_injectedFingers.erase(fingerId);
    m_queue.push_back({Kind::TouchUp, fingerId, position});
}

void Input::InjectTouchCancel(int fingerId) {
    if (!m_injectedFingers.count(fingerId))
        throw std::invalid_argument("Failed to inject a touch cancel: " + Finger(fingerId) + " is not down.");
    m_injectedFingers.erase(fingerId);
    // A cancel carries no position: the touch keeps the last one applied to it.
    m_queue.push_back({Kind::TouchCancel, fingerId});
}

void Input::InjectPointerMove(glm::vec2 position) {
    CheckPosition("a pointer move", position);
    // Takes effect now, not with the queued event, so MousePresent() can turn true before
    // MousePosition() changes.
    m_mousePresent = true;
    m_queue.push_back({Kind::PointerMove, 0, position});
}

void Input::InjectButtonDown(int button) {
    CheckButton("press pointer button", button);
    if (m_injectedButtons[static_cast<size_t>(button)])
        throw std::invalid_argument("Failed to press pointer button " + std::to_string(button) +
                                    ": it is already down.");
    m_injectedButtons[static_cast<size_t>(button)] = true;
    m_mousePresent = true;
    m_queue.push_back({Kind::ButtonDown, button});
}

// Leaves m_mousePresent alone: a release needs an earlier press, and that press has set it.
void Input::InjectButtonUp(int button) {
    CheckButton("release pointer button", button);
    if (!m_injectedButtons[static_cast<size_t>(button)])
        throw std::invalid_argument("Failed to release pointer button " + std::to_string(button) +
                                    ": it is not down.");
    m_injectedButtons[static_cast<size_t>(button)] = false;
    m_queue.push_back({Kind::ButtonUp, button});
}

void Input::InjectScroll(float delta) {
    if (!std::isfinite(delta))
        throw std::invalid_argument("Failed to inject a wheel step: " + std::to_string(delta) +
                                    " is not finite.");
    m_mousePresent = true;
    m_queue.push_back({Kind::Scroll, 0, {}, delta});
}

void Input::InjectKeyDown(std::string_view name) {
    CheckKey("press key", name);
    if (m_injectedKeys.count(name))
        throw std::invalid_argument("Failed to press key '" + std::string(name) + "': it is already down.");
    m_injectedKeys.emplace(name);
    // The event holds its own copy of the name, since the caller's view may not outlive the wait
    // in the queue.
    m_queue.push_back({Kind::KeyDown, 0, {}, 0, std::string(name)});
}

void Input::InjectKeyUp(std::string_view name) {
    CheckKey("release key", name);
    auto it = m_injectedKeys.find(name);
    if (it == m_injectedKeys.end())
        throw std::invalid_argument("Failed to release key '" + std::string(name) + "': it is not down.");
    m_injectedKeys.erase(it);
    m_queue.push_back({Kind::KeyUp, 0, {}, 0, std::string(name)});
}

void Input::InjectText(std::string_view text) {
    // Text is independent of the key events: it presses no key and is not checked against the key
    // names.
    if (!text.empty()) m_queue.push_back({Kind::Text, 0, {}, 0, std::string(text)});
}

// ---------------------------------------------------------------- the frame

void Input::BeginFrame() {
    // Lifted touches stay readable for the frame in which they ended and go here. This must come
    // before the phase reset below, which would turn them into Stationary touches that never
    // leave.
    std::erase_if(m_touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& touch : m_touches) {
        touch.phase = TouchPhase::Stationary;
        touch.deltaPosition = glm::vec2(0.0f);
    }
    // Saved before the queue is applied, so MouseDelta() covers all the pointer moves of the new
    // frame. m_held and m_keysHeld are not cleared below, as they last from press to release.
    m_lastMouse = m_mouse;
    m_down.fill(false);
    m_up.fill(false);
    m_scroll = 0;
    m_keysPressed.clear();
    m_keysReleased.clear();
    m_text.clear();

    // Stops at the first refusal instead of skipping past it, which keeps events in the order they
    // were injected, even between unrelated fingers and keys.
    size_t applied = 0;
    while (applied < m_queue.size() && Apply(m_queue[applied])) ++applied;
    // Removes just the applied events, in one erase after the loop; the refused one becomes the
    // first to be tried next frame.
    m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(applied));
}

// The pointer goes into m_touches, so it is good only until a touch is added or removed.
Touch* Input::FindTouch(int fingerId) {
    auto it = std::find_if(m_touches.begin(), m_touches.end(),
                           [fingerId](const Touch& t) { return t.fingerId == fingerId; });
    return it == m_touches.end() ? nullptr : &*it;
}

// A refusal must leave the state untouched, because the same event is applied again next frame.
// Each case therefore tests before it writes.
bool Input::Apply(const Event& event) {
    // Meaningful for button events only, whose ids CheckButton has limited to valid indexes.
    const auto index = static_cast<size_t>(event.id);
    switch (event.kind) {
        case Kind::TouchDown:
            // A touch found here has ended but is still listed for this frame; BeginFrame drops it
            // before the next try.
            if (FindTouch(event.id)) return false;  // the same finger lifts first, this frame
            m_touches.push_back({event.id, event.position, glm::vec2(0.0f), TouchPhase::Began});
            return true;
        case Kind::TouchMove:
        case Kind::TouchUp:
        case Kind::TouchCancel: {
            Touch* touch = FindTouch(event.id);
            // A finger that went down this frame shows Began for one whole frame.
            if (!touch || touch->phase == TouchPhase::Began) return false;
            if (event.kind != Kind::TouchCancel) {
                // Several moves in one frame add up: from x = 10 to 14 to 20 gives 4 + 6 = 10. The
                // delta must be taken before the position is overwritten.
                touch->deltaPosition += event.position - touch->position;
                touch->position = event.position;
            }
            // A release after a move in the same frame replaces Moved with Ended, while the delta
            // keeps the movement of both.
            touch->phase = event.kind == Kind::TouchMove ? TouchPhase::Moved
                           : event.kind == Kind::TouchUp ? TouchPhase::Ended
                                                         : TouchPhase::Canceled;
            return true;
        }
        case Kind::PointerMove: {
            // A press or release reads the position it was injected at.
            const bool buttonChanged = std::find(m_down.begin(), m_down.end(), true) != m_down.end() ||
                                       std::find(m_up.begin(), m_up.end(), true) != m_up.end();
            // With a press at (5, 5) followed by a move to (50, 50), the frame that reports the
            // press still has the mouse at (5, 5). Moves queued ahead of the press apply in the
            // same frame.
            if (buttonChanged) return false;
            m_mouse = event.position;
            return true;
        }
        case Kind::ButtonDown:
            // Waiting on m_up as well keeps a release and a new press of one button in separate
            // frames.
            if (m_down[index] || m_up[index]) return false;
            m_down[index] = m_held[index] = true;
            return true;
        case Kind::ButtonUp:
            // For a press and release injected together, the first frame has down and held set,
            // and the second has up set and held cleared.
            if (m_down[index]) return false;
            m_up[index] = true;
            m_held[index] = false;
            return true;
        case Kind::Scroll:
            // Wheel steps add up within a frame, so 1 and then -1 read as 0.
            m_scroll += event.value;
            return true;
        case Kind::KeyDown:
            // The same rule as for buttons, kept per key: different keys can change in one frame.
            if (m_keysPressed.count(event.text) || m_keysReleased.count(event.text)) return false;
            m_keysPressed.insert(event.text);
            m_keysHeld.insert(event.text);
            return true;
        case Kind::KeyUp:
            if (m_keysPressed.count(event.text)) return false;
            m_keysReleased.insert(event.text);
            m_keysHeld.erase(event.text);
            return true;
        case Kind::Text:
            m_text += event.text;
            return true;
    }
    // Not reached for the listed kinds, as each case returns; it gives the function a value on
    // every path.
    return true;
}

// ---------------------------------------------------------------- readers

const Touch& Input::GetTouch(int index) const {
    if (index < 0 || index >= TouchCount())
        throw std::out_of_range("Failed to read touch " + std::to_string(index) + ": " +
                                std::to_string(TouchCount()) + " touches are down.");
    return m_touches[static_cast<size_t>(index)];
}

bool Input::GetMouseButtonDown(int button) const {
    CheckButton("read pointer button", button);
    return m_down[static_cast<size_t>(button)];
}

// True from the frame of the press up to, but not including, the frame of the release.
bool Input::GetMouseButton(int button) const {
    CheckButton("read pointer button", button);
    return m_held[static_cast<size_t>(button)];
}

bool Input::GetMouseButtonUp(int button) const {
    CheckButton("read pointer button", button);
    return m_up[static_cast<size_t>(button)];
}

float Input::GetAxis(std::string_view name) const {
    if (name != kScrollAxis)
        throw std::invalid_argument("Failed to read axis '" + std::string(name) + "': unknown axis name.");
    return m_scroll;
}

// The name is checked first so that a misspelled key throws instead of reading as not pressed.
bool Input::GetKeyDown(std::string_view name) const {
    CheckKey("read key", name);
    return m_keysPressed.count(name) > 0;
}

bool Input::GetKey(std::string_view name) const {
    CheckKey("read key", name);
    return m_keysHeld.count(name) > 0;
}

bool Input::GetKeyUp(std::string_view name) const {
    CheckKey("read key", name);
    return m_keysReleased.count(name) > 0;
}

}  // namespace host
