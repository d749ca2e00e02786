#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "platform/host/Component.h"
#include "platform/uikit/UIDump.h"
#include "platform/uikit/UIEventDelegate.h"
#include "platform/uikit/UIHandlerList.h"

namespace uikit {

class UIScrollView;

// On the object whose children a scroll view shows: when a drag of the
// view comes to rest, springs the view so that the child nearest the clip
// centre sits on it. A drag of more than `nextPageThreshold` along the
// view's axis goes on to the next child in its direction.
// Template fields: "springStrength", "nextPageThreshold".
class UICenterOnChild : public host::Component, public UIDumpSource {
public:
    float springStrength = 8;
    float nextPageThreshold = 0;
    // The centring notice, with the child being centred.
    UIHandlerList<host::SceneObject*> onCenter;
    // Run when the spring of a centring arrives.
    UIEventDelegateList onFinished;

    host::SceneObject* CenteredObject() const { return m_centered.lock().get(); }
    // Centres the active child nearest the clip centre.
    void Recenter();
    // Centres `target` (nothing for null or without a scroll view).
    void CenterOn(host::SceneObject* target);

    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;
    void DumpInto(nlohmann::ordered_json& out) const override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    std::shared_ptr<UIScrollView> FindScrollView() const;
    // Hears the view's drag-finished list (once, however often called).
    void Subscribe();
    std::weak_ptr<host::SceneObject> m_centered;
    std::weak_ptr<UIScrollView> m_view;
    // The view's local position when the last centring began.
    glm::vec3 m_centeredAt{0.0f};
};

}  // namespace uikit
