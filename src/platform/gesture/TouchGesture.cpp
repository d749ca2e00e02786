/*
 * Turns each frame's touches into gesture events and hands them to subscribers. OnUpdate converts
 * the host's touches and calls Feed, which picks FeedOne or FeedTwo by how many touches are
 * listed; these move a small state machine and raise events through RaiseAt, Make and Raise. The
 * start point, last point and start time are shared by both paths and reset when a gesture begins.
 * The Blocked state swallows frames until no finger is down. The first component created becomes
 * the current recognizer until it is destroyed.
 */
#include "platform/gesture/TouchGesture.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/graphics/Camera.h"
#include "platform/host/Host.h"

namespace gesture {

namespace {

TouchGesture* g_current = nullptr;

bool Down(const TouchPoint& t) {
    return t.phase != TouchPoint::Phase::Ended && t.phase != TouchPoint::Phase::Canceled;
}

TouchPoint::Phase PhaseOf(host::TouchPhase phase) {
    switch (phase) {
        case host::TouchPhase::Began:
            return TouchPoint::Phase::Began;
        case host::TouchPhase::Moved:
            return TouchPoint::Phase::Moved;
        case host::TouchPhase::Stationary:
            return TouchPoint::Phase::Stationary;
        case host::TouchPhase::Ended:
            return TouchPoint::Phase::Ended;
        case host::TouchPhase::Canceled:
            return TouchPoint::Phase::Canceled;
    }
    // Reached only by a value outside the listed phases; treating it as canceled keeps it from
    // counting as a finger that is down.
    return TouchPoint::Phase::Canceled;
}

glm::vec2 Middle(const TouchPoint& a, const TouchPoint& b) {
    return (a.position + b.position) * 0.5f;
}

}  // namespace

bool TouchGesture::PickingCamera::Alive() const {
    auto held = camera.lock();
    // A destroyed component or object may still be held by a shared pointer, so a successful lock
    // alone does not prove it is live.
    return held && !held->IsDestroyed() && held->Object() && !held->Object()->IsDestroyed();
}

TouchGesture* TouchGesture::Current() {
    return g_current;
}

TouchGesture* TouchGesture::Instance() {
    if (g_current) return g_current;
    auto& host = host::Host::Current();
    auto object = host.Find(ObjectName);
    if (!object) {
        object = host.CreateObject(ObjectName);
        // Only an object made here is marked to persist; one that was found keeps the lifetime it
        // had.
        host.DontDestroyOnLoad(object.get());
    }
    // Looks for the component first, so an object that already carries a recognizer does not get a
    // second.
    if (auto existing = object->GetComponent<TouchGesture>()) return existing.get();
    return object->AddComponent<TouchGesture>().get();
}

int TouchGesture::Subscribe(GestureEvent event, Handler handler) {
    const int id = m_nextId++;
    // Raise copies the subscriber list, and the shared pointer makes that cheap and keeps a
    // handler alive while it runs, even if it unsubscribes itself. An event outside the array
    // makes at() throw.
    m_subscribers.at(static_cast<size_t>(event))
        .push_back({id, std::make_shared<Handler>(std::move(handler))});
    return id;
}

bool TouchGesture::Unsubscribe(GestureEvent event, int id) {
    auto& list = m_subscribers.at(static_cast<size_t>(event));
    const auto found =
        std::find_if(list.begin(), list.end(), [id](const Subscriber& s) { return s.id == id; });
    if (found == list.end()) return false;
    list.erase(found);
    return true;
}

int TouchGesture::SubscriberCount(GestureEvent event) const {
    return static_cast<int>(m_subscribers.at(static_cast<size_t>(event)).size());
}

int TouchGesture::TotalSubscribers() const {
    int total = 0;
    for (const auto& list : m_subscribers) total += static_cast<int>(list.size());
    return total;
}

void TouchGesture::Raise(const Gesture& gesture) {
    // A handler may subscribe or unsubscribe while the event runs.
    const auto snapshot = m_subscribers.at(static_cast<size_t>(gesture.type));
    for (const auto& subscriber : snapshot) {
        try {
            (*subscriber.handler)(gesture);
        } catch (const std::exception& e) {
            host::Host::Current().Log(host::LogType::Warning,
                                      "A gesture handler of '" + std::string(GestureEventName(gesture.type)) +
                                          "' failed: " + e.what());
        }
    }
}

const TouchGesture::PickingCamera* TouchGesture::FirstPickingCamera() const {
    // Points into the vector, so adding or clearing cameras can invalidate it. The entry is not
    // checked with Alive.
    return m_pickingCameras.empty() ? nullptr : &m_pickingCameras.front();
}

void TouchGesture::AddPickingCamera(const std::shared_ptr<host::Camera>& camera, bool guiCamera) {
    m_pickingCameras.push_back({camera, guiCamera});
}

void TouchGesture::OnCreate() {
    if (!g_current) g_current = this;
}

void TouchGesture::OnStart() {
    Gesture ready;
    ready.type = GestureEvent::Ready;
    // Reaches only those subscribed before the component starts; Ready is not repeated for later
    // ones.
    Raise(ready);
}

void TouchGesture::OnDestroy() {
    // A recognizer that never became current must not clear the one that did.
    if (g_current == this) g_current = nullptr;
}

void TouchGesture::OnUpdate() {
    auto& host = host::Host::Current();
    std::vector<TouchPoint> touches;
    for (const auto& t : host.Input().Touches())
        touches.push_back({t.fingerId, t.position, PhaseOf(t.phase)});
    // Unscaled time keeps the tap limit independent of the game's time scale.
    Feed(touches, host.Time().unscaledTime);
}

Gesture TouchGesture::Make(GestureEvent type, glm::vec2 position, int fingerId, int touchCount,
                           double now) const {
    Gesture g;
    g.type = type;
    g.position = position;
    g.startPosition = m_start;
    // Measured from the last stored point, so callers raise first and update m_last afterwards. A
    // touch starting at x 100 and reaching 109 gives DragStart a delta of 9; moving on to 112
    // gives Drag a delta of 3.
    g.deltaPosition = position - m_last;
    g.touchCount = touchCount;
    g.fingerIndex = fingerId;
    g.actionTime = static_cast<float>(now - m_startTime);
    return g;
}

void TouchGesture::RaiseAt(GestureEvent type, glm::vec2 position, int fingerId, int touchCount, double now) {
    Raise(Make(type, position, fingerId, touchCount, now));
}

void TouchGesture::Feed(const std::vector<TouchPoint>& touches, double now) {
    int down = 0;
    for (const auto& t : touches) down += Down(t);
    const int count = static_cast<int>(touches.size());

    // The frame in which the last finger lifts is consumed too, so a new gesture can start on the
    // next one at the earliest.
    if (m_state == State::Blocked) {
        if (down == 0) m_state = State::Idle;
        return;
    }
    // Chosen by listed touches, not by those still down, because FeedTwo needs the ended finger to
    // raise the touch-up. Touches past the second affect only the down count.
    if (count >= 2) {
        FeedTwo(touches[0], touches[1], down, now);
        return;
    }
    if (count == 1) {
        FeedOne(touches[0], down, now);
        return;
    }
    // The fingers went away without an ending phase: nothing more to end.
    m_state = State::Idle;
}

void TouchGesture::FeedOne(const TouchPoint& touch, int touchCount, double now) {
    using Phase = TouchPoint::Phase;
    if (m_state == State::Two || m_state == State::TwoDrag) {
        // The second finger left without being seen to end.
        m_state = Down(touch) ? State::Blocked : State::Idle;
        return;
    }
    if (m_state == State::Idle) {
        // A finger already held when the state returns to Idle starts nothing; a fresh Began is
        // needed.
        if (touch.phase != Phase::Began) return;
        m_state = State::One;
        m_finger = touch.fingerId;
        m_start = m_last = touch.position;
        m_startTime = now;
        RaiseAt(GestureEvent::TouchStart, touch.position, touch.fingerId, touchCount, now);
        return;
    }
    // Another finger has taken the tracked one's place, so the gesture is dropped without an end
    // event.
    if (touch.fingerId != m_finger) {
        m_state = State::Blocked;
        return;
    }
    const glm::vec2 position = touch.position;
    // Cancel stands in for the tap, DragEnd and TouchUp, even in the middle of a drag.
    if (touch.phase == Phase::Canceled) {
        RaiseAt(GestureEvent::Cancel, position, m_finger, touchCount, now);
        m_state = State::Idle;
        return;
    }
    // Straight distance from the start, not path length: with the default threshold of 8, an
    // offset of (6, 6) is about 8.5 and counts, (5, 5) is about 7.1 and does not.
    const bool far = glm::length(position - m_start) >= dragThreshold;
    if (m_state == State::One && far) {
        RaiseAt(GestureEvent::DragStart, position, m_finger, touchCount, now);
        m_state = State::OneDrag;
        m_last = position;
    } else if (m_state == State::OneDrag && position != m_last) {
        RaiseAt(GestureEvent::Drag, position, m_finger, touchCount, now);
        m_last = position;
    }
    // Comes after the drag check, so a finger that jumps far and lifts in one frame raises
    // DragStart, DragEnd and TouchUp together. A still touch held past the tap limit raises only
    // TouchUp.
    if (touch.phase == Phase::Ended) {
        if (m_state == State::OneDrag)
            RaiseAt(GestureEvent::DragEnd, position, m_finger, touchCount, now);
        else if (now - m_startTime <= maxTapSeconds)
            RaiseAt(GestureEvent::SimpleTap, position, m_finger, touchCount, now);
        RaiseAt(GestureEvent::TouchUp, position, m_finger, touchCount, now);
        m_state = State::Idle;
        return;
    }
    RaiseAt(GestureEvent::TouchDown, position, m_finger, touchCount, now);
}

void TouchGesture::FeedTwo(const TouchPoint& first, const TouchPoint& second, int touchCount, double now) {
    const glm::vec2 middle = Middle(first, second);
    // Ends the one-finger drag at its last known point, before m_finger and m_last are overwritten
    // below.
    if (m_state == State::OneDrag) RaiseAt(GestureEvent::DragEnd, m_last, m_finger, touchCount, now);
    if (m_state == State::Idle || m_state == State::One || m_state == State::OneDrag) {
        m_state = State::Two;
        m_finger = first.fingerId;
        m_start = m_last = middle;
        m_startTime = now;
        RaiseAt(GestureEvent::TouchStart2Fingers, middle, m_finger, touchCount, now);
    }
    // One finger lifting ends the gesture for both. If the other is still down the state becomes
    // Blocked, so the remaining finger cannot begin a tap or drag.
    if (!Down(first) || !Down(second)) {
        if (m_state == State::TwoDrag)
            RaiseAt(GestureEvent::DragEnd2Fingers, middle, m_finger, touchCount, now);
        RaiseAt(GestureEvent::TouchUp2Fingers, middle, m_finger, touchCount, now);
        m_state = touchCount > 0 ? State::Blocked : State::Idle;
        return;
    }
    // Follows the midpoint, so fingers moving apart evenly cause no drag, and a single moving
    // finger must travel 16 pixels to shift it by the default 8.
    if (m_state == State::Two && glm::length(middle - m_start) >= dragThreshold) {
        RaiseAt(GestureEvent::DragStart2Fingers, middle, m_finger, touchCount, now);
        m_state = State::TwoDrag;
        m_last = middle;
    } else if (m_state == State::TwoDrag && middle != m_last) {
        RaiseAt(GestureEvent::Drag2Fingers, middle, m_finger, touchCount, now);
        m_last = middle;
    }
    RaiseAt(GestureEvent::TouchDown2Fingers, middle, m_finger, touchCount, now);
}

}  // namespace gesture
