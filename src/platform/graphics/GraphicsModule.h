#pragma once

namespace host {

class Host;

// Puts the graphics layer into a host: the component types "MeshFilter",
// "MeshRenderer", "SkinnedMeshRenderer" and "Light", the asset makers of
// ".shader", ".mat" and ".mesh", and fresh shader globals, render
// settings, device state (no active target, every format renderable),
// temporary pool and render log. Called after the host is made; a second call into the same
// host changes nothing.
class GraphicsModule {
public:
    static void Install(Host& host);
};

}  // namespace host
