/*
 * Stamps each virtual camera with a growing number on enabling and carries its priority and lens
 * to and from JSON.
 */
#include "platform/animation/VirtualCamera.h"

#include "platform/host/ComponentRegistry.h"
#include "platform/host/JsonFields.h"

namespace host {

namespace {
long long g_enableSequence = 0;
}

void VirtualCamera::OnEnable() {
    // Incrementing first gives 1 to the first camera, leaving 0 for one never enabled.
    m_sequence = ++g_enableSequence;
}

void VirtualCamera::ReadFields(const nlohmann::json& fields, FieldContext&) {
    priority = IntegerField<int>(fields, "priority", priority);
    fieldOfView = FloatField(fields, "fieldOfView", fieldOfView);
}

nlohmann::json VirtualCamera::WriteFields() const {
    return {{"priority", priority}, {"fieldOfView", fieldOfView}};
}

}  // namespace host
