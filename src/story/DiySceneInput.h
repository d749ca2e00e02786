#pragma once
#include <functional>
#include <memory>

#include <glm/glm.hpp>

namespace host {
class Camera;
}

namespace Lumara {

enum class DiyTouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct DiyTouch {
    glm::vec2 position{0.0f};
    // Movement since the previous frame.
    glm::vec2 deltaPosition{0.0f};
    DiyTouchPhase phase = DiyTouchPhase::Began;
};

// The touches of one frame as the dress-up cameras read them: the count and
// the first two fingers.
struct DiyTouchFrame {
    int count = 0;
    DiyTouch touches[2];
};

// What the dress-up cameras need of the scene's input: this frame's touches
// and the camera of the UI toolkit's first event camera. Both come through
// replaceable readers, so the cameras do not depend on who delivers them.
class DiySceneInput {
public:
    using TouchReader = std::function<DiyTouchFrame()>;
    using EventCameraFinder = std::function<std::shared_ptr<host::Camera>()>;

    // No reader: no finger is down.
    static DiyTouchFrame ReadTouches();
    static void SetTouchReader(TouchReader reader);
    // No finder, or one that answers null: the scene has no event camera.
    static std::shared_ptr<host::Camera> FindEventCamera();
    static void SetEventCameraFinder(EventCameraFinder finder);
};

}  // namespace Lumara
