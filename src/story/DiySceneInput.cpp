/*
 * Keeps one replaceable touch reader and one event camera finder for the whole process, and
 * answers with defaults while they are empty.
 */
#include "story/DiySceneInput.h"

#include <utility>

#include "platform/graphics/Camera.h"

namespace Lumara {

namespace {

// Main thread only, like the frame that reads them.
DiySceneInput::TouchReader& Touches() {
    // Built on first use, so a setter may run even during static initialisation elsewhere.
    static DiySceneInput::TouchReader reader;
    return reader;
}

DiySceneInput::EventCameraFinder& EventCameras() {
    static DiySceneInput::EventCameraFinder finder;
    return finder;
}

}  // namespace

DiyTouchFrame DiySceneInput::ReadTouches() {
    return Touches() ? Touches()() : DiyTouchFrame{};
}

void DiySceneInput::SetTouchReader(TouchReader reader) {
    Touches() = std::move(reader);
}

std::shared_ptr<host::Camera> DiySceneInput::FindEventCamera() {
    return EventCameras() ? EventCameras()() : nullptr;
}

void DiySceneInput::SetEventCameraFinder(EventCameraFinder finder) {
    EventCameras() = std::move(finder);
}

}  // namespace Lumara
