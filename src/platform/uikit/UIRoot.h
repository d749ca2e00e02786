#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/host/Component.h"

namespace uikit {

// The top of a UI tree. Roots register in creation order; the first one
// alive is "the" root. It scales its object by 2 / active height so that an
// orthographic camera of size 1 shows exactly the active height.
// Template fields: "manualWidth", "manualHeight", "fitWidth".
class UIRoot : public host::Component {
public:
    UIRoot();
    ~UIRoot() override;

    // Every live root in creation order; the first is the UI root.
    static const std::vector<UIRoot*>& List();
    static UIRoot* Root();
    // The host screen in pixels (at least 1 x 1).
    static glm::ivec2 ScreenSize();

    static constexpr int kMinDesignSide = 2;
    // The design size (sides below 2 count as 2). The manual height is what
    // the screen shows; with fitWidth a screen narrower than the design
    // shows more height, so the manual width stays visible.
    int manualWidth = 1280;
    int manualHeight = 720;
    bool fitWidth = false;

    // The height in UI units the screen shows.
    int ActiveHeight() const;
    // UI units per screen pixel.
    float PixelSizeAdjustment() const;
    float Scale() const { return 2.0f / static_cast<float>(ActiveHeight()); }
    // The screen's size in UI units.
    glm::vec2 ViewSize() const;
    // Applies the scale now (the root also does it every frame).
    void UpdateScale();

    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    void Unlist();
    bool m_listed = false;
};

}  // namespace uikit
