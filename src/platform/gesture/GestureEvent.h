#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace gesture {

// Every event the recognizer raises. One-finger and two-finger forms are
// separate events so a listener can take one and leave the other.
enum class GestureEvent : int {
    Cancel,
    Cancel2Fingers,
    TouchStart,
    TouchDown,
    TouchUp,
    TouchStart2Fingers,
    TouchDown2Fingers,
    TouchUp2Fingers,
    SimpleTap,
    DoubleTap,
    SimpleTap2Fingers,
    DoubleTap2Fingers,
    LongTapStart,
    LongTap,
    LongTapEnd,
    LongTapStart2Fingers,
    LongTap2Fingers,
    LongTapEnd2Fingers,
    DragStart,
    Drag,
    DragEnd,
    DragStart2Fingers,
    Drag2Fingers,
    DragEnd2Fingers,
    SwipeStart,
    Swipe,
    SwipeEnd,
    SwipeStart2Fingers,
    Swipe2Fingers,
    SwipeEnd2Fingers,
    Twist,
    TwistEnd,
    Pinch,
    PinchIn,
    PinchOut,
    PinchEnd,
    Ready,
    OverUIElement,
    UIElementTouchUp,
};

inline constexpr int kGestureEventCount = 39;

// The events in declaration order, for code that walks them all.
const std::array<GestureEvent, kGestureEventCount>& AllGestureEvents();
std::string_view GestureEventName(GestureEvent event);
std::optional<GestureEvent> GestureEventByName(std::string_view name);

}  // namespace gesture
