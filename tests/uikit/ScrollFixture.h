#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIDragScrollView.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UIRoot.h"
#include "platform/uikit/UIScrollView.h"
#include "uikit/EventFixture.h"

namespace uikittest {

// A UI root showing 960 UI units on the 1920-pixel screen (one pixel is
// half a unit), a camera of orthographic size 1 looking at it, and a
// clipping scroll view under the root whose items forward their input.
class ScrollFixture : public EventFixture {
protected:
    void SetUp() override {
        EventFixture::SetUp();
        auto rootObject = Make("UI Root");
        root = rootObject->AddComponent<uikit::UIRoot>();
        root->manualHeight = 960;
        root->UpdateScale();
        auto camera = EventCamera("UICamera", 10, 1 << kSivrel);
        camera->transform().SetPosition({0, 0, -10});
        camera->Object()->GetComponent<host::Camera>()->orthographicSize = 1;
    }

    // A view whose clip area is `clip` (centre and size) in its own space.
    std::shared_ptr<uikit::UIScrollView> View(const std::string& name, glm::vec4 clip,
                                              uikit::ScrollMovement movement) {
        auto object = Make(name, root->Object());
        object->SetLayer(kSivrel);
        auto panel = object->AddComponent<uikit::UIPanel>();
        panel->SetClipping(uikit::Clipping::SoftClip);
        panel->SetBaseClipRegion(clip);
        auto view = object->AddComponent<uikit::UIScrollView>();
        view->SetMovement(static_cast<int>(movement));
        return view;
    }

    // An item of `size` UI units at a local position with a collider that
    // passes its input to the view.
    host::ObjectPtr Item(const std::string& name, host::SceneObject* parent, glm::vec2 at, glm::vec2 size) {
        auto object = Make(name, parent);
        object->SetLayer(kSivrel);
        object->transform().localPosition = {at.x, at.y, 0};
        auto widget = object->AddComponent<uikit::UIWidget>();
        widget->SetDimensions(static_cast<int>(size.x), static_cast<int>(size.y));
        object->AddComponent<host::BoxCollider>()->SetSize({size.x, size.y, 0});
        object->AddComponent<uikit::UIDragScrollView>();
        return object;
    }

    // UI units (root space) to screen pixels.
    static glm::vec2 Screen(glm::vec2 ui) { return {540.0f + ui.x * 2.0f, 960.0f + ui.y * 2.0f}; }

    std::shared_ptr<uikit::UIRoot> root;
};

}  // namespace uikittest
