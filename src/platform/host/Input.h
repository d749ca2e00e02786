#pragma once
#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace host {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger as the frame sees it. Positions are screen pixels, y upwards.
struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    // Movement since the previous frame.
    glm::vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

// The per-frame input state. Tests and the runner inject events at any time;
// the host turns the queued events into the frame's state at the start of
// each Step, so every reader in a frame sees the same touches, buttons and
// keys. When a finger, button or key would change twice within one frame (a
// press and its release injected between two frames), the second change and
// everything injected after it wait for the next frame, so no press is lost.
//
// Injection checks its input and throws std::invalid_argument, changing
// nothing, for a position or step that is not finite, a finger already down
// (or not down), a button outside 0 to 2 and an unknown key name.
class Input {
public:
    static constexpr int kButtonCount = 3;
    static constexpr const char* kScrollAxis = "Mouse ScrollWheel";

    // Injection.
    void InjectTouchDown(int fingerId, glm::vec2 position);
    void InjectTouchMove(int fingerId, glm::vec2 position);
    void InjectTouchUp(int fingerId, glm::vec2 position);
    void InjectTouchCancel(int fingerId);
    // A pointer that moves, presses or scrolls is present from then on.
    void InjectPointerMove(glm::vec2 position);
    void InjectButtonDown(int button);
    void InjectButtonUp(int button);
    void InjectScroll(float delta);
    void InjectKeyDown(std::string_view name);
    void InjectKeyUp(std::string_view name);
    void InjectText(std::string_view text);
    void SetMousePresent(bool present) { m_mousePresent = present; }
    // Whether the injected events so far leave this finger down (queued
    // events included), for helpers that pick a free finger.
    bool FingerDown(int fingerId) const { return m_injectedFingers.count(fingerId) > 0; }

    // The frame's state.
    int TouchCount() const { return static_cast<int>(m_touches.size()); }
    // Touches in the order their fingers went down; throws std::out_of_range
    // for an index outside 0 to TouchCount() - 1.
    const Touch& GetTouch(int index) const;
    const std::vector<Touch>& Touches() const { return m_touches; }
    glm::vec3 MousePosition() const { return {m_mouse, 0.0f}; }
    // Pointer movement since the previous frame.
    glm::vec2 MouseDelta() const { return m_mouse - m_lastMouse; }
    bool MousePresent() const { return m_mousePresent; }
    // Throws std::invalid_argument for a button outside 0 to 2.
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButton(int button) const;
    bool GetMouseButtonUp(int button) const;
    // Only "Mouse ScrollWheel" is known: the wheel steps of this frame.
    float GetAxis(std::string_view name) const;
    // Keys by name ("escape", "a", "left shift", "[0]", ...); an unknown name
    // throws std::invalid_argument.
    bool GetKeyDown(std::string_view name) const;
    bool GetKey(std::string_view name) const;
    bool GetKeyUp(std::string_view name) const;
    bool AnyKeyDown() const { return !m_keysPressed.empty(); }
    // Text typed this frame.
    const std::string& InputString() const { return m_text; }
    static bool IsKeyName(std::string_view name);

    // Run by the host at the start of each frame.
    void BeginFrame();

private:
    enum class Kind {
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        PointerMove,
        ButtonDown,
        ButtonUp,
        Scroll,
        KeyDown,
        KeyUp,
        Text
    };
    struct Event {
        Kind kind;
        int id = 0;
        glm::vec2 position{0.0f};
        float value = 0;
        std::string text;
    };
    bool Apply(const Event& event);  // false: the event waits for the next frame
    Touch* FindTouch(int fingerId);

    std::vector<Event> m_queue;
    // What the queue leaves down, checked at injection time.
    std::set<int> m_injectedFingers;
    std::array<bool, kButtonCount> m_injectedButtons{};
    std::set<std::string, std::less<>> m_injectedKeys;

    std::vector<Touch> m_touches;
    glm::vec2 m_mouse{0.0f};
    glm::vec2 m_lastMouse{0.0f};
    bool m_mousePresent = false;
    std::array<bool, kButtonCount> m_held{};
    std::array<bool, kButtonCount> m_down{};
    std::array<bool, kButtonCount> m_up{};
    float m_scroll = 0;
    std::set<std::string, std::less<>> m_keysHeld;
    std::set<std::string, std::less<>> m_keysPressed;
    std::set<std::string, std::less<>> m_keysReleased;
    std::string m_text;
};

}  // namespace host
