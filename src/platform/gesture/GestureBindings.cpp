/*
 * Publishes the Gesture record to scripts, binding its fields by member pointer except for the
 * event type; a field added to the record stays invisible to scripts until it is chained here.
 */
#include "platform/gesture/GestureBindings.h"

#include <string>

#include "platform/gesture/Gesture.h"
#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"

namespace gesture {

void RegisterGestureBindings(luab::State& state) {
    using G = Gesture;
    // The type is converted by a lambda so scripts compare names, such as "DragStart", instead of
    // enum numbers.
    luab::Module(state, "gesture")
        .Class<G>("Gesture")
        .Property("type", [](const G& g) { return std::string(GestureEventName(g.type)); })
        .Property("position", &G::position)
        .Property("startPosition", &G::startPosition)
        .Property("deltaPosition", &G::deltaPosition)
        .Property("touchCount", &G::touchCount)
        .Property("fingerIndex", &G::fingerIndex)
        .Property("actionTime", &G::actionTime)
        .Property("pickedObject", &G::pickedObject)
        .Property("isOverGui", &G::isOverGui)
        .Property("deltaPinch", &G::deltaPinch)
        .Property("twistAngle", &G::twistAngle)
        .Property("swipeVector", &G::swipeVector)
        .Property("swipeLength", &G::swipeLength);
}

}  // namespace gesture
