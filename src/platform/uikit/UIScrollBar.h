#pragma once
#include <memory>

#include "platform/uikit/UIEventReceiver.h"
#include "platform/uikit/UIProgressBar.h"

namespace uikit {

// A progress bar whose value is a scroll position: its bar (`bar`, a widget
// inside the track, the widget on the scroll bar's own object) takes
// `barSize` of the track and sits at the value along the rest. A scroll
// view sets both as its content moves; pressing or dragging on the track or
// the bar puts the bar's middle under the finger, and the change list tells
// the scroll view. The progress foreground stays unused.
// Template fields: those of UIProgressBar and "barSize".
class UIScrollBar : public UIProgressBar, public UIEventReceiver {
public:
    std::weak_ptr<host::SceneObject> bar;

    float BarSize() const { return m_barSize; }
    // Clamped to 0 to 1.
    void SetBarSize(float size);
    // Sizes and places the bar for the value and the bar size.
    void UpdateBar();

    void OnCreate() override;
    void OnStart() override;
    void OnUIEvent(std::string_view name, const UIEventValue& value) override;
    void DumpInto(nlohmann::ordered_json& out) const override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    void FollowTouch();
    float m_barSize = 1;
};

}  // namespace uikit
