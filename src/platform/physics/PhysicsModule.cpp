/*
 * Registers the collider shapes and the rigid body with a host's component registry under the
 * names that templates use.
 */
#include "platform/physics/PhysicsModule.h"

#include "platform/host/ComponentRegistry.h"
#include "platform/host/Host.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace host {

void PhysicsModule::Install(Host& host) {
    auto& registry = host.Registry();
    // One name stands for the whole set: a host that already has "BoxCollider" is left untouched,
    // and none of the others is registered.
    if (registry.Has("BoxCollider")) return;
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<SphereCollider>("SphereCollider");
    registry.Register<CapsuleCollider>("CapsuleCollider");
    registry.Register<MeshCollider>("MeshCollider");
    registry.Register<Rigidbody>("Rigidbody");
}

}  // namespace host
