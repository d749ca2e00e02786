#pragma once
#include <memory>

namespace host {

class Camera;
class RenderTexture;

// What a component implements, beside its host component base, to hear a
// camera's render. Components on the camera's object hear the pre-cull,
// pre-render and post-render notices and, when HasImageHook() says so, take
// part in the camera's image chain in component order; components on a
// rendered object hear the will-render notice once per rendering camera.
class CameraNotices {
public:
    virtual ~CameraNotices() = default;
    virtual void OnPreCull(Camera& /*camera*/) {}
    virtual void OnWillRenderObject(Camera& /*camera*/) {}
    virtual void OnPreRender(Camera& /*camera*/) {}
    virtual void OnPostRender(Camera& /*camera*/) {}
    // The image chain allocates its textures only for components that answer
    // true here.
    virtual bool HasImageHook() const { return false; }
    // `source` holds the camera's image with its depth buffer; the hook
    // writes `destination` (null is the screen).
    virtual void OnRenderImage(Camera& /*camera*/, const std::shared_ptr<RenderTexture>& /*source*/,
                               const std::shared_ptr<RenderTexture>& /*destination*/) {}
};

}  // namespace host
