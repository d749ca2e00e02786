#pragma once

namespace FrameWork {

// Marks scene objects; the resource layer's scene-change hooks take one.
class IScene {
public:
    virtual ~IScene() = default;
};

}  // namespace FrameWork
