/*
 * Maps gesture events to their names and back through one table indexed by the enum's value. Both
 * lookups and the list of all events rely on the enumerators running from 0 without gaps.
 */
#include "platform/gesture/GestureEvent.h"

namespace gesture {

namespace {

// Must keep the enum's order: DragStart has value 18, so its name sits at index 18. A missing
// entry would leave an empty name at the end.
constexpr std::array<std::string_view, kGestureEventCount> kNames = {
    "Cancel",
    "Cancel2Fingers",
    "TouchStart",
    "TouchDown",
    "TouchUp",
    "TouchStart2Fingers",
    "TouchDown2Fingers",
    "TouchUp2Fingers",
    "SimpleTap",
    "DoubleTap",
    "SimpleTap2Fingers",
    "DoubleTap2Fingers",
    "LongTapStart",
    "LongTap",
    "LongTapEnd",
    "LongTapStart2Fingers",
    "LongTap2Fingers",
    "LongTapEnd2Fingers",
    "DragStart",
    "Drag",
    "DragEnd",
    "DragStart2Fingers",
    "Drag2Fingers",
    "DragEnd2Fingers",
    "SwipeStart",
    "Swipe",
    "SwipeEnd",
    "SwipeStart2Fingers",
    "Swipe2Fingers",
    "SwipeEnd2Fingers",
    "Twist",
    "TwistEnd",
    "Pinch",
    "PinchIn",
    "PinchOut",
    "PinchEnd",
    "Ready",
    "OverUIElement",
    "UIElementTouchUp",
};

}  // namespace

const std::array<GestureEvent, kGestureEventCount>& AllGestureEvents() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const auto all = [] {
        std::array<GestureEvent, kGestureEventCount> out{};
        for (int i = 0; i < kGestureEventCount; ++i) out[i] = static_cast<GestureEvent>(i);
        return out;
    }();
    return all;
}

std::string_view GestureEventName(GestureEvent event) {
    const int i = static_cast<int>(event);
    return i >= 0 && i < kGestureEventCount ? kNames[i] : std::string_view{};
}

std::optional<GestureEvent> GestureEventByName(std::string_view name) {
    // The match is exact and case-sensitive: "Drag" is found, "drag" gives nullopt.
    for (int i = 0; i < kGestureEventCount; ++i)
        if (kNames[i] == name) return static_cast<GestureEvent>(i);
    return std::nullopt;
}

}  // namespace gesture
