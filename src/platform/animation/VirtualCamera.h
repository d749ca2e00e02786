#pragma once
#include "platform/host/Component.h"

namespace host {

// A pose (its transform) and lens a camera brain may give its camera.
// Template fields: "priority", "fieldOfView".
class VirtualCamera : public Component {
public:
    int priority = 10;
    float fieldOfView = 60;

    // Grows each time a virtual camera is enabled; a brain prefers the
    // latest enabled among equal priorities.
    long long EnableSequence() const { return m_sequence; }

    void OnEnable() override;
    void ReadFields(const nlohmann::json& fields, FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    long long m_sequence = 0;
};

}  // namespace host
