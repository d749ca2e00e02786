#pragma once
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/gesture/Gesture.h"
#include "platform/gesture/GestureEvent.h"
#include "platform/host/Component.h"

namespace host {
class Camera;
}

namespace gesture {

// One finger of a frame as the recognizer reads it.
struct TouchPoint {
    enum class Phase { Began, Moved, Stationary, Ended, Canceled };
    int fingerId = 0;
    glm::vec2 position{0.0f};
    Phase phase = Phase::Began;
};

// The touch-gesture recognizer: a component on the persistent object
// "TouchGesture". Each frame it reads the host's touches and raises its
// events to the handlers subscribed to them; tests may also raise any event
// directly. It recognizes one-finger simple taps and drags (start, move,
// end) and two-finger drags; a one-finger gesture ends for good once a
// second finger lands, and none starts again until every finger is up.
class TouchGesture : public host::Component {
public:
    using Handler = std::function<void(const Gesture&)>;

    struct PickingCamera {
        std::weak_ptr<host::Camera> camera;
        bool guiCamera = false;
        // False once the camera or its object is destroyed.
        bool Alive() const;
    };

    static constexpr const char* ObjectName = "TouchGesture";

    // The live recognizer, or null.
    static TouchGesture* Current();
    // The live recognizer; without one, the component is added to the
    // object "TouchGesture" (made and kept across scene loads when missing).
    static TouchGesture* Instance();

    // Tuning: how far a finger travels before a touch becomes a drag, and
    // how long a touch may last to count as a tap.
    float dragThreshold = 8.0f;
    float maxTapSeconds = 0.3f;

    // Answers an id for Unsubscribe; handlers run in subscription order.
    int Subscribe(GestureEvent event, Handler handler);
    // False when `id` is not subscribed to `event`.
    bool Unsubscribe(GestureEvent event, int id);
    int SubscriberCount(GestureEvent event) const;
    int TotalSubscribers() const;
    // Runs the handlers subscribed when the call starts; one that throws is
    // logged and the others still run.
    void Raise(const Gesture& gesture);

    const std::vector<PickingCamera>& PickingCameras() const { return m_pickingCameras; }
    // The first entry, or null when the list is empty.
    const PickingCamera* FirstPickingCamera() const;
    void ClearPickingCameras() { m_pickingCameras.clear(); }
    void AddPickingCamera(const std::shared_ptr<host::Camera>& camera, bool guiCamera);

    // One frame of touches, in the order their fingers went down, at `now`
    // seconds. The per-frame notice feeds the host's touches through here.
    void Feed(const std::vector<TouchPoint>& touches, double now);

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    enum class State { Idle, One, OneDrag, Two, TwoDrag, Blocked };
    struct Subscriber {
        int id;
        std::shared_ptr<Handler> handler;
    };

    void FeedOne(const TouchPoint& touch, int touchCount, double now);
    void FeedTwo(const TouchPoint& first, const TouchPoint& second, int touchCount, double now);
    Gesture Make(GestureEvent type, glm::vec2 position, int fingerId, int touchCount, double now) const;
    void RaiseAt(GestureEvent type, glm::vec2 position, int fingerId, int touchCount, double now);

    std::array<std::vector<Subscriber>, kGestureEventCount> m_subscribers;
    int m_nextId = 1;
    std::vector<PickingCamera> m_pickingCameras;

    State m_state = State::Idle;
    int m_finger = -1;
    glm::vec2 m_start{0.0f};
    glm::vec2 m_last{0.0f};
    double m_startTime = 0;
};

}  // namespace gesture
