/*
 * Points the tutorial mask at a target and passes four numbers to its material. The target is held
 * weakly, so the mask does not keep it alive.
 */
#include "widgets/GuideMask.h"

#include "platform/graphics/Material.h"
#include "platform/host/JsonFields.h"
#include "platform/host/SceneObject.h"
#include "platform/uikit/UIWidget.h"
#include "widgets/WidgetRecord.h"

namespace Lumara {

void GuideMask::SetGuideTargetInfo(const host::ObjectPtr& target) {
    WidgetRecord("GuideMask.SetGuideTargetInfo", target ? target->Name() : std::string());
    m_target = target;
    // A negative layer means none was found, and the mask then stays on its current one.
    const int layer = WidgetInputLayer();
    if (Object() && layer >= 0) Object()->SetLayer(layer);
}

void GuideMask::SetGuideMaterialInfo(float x, float y, float z, float w) {
    WidgetRecord("GuideMask.SetGuideMaterialInfo");
    auto widget = Object() ? Object()->GetComponent<uikit::UIWidget>() : nullptr;
    if (!widget) return;
    auto material = widget->material();
    if (!material) return;
    // Later calls find the mask's own copy on the widget and reuse it. If the widget has been
    // given another material since, that one is copied in turn.
    if (material != m_ownMaterial) {
        m_ownMaterial = std::make_shared<host::Material>(*material);
        widget->SetMaterial(m_ownMaterial);
    }
    m_ownMaterial->SetVector("_Info", {x, y, z, w});
}

void GuideMask::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    mRespMode = host::IntegerField<int>(fields, "mRespMode", mRespMode);
}

nlohmann::json GuideMask::WriteFields() const {
    return {{"mRespMode", mRespMode}};
}

}  // namespace Lumara
