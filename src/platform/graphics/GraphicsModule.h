#pragma once

namespace host {

class Host;

// Puts the graphics layer into a host: the component types "MeshFilter",
// "MeshRenderer", "SkinnedMeshRenderer" and "Light", the asset makers of
// ".shader", ".mat" and ".mesh", and fresh shader globals and render
// settings. Called once per host, after it is made.
class GraphicsModule {
public:
    static void Install(Host& host);
};

}  // namespace host
