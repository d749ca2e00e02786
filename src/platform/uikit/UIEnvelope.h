#pragma once
#include <memory>

#include "platform/host/Component.h"
#include "platform/uikit/UIDump.h"

namespace uikit {

// Resizes and moves the widget on its object so that it encloses the
// widgets under `targetRoot` with the paddings around them, measured in its
// parent's space. Put it beside the content, not under it: the envelope's
// own widget would count as content.
// Template fields: "padLeft", "padRight", "padBottom", "padTop",
// "ignoreDisabled".
class UIEnvelope : public host::Component, public UIDumpSource {
public:
    std::weak_ptr<host::SceneObject> targetRoot;
    // Inactive widgets do not count.
    bool ignoreDisabled = true;

    int PadLeft() const { return m_pad[0]; }
    int PadRight() const { return m_pad[1]; }
    int PadBottom() const { return m_pad[2]; }
    int PadTop() const { return m_pad[3]; }
    // A negative padding: std::invalid_argument, no change.
    void SetPadding(int left, int right, int bottom, int top);

    // Encloses the content now; nothing without a widget, a parent or
    // content.
    void Execute();

    void OnStart() override;
    void DumpInto(nlohmann::ordered_json& out) const override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    int m_pad[4] = {0, 0, 0, 0};
};

}  // namespace uikit
