/*
 * Gives physics tests a host of their own and short helpers that create a named object, position
 * it, assign its layer and attach a collider.
 */
#pragma once
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/physics/BoxCollider.h"
#include "support/HostDriver.h"

namespace physicstest {

// A host with the physics layer installed, and objects with one collider.
class PhysicsFixture : public ::testing::Test {
protected:
    template <class C>
    std::shared_ptr<C> Place(const std::string& name, const glm::vec3& position, int layer = 0) {
        auto object = d.Host().CreateObject(name);
        object->transform().localPosition = position;
        object->SetLayer(layer);
        return object->AddComponent<C>();
    }
    // The size is in full edge lengths around the position: size 1 at z = 5 spans 4.5 to 5.5.
    std::shared_ptr<host::BoxCollider> Box(const std::string& name, const glm::vec3& position,
                                           const glm::vec3& size, int layer = 0) {
        auto box = Place<host::BoxCollider>(name, position, layer);
        box->SetSize(size);
        return box;
    }

    testsupport::HostDriver d{"physics"};
};

}  // namespace physicstest
