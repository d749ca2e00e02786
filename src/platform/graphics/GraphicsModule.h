#pragma once

namespace host {

class Host;

// Puts the graphics layer into a host: the component types "MeshFilter",
// "MeshRenderer", "SkinnedMeshRenderer", "Light" and "Camera", the asset
// makers of ".shader", ".mat" and ".mesh", the camera pass in the render
// phase, and fresh shader globals, render settings, device state (no active
// target, every format renderable), temporary pool and render log. Called
// after the host is made; a second call into the same host changes nothing.
class GraphicsModule {
public:
    // The camera pass's place among the render-phase hooks.
    static constexpr int kCameraPassOrder = 0;
    // Where the frame's render log is closed: after every other hook.
    static constexpr int kRenderLogOrder = 1000000;

    static void Install(Host& host);
};

}  // namespace host
