#pragma once
// A headless dress-up stage: a camera rig with the main camera, the
// character's holder, the pivots, a camera timeline whose time only the
// test and the cameras move, UI widgets as colliders on the UI input layer
// in front of the toolkit's event camera, and fingers injected into the
// host's input frame by frame.
#include <initializer_list>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/animation/AnimationCurve.h"
#include "platform/animation/TimelinePlayer.h"
#include "platform/graphics/Camera.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/host/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/uikit/UIEventCamera.h"
#include "story/DiyCameraController.h"
#include "story/DiyTimeController.h"
#include "support/HostDriver.h"

namespace storytest {

// What one finger does in a frame: goes down, moves to a point, or stays.
struct Finger {
    glm::vec2 position{0.0f};
    host::TouchPhase phase = host::TouchPhase::Began;
};

inline Finger Began(glm::vec2 at) {
    return {at, host::TouchPhase::Began};
}
inline Finger Moved(glm::vec2 to) {
    return {to, host::TouchPhase::Moved};
}
inline Finger Still() {
    return {glm::vec2(0.0f), host::TouchPhase::Stationary};
}

// An angle of [0, 360) as one of [-180, 180).
inline float Signed(float degrees) {
    return degrees >= 180 ? degrees - 360 : degrees;
}

class DiyRigFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 30.0;

    void SetUp() override {
        auto& h = d.Host();
        h.Registry().Register<Lumara::DiyCameraController>("DiyCameraController");
        h.Registry().Register<Lumara::DiyTimeController>("DiyTimeController");
        rig = h.CreateObject("Rig");
        auto cameraObject = h.CreateObject("Main Camera", rig.get());
        cameraObject->SetTag("MainCamera");
        camera = cameraObject->AddComponent<host::Camera>();
        holder = h.CreateObject("Holder", rig.get());
        holder->transform().localPosition = {3, 0, 2};
        pivot = h.CreateObject("Pivot", rig.get());
        gyro = h.CreateObject("Gyro", rig.get());
        tilt = h.CreateObject("Tilt", gyro.get());
        player = h.CreateObject("Timeline", rig.get())->AddComponent<host::TimelinePlayer>();
        player->timeUpdateMode = host::TimelineUpdateMode::Manual;
    }

    // A curve that answers `value` everywhere.
    static std::shared_ptr<host::AnimationCurve> Flat(float value) {
        return std::make_shared<host::AnimationCurve>(host::AnimationCurve::Linear(0, value, 1, value));
    }

    template <class T>
    std::shared_ptr<T> Rig() {
        auto c = rig->AddComponent<T>();
        c->player = player;
        c->HolderGo = holder;
        c->moveVerticleCurve = Flat(1);
        if constexpr (std::is_same_v<T, Lumara::DiyTimeController>) {
            c->gyroTarget = gyro;
            c->rotateTarget = tilt;
        } else {
            c->rotateTarget = pivot;
        }
        return c;
    }

    // One frame in which finger i does what the i-th entry says; fingers
    // past the list lift in it. With no list, a frame with no finger down:
    // fingers still down lift in a frame of their own first.
    void Frame(std::initializer_list<Finger> fingers = {}) {
        auto& input = d.Host().Input();
        if (fingers.size() == 0 && (input.FingerDown(0) || input.FingerDown(1))) {
            Lift(0);
            d.PumpFrames(1, kFrame);
        }
        int id = 0;
        for (const auto& f : fingers) {
            if (f.phase == host::TouchPhase::Began) input.InjectTouchDown(id, f.position);
            if (f.phase == host::TouchPhase::Moved) input.InjectTouchMove(id, f.position);
            ++id;
        }
        Lift(id);
        d.PumpFrames(1, kFrame);
    }
    // A finger down at `from`, then moved by `by` in the next frame.
    void Drag(glm::vec2 from, glm::vec2 by) {
        Frame({Began(from)});
        Frame({Moved(from + by)});
    }
    // Lifts the fingers from `first` on where they are.
    void Lift(int first) {
        auto& input = d.Host().Input();
        for (const auto& touch : input.Touches())
            if (touch.fingerId >= first && input.FingerDown(touch.fingerId))
                input.InjectTouchUp(touch.fingerId, touch.position);
    }

    // The toolkit's event camera (made on first use) and its camera.
    std::shared_ptr<uikit::UIEventCamera> EventCamera(const std::string& name = "UI Camera",
                                                      float depth = 0) {
        auto object = d.Host().CreateObject(name);
        auto camera = object->AddComponent<host::Camera>();
        camera->depth = depth;
        if (!eventCamera) eventCamera = camera;
        return object->AddComponent<uikit::UIEventCamera>();
    }

    // `count` UI widgets stacked along the event camera's ray through
    // `screenPoint`, on `layer` ("Sivrel" unless said).
    void Widgets(int count, glm::vec2 screenPoint, const std::string& layer = "Sivrel") {
        auto& h = d.Host();
        if (!eventCamera) EventCamera();
        const auto ray = eventCamera->ScreenPointToRay(glm::vec3(screenPoint, 0.0f));
        for (int i = 0; i < count; ++i) {
            auto widget = h.CreateObject("Widget" + std::to_string(widgets++));
            // Small enough to be missed 40 pixels to the side.
            widget->transform().localPosition = ray.GetPoint(10.0f + 0.5f * static_cast<float>(widgets));
            widget->SetLayer(h.LayerTable().NameToLayer(layer));
            widget->AddComponent<host::BoxCollider>()->SetSize({0.2f, 0.2f, 0.2f});
        }
    }

    static float Yaw(const host::ObjectPtr& object) { return Signed(object->transform().EulerAngles().y); }

    testsupport::HostDriver d{"diycam"};
    std::shared_ptr<host::Camera> eventCamera;
    int widgets = 0;
    host::ObjectPtr rig, holder, pivot, gyro, tilt;
    std::shared_ptr<host::Camera> camera;
    std::shared_ptr<host::TimelinePlayer> player;
};

}  // namespace storytest
