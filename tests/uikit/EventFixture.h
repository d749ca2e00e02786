#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Camera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/uikit/UIEventCamera.h"
#include "platform/uikit/UIEventListener.h"
#include "uikit/UikitFixture.h"

namespace uikittest {

// Hears every event of its object, with the touch id current at the time.
class EventProbe : public host::Component, public uikit::UIEventReceiver {
public:
    void OnUIEvent(std::string_view name, const uikit::UIEventValue& value) override {
        heard.push_back(std::string(name) + "(" + uikit::DescribeEventValue(value) + ")");
        touchIds.push_back(uikit::UIEventCamera::currentTouchID());
    }
    std::vector<std::string> heard;
    std::vector<int> touchIds;
};

// UI cameras looking at the plane z = 0 with one world unit a pixel, the
// screen centre (540, 960) at the origin, and widgets with box colliders
// placed by their screen centre.
class EventFixture : public UikitFixture {
protected:
    static constexpr int kSivrel = 8;
    static constexpr int kSivrelNoEvent = 9;

    void SetUp() override {
        d.Host().Input().SetMousePresent(true);
        uikit::UIEventCamera::ClearDeliveryLog();
    }

    std::shared_ptr<uikit::UIEventCamera> EventCamera(const std::string& name, float depth, int receiverMask,
                                                      int cullingMask = (1 << kSivrel) |
                                                                        (1 << kSivrelNoEvent)) {
        auto object = Make(name);
        object->transform().SetPosition({0, 0, -100});
        auto camera = object->AddComponent<host::Camera>();
        camera->orthographic = true;
        camera->orthographicSize = static_cast<float>(d.Host().App().screenHeight) / 2;
        camera->nearClipPlane = 1;
        camera->farClipPlane = 200;
        camera->depth = depth;
        camera->cullingMask = cullingMask;
        auto events = object->AddComponent<uikit::UIEventCamera>();
        events->eventReceiverMask = receiverMask;
        return events;
    }

    glm::vec3 World(glm::vec2 screen, float z = 0) const { return {screen.x - 540.0f, screen.y - 960.0f, z}; }

    // A widget of `size` pixels centred at a screen point, with its box
    // collider, a probe and a listener.
    host::ObjectPtr Widget(const std::string& name, glm::vec2 screen, glm::vec2 size = {100, 100},
                           int layer = kSivrel, int depth = 0, float z = 0,
                           host::SceneObject* parent = nullptr) {
        auto object = Make(name, parent);
        object->SetLayer(layer);
        object->transform().SetPosition(World(screen, z));
        auto widget = object->AddComponent<uikit::UIWidget>();
        widget->SetDimensions(static_cast<int>(size.x), static_cast<int>(size.y));
        widget->SetDepth(depth);
        object->AddComponent<host::BoxCollider>()->SetSize({size.x, size.y, 0});
        object->AddComponent<EventProbe>();
        return object;
    }

    static std::shared_ptr<EventProbe> Probe(const host::ObjectPtr& object) {
        return object->GetComponent<EventProbe>();
    }

    // The logged events of one object, "Name(argument)", without hover and
    // selection unless asked.
    static std::vector<std::string> Events(const host::ObjectPtr& object, bool all = false) {
        std::vector<std::string> out;
        for (const auto& r : uikit::UIEventCamera::DeliveryLog()) {
            if (r.path != object->Path()) continue;
            if (!all && (r.event == "OnHover" || r.event == "OnSelect")) continue;
            out.push_back(r.event + "(" + r.argument + ")" + (r.delivered ? "" : " dropped"));
        }
        return out;
    }
    static std::vector<long long> FramesOf(const host::ObjectPtr& object, const std::string& event) {
        std::vector<long long> out;
        for (const auto& r : uikit::UIEventCamera::DeliveryLog())
            if (r.path == object->Path() && r.event == event) out.push_back(r.frame);
        return out;
    }
    long long FrameCount() { return d.Host().Time().frameCount; }
};

}  // namespace uikittest
