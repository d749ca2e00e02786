#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/host/Component.h"
#include "platform/uikit/UIEventReceiver.h"
#include "platform/uikit/UIHandlerList.h"

namespace host {
class Camera;
class Collider;
}  // namespace host

namespace uikit {

// When the release of a touch sends "OnClick": never, always, or only when
// it travelled less than the click threshold.
enum class ClickNotification { None = 0, Always = 1, BasedOnDelta = 2 };

// One finger or pointer button as the event pass follows it.
struct UITouch {
    glm::vec2 pos{0.0f};
    glm::vec2 lastPos{0.0f};
    glm::vec2 delta{0.0f};
    glm::vec2 totalDelta{0.0f};
    host::ObjectPtr current;  // under it now
    host::ObjectPtr last;     // under it at the last drag step
    host::ObjectPtr pressed;
    host::ObjectPtr dragged;
    double pressTime = 0;
    ClickNotification clickNotification = ClickNotification::Always;
    bool pressStarted = false;
    bool dragStarted = false;
};

// What the last raycast met.
struct UILastHit {
    glm::vec3 point{0.0f};
    std::shared_ptr<host::Collider> collider;
};

// A line of the delivery log: each event message, delivered or dropped by
// the filter.
struct UIEventRecord {
    long long frame = 0;
    std::string path;
    std::string event;
    std::string argument;
    bool delivered = true;
};

// The toolkit's input camera, a component on a camera object. The first
// enabled one runs the frame's event pass in its per-frame notice; every
// enabled one takes part in the raycast, in descending camera depth.
//
// Template fields: "eventReceiverMask", "useMouse", "useTouch",
// "useKeyboard", "useController".
class UIEventCamera : public host::Component {
public:
    static constexpr float kMouseDragThreshold = 4;
    static constexpr float kMouseClickThreshold = 10;
    static constexpr float kTouchDragThreshold = 40;
    static constexpr float kTouchClickThreshold = 40;
    static constexpr double kTooltipDelay = 1;
    static constexpr float kMinVisibleAlpha = 0.001f;
    // The current touch id outside dispatch.
    static constexpr int kNoTouch = -100;

    int eventReceiverMask = -1;
    bool useMouse = true;
    bool useTouch = true;
    bool useKeyboard = true;
    bool useController = true;

    // The camera on the same object; null (and one warning) when there is none.
    host::Camera* cachedCamera();

    // Every enabled event camera, in descending camera depth (ties in the
    // order they were enabled).
    static std::vector<UIEventCamera*> List();
    static UIEventCamera* First();

    // Shared state of the pass (reset when the toolkit is installed into a host).
    static UIEventCamera* current();  // the camera whose raycast decided
    static host::Camera* currentCamera();
    static int currentTouchID();     // -1, -2, -3 pointer buttons; fingers 0 and up
    static UITouch* currentTouch();  // null outside the pass
    static glm::vec2 lastEventPosition();
    static const UILastHit& lastHit();
    static host::SceneObject* hoveredObject();
    // The object the current touch pressed; outside dispatch the one a
    // pointer button holds pressed, else the one a finger does.
    static host::SceneObject* pressedObject();
    static host::SceneObject* selectedObject();
    static void SetSelectedObject(host::SceneObject* object);
    static host::SceneObject* tooltipObject();
    static host::SceneObject* genericEventHandler();
    static void SetGenericEventHandler(host::SceneObject* object);
    // A touch or the pointer is over a UI object.
    static bool isOverUI();

    // Hooks of the window framework: the filter slot, and the chains run
    // first and last in each pass.
    static std::function<bool(host::SceneObject*, const std::string&)>& canNotifyEvent();
    static UIHandlerList<>& preEventProcessed();
    static UIHandlerList<>& postEventProcessed();

    // The filter, then every enabled receiver on `go`, then a copy to the
    // generic handler. Nothing for a null or inactive object.
    static void Notify(host::SceneObject* go, const std::string& name, const UIEventValue& value = {});

    // The UI object under a screen point (y upwards) through the event
    // cameras; updates the last hit but no hover, press or selection.
    static host::SceneObject* GetRaycastGo(glm::vec2 screenPoint);

    static const std::vector<UIEventRecord>& DeliveryLog();
    static void ClearDeliveryLog();
    // Forgets the shared state and the hooks (a new host).
    static void ResetShared();

    // Settings and switches of each event camera, in list order.
    static nlohmann::ordered_json Dump();
    // This camera's mask and switches, into its entry of the UI dump.
    void DumpInto(nlohmann::ordered_json& out) const;
    // The click notification of the current touch; none outside dispatch,
    // where setting it changes nothing.
    static ClickNotification currentClickNotification();
    static void SetCurrentClickNotification(ClickNotification notification);

    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    void ProcessEvents();
    bool m_warnedNoCamera = false;
};

}  // namespace uikit
