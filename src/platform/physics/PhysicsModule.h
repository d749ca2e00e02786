#pragma once

namespace host {

class Host;

// Puts the physics layer into a host: the component types "BoxCollider",
// "SphereCollider", "CapsuleCollider", "MeshCollider" and "Rigidbody".
// Called after GraphicsModule::Install; a second call changes nothing.
class PhysicsModule {
public:
    static void Install(Host& host);
};

}  // namespace host
